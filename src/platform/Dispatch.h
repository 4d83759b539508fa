// Message dispatch shared by both hosts: turns window-level events (button
// presses and releases, music notices, close) into the game's handlers, and
// catches what escapes a handler the way the window system's message loop
// does: a message box, then HandlerAbandoned.
//
// Order of the handlers, as the window system delivers them:
//   left press            -> Image1MouseDown(Left)
//   left release          -> Image1Click, Image1MouseUp(Left)   (after a single press)
//   left second press     -> Image1DblClick, Image1MouseDown(Left)
//   left release after it -> Image1MouseUp(Left)                (no click)
//   right/middle          -> Image1MouseDown / Image1MouseUp with that button
//   a key or wheel notch  -> KeyDown, and KeyUp for a held key's release
//
// Exceptions: anything derived from std::exception is caught per event (or
// per FrameLoop call) and shown with Host::MessageBox; HandlerAbandoned(outermost)
// follows, outermost = no other handler of the game was running when the
// failed one was entered. Anything else (the test host's shutdown signal)
// passes through untouched.
#pragma once

#include "platform/Platform.h"

namespace plat {

class Dispatch {
 public:
  explicit Dispatch(Host& host) : host_(host) {}

  void SetSink(EventSink* sink) { sink_ = sink; }
  EventSink* Sink() const { return sink_; }

  // The window is closed; the message loop ends.
  bool Terminated() const { return terminated_; }
  void Close() { terminated_ = true; }

  // clicks: 1 for a plain press, 2 for the second press of a double click.
  void MouseDown(MouseButton b, int clicks = 1);
  // click = false: the left button was released off the picture, so the
  // press gives no click (the release is still delivered).
  void MouseUp(MouseButton b, bool click = true);
  void KeyDown(Key k);
  void KeyUp(Key k);
  void MusicNotify(bool success);
  // One call of the idle handler (the frame loop).
  void Idle();

  // Number of game handlers running right now (nested message processing
  // inside a handler makes it 2 or more).
  int Depth() const { return depth_; }

 private:
  template <class F>
  void Guarded(F&& f);

  Host& host_;
  EventSink* sink_ = nullptr;
  bool terminated_ = false;
  bool leftPressed_ = false;  // a single left press awaits its release (-> click)
  int depth_ = 0;
};

}  // namespace plat
