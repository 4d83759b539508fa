// A figure of this process from /proc/self/status, in kB: VmHWM (the peak
// resident memory), VmPeak (the most ever mapped), VmRSS...; 0 when absent.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace testgame {

inline uint64_t ProcStatusKb(const std::string& field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  const std::string key = field + ":";
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size()));
  return 0;
}

}  // namespace testgame
