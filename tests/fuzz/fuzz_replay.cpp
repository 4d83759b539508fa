// The replay reader: the input is a recording (plain text or gzip). Any
// bytes give a recording or a message naming the file and its line, never a
// crash, a hang, or memory beyond what the file's size allows.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGame.h"
#include "platform/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    char tmpl[] = "/tmp/velmora-fuzz-replay-XXXXXX";
    if (!mkdtemp(tmpl)) fuzz::Finding("cannot make a temporary folder");
    return std::string(tmpl) + "/input.vrp";
  }();
  if (!plat::WriteFile(path, std::vector<uint8_t>(data, data + size))) fuzz::Finding("cannot write the input");
  plat::Recording rec;
  std::string error;
  const bool read = plat::ReadRecording(path, rec, error);
  if (read) {
    if (!rec.complete || rec.cut) fuzz::Finding("a recording read whole that is not complete");
    if (!error.empty()) fuzz::Finding("a recording read with a message: " + error);
  } else if (error.find(path) == std::string::npos) {
    fuzz::Finding("a refusal that does not name the file: " + error);
  }
  for (const plat::ReplayItem& it : rec.items)
    if (it.line < 1) fuzz::Finding("an entry without its line");
  return 0;
}
