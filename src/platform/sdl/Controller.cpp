// Game controllers as the game's keys (see Controller.h).
#include "platform/sdl/Controller.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

namespace {

// Controls beyond SDL's buttons: the left stick's four directions and the
// two triggers, each held past a threshold.
constexpr int kStickUp = 100, kStickDown = 101, kStickLeft = 102, kStickRight = 103;
constexpr int kTriggerLeft = 104, kTriggerRight = 105;
constexpr int kMiddle = 1000;  // the output "middle button"

// A stick or trigger counts as held past kPress and released again below
// kRelease, so a thumb resting near the threshold does not chatter.
constexpr int kPress = 16000, kRelease = 10000;

struct Binding {
  int control;
  int output;  // a Key, or kMiddle
  bool repeats;
};

// The pad's layout, with the keyboard's meaning of each key.
constexpr Binding kBindings[] = {
    {SDL_CONTROLLER_BUTTON_A, int(Key::Confirm), false},
    {SDL_CONTROLLER_BUTTON_B, int(Key::Cancel), false},
    {SDL_CONTROLLER_BUTTON_X, int(Key::Info), false},
    {SDL_CONTROLLER_BUTTON_Y, kMiddle, false},
    {SDL_CONTROLLER_BUTTON_START, int(Key::Menu), false},
    {SDL_CONTROLLER_BUTTON_BACK, int(Key::Rewind), false},
    {SDL_CONTROLLER_BUTTON_GUIDE, int(Key::Options), false},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, int(Key::Auto), false},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, int(Key::PageUp), true},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, int(Key::PageDown), true},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, int(Key::Up), true},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, int(Key::Down), true},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, int(Key::Left), true},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, int(Key::Right), true},
    {kStickUp, int(Key::Up), true},
    {kStickDown, int(Key::Down), true},
    {kStickLeft, int(Key::Left), true},
    {kStickRight, int(Key::Right), true},
    {kTriggerLeft, int(Key::Options), false},
    {kTriggerRight, int(Key::Race), false},
};

const Binding* BindingOf(int control) {
  for (const Binding& b : kBindings)
    if (b.control == control) return &b;
  return nullptr;
}

bool Repeats(int output) {
  for (const Binding& b : kBindings)
    if (b.output == output) return b.repeats;
  return false;
}

// The device index of a joystick by its instance id, -1 when it is gone.
int DeviceIndexOf(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

bool RegularFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::string UserControllerMappings() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/velmora/gamecontrollerdb.txt";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/velmora/gamecontrollerdb.txt";
  return {};
}

// ---------------------------------------------------------------- pads

void Pads::Enable(bool on) {
  if (on == enabled_) return;
  if (!on) {
    while (!pads_.empty()) Close(pads_.begin()->first);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    enabled_ = false;
    return;
  }
  // The buttons as the pad labels them: on a Nintendo-style pad "A" is the
  // button marked A, wherever it sits.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "1");
  // The pads keep answering while another window has the focus (a
  // handheld's overlay, a second screen).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL reads SDL_GAMECONTROLLERCONFIG itself, and the user's file as it
  // starts (its mappings then come before those SDL makes up for the pads
  // already attached); with SDL_GAMECONTROLLERCONFIG_FILE set, that file is
  // read at the start and the user's on top of it.
  const std::string mine = UserControllerMappings();
  const bool fileAsked = SDL_getenv("SDL_GAMECONTROLLERCONFIG_FILE") != nullptr;
  if (RegularFile(mine) && !fileAsked) SDL_SetHint(SDL_HINT_GAMECONTROLLERCONFIG_FILE, mine.c_str());
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "velmora: no game controllers: %s\n", SDL_GetError());
    return;
  }
  enabled_ = true;
  if (RegularFile(mine) && fileAsked && SDL_GameControllerAddMappingsFromFile(mine.c_str()) < 0)
    std::fprintf(stderr, "velmora: %s: %s\n", mine.c_str(), SDL_GetError());
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

void Pads::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || pads_.count(id)) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) pads_[id] = c;
}

// What a pad held is let go: a pad pulled out mid-press leaves no key down.
void Pads::Close(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  const std::set<int> held = controls_[id];
  for (int control : held) Set(id, control, false, 0, nullptr);
  controls_.erase(id);
  SDL_GameControllerClose(it->second);
  pads_.erase(it);
}

void Pads::Send(int output, bool down) {
  if (output == kMiddle)
    sink_.PadMiddle(down);
  else
    sink_.PadKey(Key(output), down);
}

// An output is held while any control of any pad holds it: its press goes
// out with the first, its release with the last.
void Pads::Set(SDL_JoystickID id, int control, bool down, uint32_t now, bool* pressed) {
  const Binding* b = BindingOf(control);
  if (!b) return;
  std::set<int>& mine = controls_[id];
  if (down == (mine.count(control) > 0)) return;
  if (down)
    mine.insert(control);
  else
    mine.erase(control);
  Held& h = held_[b->output];
  h.holders += down ? 1 : -1;
  if (down && pressed) *pressed = true;
  if (down && h.holders == 1) {
    h.nextRepeat = now + kRepeatDelay;
    Send(b->output, true);
  } else if (!down && h.holders == 0) {
    Send(b->output, false);
  }
}

void Pads::Axis(SDL_JoystickID id, uint8_t axis, int value, uint32_t now, bool* pressed) {
  const std::set<int>& mine = controls_[id];
  auto past = [&](int control, int v) { return v > (mine.count(control) ? kRelease : kPress); };
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      Set(id, kStickLeft, past(kStickLeft, -value), now, pressed);
      Set(id, kStickRight, past(kStickRight, value), now, pressed);
      break;
    case SDL_CONTROLLER_AXIS_LEFTY:
      Set(id, kStickUp, past(kStickUp, -value), now, pressed);
      Set(id, kStickDown, past(kStickDown, value), now, pressed);
      break;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: Set(id, kTriggerLeft, past(kTriggerLeft, value), now, pressed); break;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: Set(id, kTriggerRight, past(kTriggerRight, value), now, pressed); break;
    default: break;
  }
}

bool Pads::Handle(const SDL_Event& e, uint32_t now, bool* pressed) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (enabled_) Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (pads_.count(e.cbutton.which))
        Set(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN, now, pressed);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (pads_.count(e.caxis.which)) Axis(e.caxis.which, e.caxis.axis, e.caxis.value, now, pressed);
      return true;
    case SDL_CONTROLLERDEVICEREMAPPED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE: return true;
    default: return false;
  }
}

void Pads::Repeat(uint32_t now) {
  for (auto& [output, h] : held_) {
    if (h.holders <= 0 || !Repeats(output) || int32_t(now - h.nextRepeat) < 0) continue;
    // One repeat a call: a late frame does not send a burst.
    h.nextRepeat = now + kRepeatEvery;
    Send(output, true);
  }
}

// ---------------------------------------------------------------- virtual pads

int AttachVirtualPad() {
  SDL_VirtualJoystickDesc d;
  std::memset(&d, 0, sizeof d);
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "Velmora test pad";
  const int index = SDL_JoystickAttachVirtualEx(&d);
  if (index < 0) return -1;
  // Opened here as a joystick so that its buttons can be set; the game
  // controller the host opens is another handle on the same device.
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) return -1;
  // Triggers at rest, as a real pad's: the joystick axis at its low end.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  return SDL_JoystickInstanceID(j);
}

bool DetachVirtualPad(int instanceId) {
  const int index = DeviceIndexOf(instanceId);
  if (index < 0) return false;
  if (SDL_Joystick* j = SDL_JoystickFromInstanceID(instanceId)) SDL_JoystickClose(j);
  return SDL_JoystickDetachVirtual(index) == 0;
}

bool SetVirtualPadButton(int instanceId, const char* button, bool down) {
  SDL_Joystick* j = SDL_JoystickFromInstanceID(instanceId);
  const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button);
  if (!j || b == SDL_CONTROLLER_BUTTON_INVALID) return false;
  return SDL_JoystickSetVirtualButton(j, b, down ? SDL_PRESSED : SDL_RELEASED) == 0;
}

bool SetVirtualPadAxis(int instanceId, const char* axis, int value) {
  SDL_Joystick* j = SDL_JoystickFromInstanceID(instanceId);
  const SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis);
  if (!j || a == SDL_CONTROLLER_AXIS_INVALID) return false;
  return SDL_JoystickSetVirtualAxis(j, a, Sint16(std::max(-32768, std::min(32767, value)))) == 0;
}

// ---------------------------------------------------------------- scripted pad

ScriptedPad::~ScriptedPad() {
  if (pad_ >= 0) DetachVirtualPad(pad_);
}

void ScriptedPad::Poll() {
  std::FILE* f = std::fopen(path_.c_str(), "rb");
  if (!f) return;
  std::vector<char> buf;
  if (std::fseek(f, long(offset_), SEEK_SET) == 0) {
    char chunk[512];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) buf.insert(buf.end(), chunk, chunk + n);
  }
  std::fclose(f);
  offset_ += (long long)buf.size();
  partial_.append(buf.begin(), buf.end());
  for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
    const std::string line = partial_.substr(0, nl);
    partial_.erase(0, nl + 1);
    Run(line);
  }
}

void ScriptedPad::Run(const std::string& line) {
  char word[16] = {0}, name[32] = {0};
  int value = 0;
  const int n = std::sscanf(line.c_str(), "%15s %31s %d", word, name, &value);
  bool ok = n >= 1;
  if (!std::strcmp(word, "attach")) {
    if (pad_ < 0) pad_ = AttachVirtualPad();
    ok = pad_ >= 0;
  } else if (!std::strcmp(word, "detach")) {
    ok = pad_ >= 0 && DetachVirtualPad(pad_);
    pad_ = -1;
  } else if (!std::strcmp(word, "down") || !std::strcmp(word, "up")) {
    ok = n >= 2 && SetVirtualPadButton(pad_, name, word[0] == 'd');
  } else if (!std::strcmp(word, "axis")) {
    ok = n >= 3 && SetVirtualPadAxis(pad_, name, value);
  } else {
    ok = false;
  }
  if (!ok) std::fprintf(stderr, "velmora: test pad: cannot do \"%s\": %s\n", line.c_str(), SDL_GetError());
}

}  // namespace plat
