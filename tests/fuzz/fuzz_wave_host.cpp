// The real host's wave loader: the input as a sound effect started on the
// SDL host (dummy audio driver): SDL's wave reader and the conversion to
// the device's format, then a moment of mixing. Any bytes play or stay
// silent, never a crash, a hang or a leak.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHost.h"

namespace {

fuzz::RealHost* gReal = nullptr;
unsigned gCount = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gReal = &fuzz::RealHost::Start("wave", true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new name each time: the host keeps decoded waves by name.
  const std::string file = gReal->path + "/w" + std::to_string(gCount++) + ".wav";
  if (!plat::WriteFile(file, std::vector<uint8_t>(data, data + size))) fuzz::Finding("cannot write the input");
  gReal->host->PlayWave(file, false);
  gReal->host->SleepUntil(gReal->host->GetTickCount() + 2);
  unlink(file.c_str());
  return 0;
}
