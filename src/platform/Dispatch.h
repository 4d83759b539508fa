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
//
// A recording (platform/Replay.h) listens here, through the one tap of the
// process: every input a host hands to any Dispatch, every end of an idle
// call and every error box shown, so the real host and the headless one
// record alike.
#pragma once

#include "platform/Platform.h"

namespace plat {

// One input as a host hands it to the dispatch layer.
struct InputEvent {
  enum class Kind : char { MouseDown, MouseUp, KeyDown, KeyUp, MusicNotify, Close };
  Kind kind = Kind::Close;
  MouseButton button = MouseButton::Left;
  Key key = Key::Confirm;
  // MouseDown: clicks (1 or 2); MouseUp: 1 = a click may follow, 0 = not;
  // MusicNotify: 1 = the track reached its end.
  int arg = 0;
};

// Told of what passes through the dispatch layer, before it reaches the game.
class DispatchTap {
 public:
  virtual ~DispatchTap() = default;
  virtual void Input(const InputEvent& e) = 0;
  // An idle call (one frame) has returned.
  virtual void IdleEnded() = 0;
  // The dispatch layer shows a handler's error (Host::MessageBox) and has
  // done so.
  virtual void ErrorBoxBegins() = 0;
  virtual void ErrorBoxEnded() = 0;
};

class Dispatch {
 public:
  explicit Dispatch(Host& host) : host_(host) {}

  void SetSink(EventSink* sink) { sink_ = sink; }
  EventSink* Sink() const { return sink_; }

  // The window is closed; the message loop ends.
  bool Terminated() const { return terminated_; }
  void Close();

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
  // True while this dispatch shows a handler's error in Host::MessageBox
  // (the host then knows that the box is not the game's own call).
  bool ShowingError() const { return showingError_; }

  // The tap of the process (nullptr for none): every Dispatch reports to it.
  static void SetTap(DispatchTap* tap);
  static DispatchTap* Tap();

 private:
  void Report(const InputEvent& e);
  void ShowError(const std::string& message);

  template <class F>
  void Guarded(F&& f);

  Host& host_;
  EventSink* sink_ = nullptr;
  bool terminated_ = false;
  bool leftPressed_ = false;  // a single left press awaits its release (-> click)
  int depth_ = 0;
  bool showingError_ = false;
};

}  // namespace plat
