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
// A synth with the host's first soundfont, after a last track left programs
// and banks of its own on some channels, reset for a track whose unheard
// channels are `unheardDefaults`: by the host's reset before a new track
// (`hostReset`), or by the synth's own reset and then unsetting those
// channels. Then the new track changes programs on channels 1, 2 and 9.
// Each channel's preset as "bank:program name" ("-" for none), the 16 after
// the reset and then channels 1, 2 and 9 after the track's changes; empty
// without a soundfont.
std::vector<std::string> PresetsAfterReset(uint16_t unheardDefaults, bool hostReset);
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
