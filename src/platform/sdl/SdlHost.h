// The real host: an SDL2 window, SDL2_ttf text, FluidSynth music and SDL audio.
#pragma once

#include <memory>

#include "platform/Platform.h"

namespace plat {

// Creates the window (hidden until the game first shows it) and the audio
// device. Never fails for want of a sound card: the game then runs silent.
// Throws plat::Error when no window can be made at all.
std::unique_ptr<Host> CreateSdlHost();

}  // namespace plat
