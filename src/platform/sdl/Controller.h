// Game controllers through SDL's game controller API: every pad SDL knows
// (its own mappings, SDL_GAMECONTROLLERCONFIG, the user's
// gamecontrollerdb.txt), its buttons and sticks turned into the game's keys,
// so the game and its recordings see nothing but keys.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/Platform.h"

namespace plat {

// Where a pad's presses go: the host's dispatch.
class PadSink {
 public:
  virtual ~PadSink() = default;
  virtual void PadKey(Key k, bool down) = 0;
  // The middle button: Y held shows the danger zone as the held middle button does.
  virtual void PadMiddle(bool down) = 0;
};

class Pads {
 public:
  explicit Pads(PadSink& sink) : sink_(sink) {}
  ~Pads() { Enable(false); }
  Pads(const Pads&) = delete;
  Pads& operator=(const Pads&) = delete;

  // On: opens SDL's game controller subsystem and every pad attached. Off:
  // releases what the pads hold and closes them.
  void Enable(bool on);
  bool Enabled() const { return enabled_; }
  // Takes a game controller's event (true), else leaves it (false).
  // *pressed: a control was pressed (the pad is in use).
  bool Handle(const SDL_Event& e, uint32_t now, bool* pressed = nullptr);
  // Sends the key repeats that are due by now.
  void Repeat(uint32_t now);
  int Attached() const { return int(pads_.size()); }

  // The repeat of a held arrow or shoulder, as the keyboard's: the first
  // after kRepeatDelay, then one every kRepeatEvery milliseconds.
  static constexpr uint32_t kRepeatDelay = 350;
  static constexpr uint32_t kRepeatEvery = 90;

 private:
  // One output the pads can hold: a game key, or the middle button.
  struct Held {
    int holders = 0;
    uint32_t nextRepeat = 0;
  };
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  void Set(SDL_JoystickID id, int control, bool down, uint32_t now, bool* pressed);
  void Axis(SDL_JoystickID id, uint8_t axis, int value, uint32_t now, bool* pressed);
  void Send(int output, bool down);

  PadSink& sink_;
  bool enabled_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::map<SDL_JoystickID, std::set<int>> controls_;  // the controls each pad holds
  std::map<int, Held> held_;                          // by output
};

// The user's own controller mappings: $XDG_CONFIG_HOME/velmora/
// gamecontrollerdb.txt (else ~/.config/velmora/), empty without a home.
std::string UserControllerMappings();

// A virtual game controller (SDL's virtual joystick) for tests: every
// button and axis SDL names. Returns its instance id, -1 on failure.
int AttachVirtualPad();
bool DetachVirtualPad(int instanceId);
// By SDL's names: "a", "dpup", "start"...; "leftx", "righttrigger"...
bool SetVirtualPadButton(int instanceId, const char* button, bool down);
bool SetVirtualPadAxis(int instanceId, const char* axis, int value);

// A pad driven by the lines of a file (VELMORA_TEST_PAD, tests only), read
// as they are appended: "attach", "detach", "down NAME", "up NAME",
// "axis NAME VALUE".
class ScriptedPad {
 public:
  explicit ScriptedPad(std::string path) : path_(std::move(path)) {}
  ~ScriptedPad();
  void Poll();

 private:
  void Run(const std::string& line);
  std::string path_;
  long long offset_ = 0;
  std::string partial_;
  int pad_ = -1;
};

}  // namespace plat
