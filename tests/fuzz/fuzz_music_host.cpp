// The real host's music loader: the input as a track opened, played for a
// moment and stopped on the SDL host (dummy audio driver, FluidSynth). The
// host refuses with plat::Error or plays; and its verdict is the shared
// judge's, which the test host uses: a file the judge takes the player
// takes, and a file the judge refuses the player refuses too (unless the
// judge found that the player's parse would never end).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "platform/MediaInfo.h"
#include "platform/sdl/SdlTestHooks.h"

namespace {

fuzz::RealHost* gReal = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gReal = &fuzz::RealHost::Start("music", false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  if (!plat::WriteFile(gReal->path, bytes)) fuzz::Finding("cannot write the input");
  bool opened = true;
  try {
    gReal->host->MidiOpen(gReal->path);
  } catch (const plat::Error&) {
    opened = false;
  }
  bool endless = false;
  const bool judged = plat::MidiPlayable(bytes, &endless);
  if (opened != judged)
    fuzz::Finding(opened ? "the host opened a file the judge refuses" : "the host refused a file the judge takes");
  if (!judged && !endless && !bytes.empty() && plat::sdltest::PlayerTakesMidi(bytes))
    fuzz::Finding("the judge refuses a file the player takes");
  if (!opened) return 0;
  // A moment of play: the player's events on the synthesiser, then a stop
  // and a second start from where it stood.
  gReal->host->MidiPlay(true);
  gReal->host->SleepUntil(gReal->host->GetTickCount() + 3);
  gReal->host->ProcessMessages();
  gReal->host->MidiStop(false);
  gReal->host->MidiPlay(false);
  gReal->host->MidiStop(false);
  (void)gReal->host->MidiPlaying();
  return 0;
}
