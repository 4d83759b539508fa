// The real host's music loader: the input as a track opened, played for a
// moment and stopped on the SDL host (dummy audio driver, FluidSynth). The
// host refuses with plat::Error or plays; and its verdict is the shared
// judge's, which the test host uses: a file the judge takes the player
// takes, and a file the judge refuses the player refuses too (unless the
// judge found that the player's parse would never end).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/MediaInfo.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlTestHooks.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::abort();
}

std::string gFile;
std::unique_ptr<plat::Host> gHost;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  char tmpl[] = "/tmp/velmora-fuzz-music-XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) Finding("cannot make a temporary file");
  close(fd);
  gFile = tmpl;
  std::atexit([] {
    gHost.reset();
    unlink(gFile.c_str());
  });
  gHost = plat::CreateSdlHost();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (!plat::WriteFile(gFile, bytes)) Finding("cannot write the input");
  bool opened = true;
  try {
    gHost->MidiOpen(gFile);
  } catch (const plat::Error&) {
    opened = false;
  }
  bool endless = false;
  const bool judged = plat::MidiPlayable(bytes, &endless);
  if (opened != judged)
    Finding(opened ? "the host opened a file the judge refuses" : "the host refused a file the judge takes");
  if (!judged && !endless && !bytes.empty() && plat::sdltest::PlayerTakesMidi(bytes))
    Finding("the judge refuses a file the player takes");
  if (!opened) return 0;
  // A moment of play: the player's events on the synthesiser, then a stop
  // and a second start from where it stood.
  gHost->MidiPlay(true);
  gHost->SleepUntil(gHost->GetTickCount() + 3);
  gHost->ProcessMessages();
  gHost->MidiStop(false);
  gHost->MidiPlay(false);
  gHost->MidiStop(false);
  (void)gHost->MidiPlaying();
  return 0;
}
