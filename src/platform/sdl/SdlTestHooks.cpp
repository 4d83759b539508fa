// Input for the real host's own tests (see SdlTestHooks.h).
#include "platform/sdl/SdlTestHooks.h"

#include <SDL.h>
#include <fluidsynth.h>

#include "platform/sdl/Controller.h"
#include "platform/sdl/SdlAudio.h"

namespace plat::sdltest {

namespace {

// SDL numbers windows from 1, so this probes upwards and returns the lowest live id. With no
// window it returns 0, which no SDL window has.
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
  // SDL copies the event into its queue, so the local one may go out of scope at once.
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

void PushKey(const char* name, bool down, bool alt, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = FirstWindowId();
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  // The name becomes a key code, and the scancode is then looked up in the current keyboard
  // layout. A name SDL does not know gives SDLK_UNKNOWN, and the event is still queued.
  e.key.keysym.sym = SDL_GetKeyFromName(name);
  e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
  e.key.keysym.mod = alt ? KMOD_LALT : KMOD_NONE;
  SDL_PushEvent(&e);
}

void PushWheel(int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = FirstWindowId();
  e.wheel.y = notches;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}

void PushWindowShown(bool shown) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = FirstWindowId();
  // Only the event is queued; the window itself is neither minimised nor restored.
  e.window.event = shown ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_MINIMIZED;
  SDL_PushEvent(&e);
}

bool PlayerTakesMidi(const std::vector<uint8_t>& smf) {
  static _fluid_hashtable_t* settings = nullptr;
  // Built on the first call. If that fails, the null probe stays for the whole process and every
  // later call returns false.
  static _fluid_synth_t* probe = SdlAudio::NewProbe(settings);  // one for the process, never freed
  return probe && SdlAudio::ProbeTakes(probe, smf);
}

namespace {
std::string PresetName(fluid_synth_t* synth, int ch) {
  fluid_preset_t* p = fluid_synth_get_channel_preset(synth, ch);
  if (!p) return "-";
  return std::to_string(fluid_preset_get_banknum(p)) + ":" + std::to_string(fluid_preset_get_num(p)) + " " +
         fluid_preset_get_name(p);
}
}  // namespace

std::vector<std::string> PresetsAfterReset(uint16_t unheardDefaults, bool hostReset) {
  std::vector<std::string> out;
  fluid_settings_t* settings = new_fluid_settings();
  // Samples are then loaded only for presets that get selected, not for the whole soundfont.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  const int sfont = SdlAudio::LoadSoundFont(synth);
  if (sfont != FLUID_FAILED) {
    fluid_synth_program_change(synth, 0, 48);  // the last track's own
    fluid_synth_program_change(synth, 3, 73);
    // A bank select only stores the bank; the program change after it picks the preset, so the
    // order matters.
    fluid_synth_bank_select(synth, 5, 8);
    fluid_synth_program_change(synth, 5, 4);
    fluid_synth_program_change(synth, 9, 25);
    if (hostReset) {
      SdlAudio::ResetForTrack(synth, sfont, unheardDefaults);
    } else {
      fluid_synth_system_reset(synth);
      // Bit n stands for channel n: 0x0202 unsets channels 1 and 9. This follows the reset because
      // the reset gives channels their default programs again.
      for (int ch = 0; ch < 16; ++ch)
        if (unheardDefaults & (1u << ch)) fluid_synth_unset_program(synth, ch);
    }
    for (int ch = 0; ch < 16; ++ch) out.push_back(PresetName(synth, ch));
    fluid_synth_program_change(synth, 1, 40);  // the new track's
    fluid_synth_bank_select(synth, 2, 8);
    fluid_synth_program_change(synth, 2, 4);
    fluid_synth_program_change(synth, 9, 16);
    // With a soundfont the result has 19 entries: 0 to 15 from the reset, then 16, 17 and 18 for
    // channels 1, 2 and 9.
    for (int ch : {1, 2, 9}) out.push_back(PresetName(synth, ch));
  }
  // The synth goes before the settings it was created from.
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return out;
}

// A null buffer with SDL_PEEKEVENT counts events without removing them. The type range also takes
// in text input, but not quit or window events.
int QueuedInput() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_MOUSEWHEEL); }

int AttachPad() {
  // A pad may be attached before the host answers controllers.
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
  return AttachVirtualPad();
}
bool DetachPad(int pad) { return DetachVirtualPad(pad); }
bool PadButton(int pad, const char* button, bool down) { return SetVirtualPadButton(pad, button, down); }
bool PadAxis(int pad, const char* axis, int value) { return SetVirtualPadAxis(pad, axis, value); }

// SDL counts subsystem starts, and this gives back one, matching the start in AttachPad.
void EndPads() { SDL_QuitSubSystem(SDL_INIT_JOYSTICK); }

std::string PadGuid(int pad) {
  // Finds only a joystick that is currently open; otherwise the result is empty.
  SDL_Joystick* j = SDL_JoystickFromInstanceID(pad);
  if (!j) return {};
  char text[64] = {0};
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), text, sizeof text);
  return text;
}

bool PointerShown() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

}  // namespace plat::sdltest
