// The real host's wave loader: the input as a sound effect started on the
// SDL host (dummy audio driver): SDL's wave reader and the conversion to
// the device's format, then a moment of mixing. Any bytes play or stay
// silent, never a crash, a hang or a leak.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/sdl/SdlHost.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::abort();
}

std::string gDir;
std::unique_ptr<plat::Host> gHost;
unsigned gCount = 0;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char tmpl[] = "/tmp/velmora-fuzz-wave-XXXXXX";
  if (!mkdtemp(tmpl)) Finding("cannot make a temporary folder");
  gDir = tmpl;
  std::atexit([] {
    gHost.reset();
    rmdir(gDir.c_str());
  });
  gHost = plat::CreateSdlHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new name each time: the host keeps decoded waves by name.
  const std::string file = gDir + "/w" + std::to_string(gCount++) + ".wav";
  if (!plat::WriteFile(file, std::vector<uint8_t>(data, data + size))) Finding("cannot write the input");
  gHost->PlayWave(file, false);
  gHost->SleepUntil(gHost->GetTickCount() + 2);
  unlink(file.c_str());
  return 0;
}
