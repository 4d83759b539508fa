// Input for the real host's own tests (see SdlTestHooks.h).
#include "platform/sdl/SdlTestHooks.h"

#include <SDL.h>

#include "platform/sdl/SdlAudio.h"

namespace plat::sdltest {

namespace {

Uint32 FirstWindowId() {
  for (Uint32 id = 1; id < 256; ++id)
    if (SDL_GetWindowFromID(id)) return id;
  return 0;
}

}  // namespace

void PushButton(int button, bool down, int x, int y, int clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = FirstWindowId();
  e.button.button = Uint8(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = Uint8(clicks);
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

void PushMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = FirstWindowId();
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void PushQuit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

bool PlayerTakesMidi(const std::vector<uint8_t>& smf) {
  static _fluid_hashtable_t* settings = nullptr;
  static _fluid_synth_t* probe = SdlAudio::NewProbe(settings);  // one for the process, never freed
  return probe && SdlAudio::ProbeTakes(probe, smf);
}

}  // namespace plat::sdltest
