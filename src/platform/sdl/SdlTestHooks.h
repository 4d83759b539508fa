// Input for the real host's own tests: SDL events put in the host's queue as
// if the window system had sent them (the tests include no SDL header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat::sdltest {

// button: 1 left, 2 middle, 3 right. (x, y): window pixels. clicks: SDL's
// count of quick presses (2 on the second press of a double click).
void PushButton(int button, bool down, int x, int y, int clicks = 1);
void PushMotion(int x, int y);
void PushQuit();
// A key by SDL's name for it ("Return", "Left Ctrl", "F11", "="), pressed or
// released, with Alt held, or as the window system's repeat of a held key.
void PushKey(const char* name, bool down = true, bool alt = false, bool repeat = false);
// Wheel notches: positive away from the user.
void PushWheel(int notches);
// The window minimised (hidden = true) or shown again.
void PushWindowShown(bool shown);

// The music player's own verdict on a MIDI file (FluidSynth's parser, as
// the host runs it when a track is opened), without the shared judge the
// host asks first. May never return on a file that judge calls endless.
bool PlayerTakesMidi(const std::vector<uint8_t>& smf);
// Keyboard and mouse events still waiting in the queue.
int QueuedInput();

// A virtual game controller (SDL's virtual joystick): its instance id, -1
// when none could be attached. Buttons and axes by SDL's names ("a",
// "dpup", "leftshoulder"; "leftx", "righttrigger"), axes -32768..32767.
int AttachPad();
bool DetachPad(int pad);
bool PadButton(int pad, const char* button, bool down);
bool PadAxis(int pad, const char* axis, int value);
// Ends the joystick subsystem a pad attached before the host answered
// controllers started.
void EndPads();
// The pad's GUID as a mapping line begins with it.
std::string PadGuid(int pad);
// Whether the mouse pointer is shown.
bool PointerShown();

}  // namespace plat::sdltest
