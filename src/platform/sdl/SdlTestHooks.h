// Input for the real host's own tests: SDL events put in the host's queue as
// if the window system had sent them (the tests include no SDL header).
#pragma once

namespace plat::sdltest {

// button: 1 left, 2 middle, 3 right. (x, y): window pixels. clicks: SDL's
// count of quick presses (2 on the second press of a double click).
void PushButton(int button, bool down, int x, int y, int clicks = 1);
void PushMotion(int x, int y);
void PushQuit();
// A key press, by SDL's key name ("Return", "Space", "Escape", "Keypad Enter").
// repeat: the window system's repeat of a key held down.
void PushKey(const char* name, bool repeat = false);
// Keyboard and mouse events still waiting in the queue.
int QueuedInput();

}  // namespace plat::sdltest
