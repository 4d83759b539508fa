// Message dispatch shared by both hosts (see Dispatch.h).
#include "platform/Dispatch.h"

#include <exception>

namespace plat {

namespace {

DispatchTap* gTap = nullptr;

// Counting in the destructor brings the depth back on every exit from a handler, including
// exceptions that Guarded doesn't catch.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

void Dispatch::SetTap(DispatchTap* tap) { gTap = tap; }
DispatchTap* Dispatch::Tap() { return gTap; }

void Dispatch::Report(const InputEvent& e) {
  if (gTap) gTap->Input(e);
}

void Dispatch::ShowError(const std::string& message) {
  if (gTap) gTap->ErrorBoxBegins();
  showingError_ = true;
  // Exceptions of every type must clear the flag before passing on, or ShowingError() would stay
  // true.
  try {
    host_.MessageBox(message);
  } catch (...) {
    showingError_ = false;
    throw;
  }
  showingError_ = false;
  if (gTap) gTap->ErrorBoxEnded();
}

template <class F>
void Dispatch::Guarded(F&& f) {
  if (!sink_) return;
  // Read before DepthGuard counts this handler: at depth 0 it is true, while an event arriving
  // inside a running handler sees 1 and gets false.
  const bool outermost = depth_ == 0;
  std::string message;
  try {
    DepthGuard guard(depth_);
    f(*sink_);
    return;
  } catch (const std::exception& e) {
    // Copied because the exception ends with this catch block; the box then opens with the failed
    // handler no longer counted in depth_.
    message = e.what();
  }
  ShowError(message);
  // The game's recovery may itself fail (a title picture that is missing
  // too): show that as well, but never recurse into another recovery.
  try {
    DepthGuard guard(depth_);
    sink_->HandlerAbandoned(outermost);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void Dispatch::MouseDown(MouseButton b, int clicks) {
  // Clicks are recorded as 1 or 2 only, so a third press (3) is stored as 2.
  Report({InputEvent::Kind::MouseDown, b, Key::Confirm, clicks >= 2 ? 2 : 1});
  if (b == MouseButton::Left) {
    if (clicks >= 2) {
      leftPressed_ = false;
      Guarded([](EventSink& s) { s.Image1DblClick(); });
    } else {
      leftPressed_ = true;
    }
  }
  Guarded([b](EventSink& s) { s.Image1MouseDown(b); });
}

void Dispatch::MouseUp(MouseButton b, bool click) {
  Report({InputEvent::Kind::MouseUp, b, Key::Confirm, click ? 1 : 0});
  if (b == MouseButton::Left && leftPressed_) {
    // Cleared before the handler runs, so a release processed inside Image1Click cannot click
    // again; a release with click = false uses up the press too.
    leftPressed_ = false;
    if (click) Guarded([](EventSink& s) { s.Image1Click(); });
  }
  // Guarded separately, so Image1MouseUp still follows when Image1Click threw a std::exception.
  Guarded([b](EventSink& s) { s.Image1MouseUp(b); });
}

void Dispatch::KeyDown(Key k) {
  Report({InputEvent::Kind::KeyDown, MouseButton::Left, k, 0});
  Guarded([k](EventSink& s) { s.KeyDown(k); });
}

void Dispatch::KeyUp(Key k) {
  Report({InputEvent::Kind::KeyUp, MouseButton::Left, k, 0});
  Guarded([k](EventSink& s) { s.KeyUp(k); });
}

void Dispatch::MusicNotify(bool success) {
  Report({InputEvent::Kind::MusicNotify, MouseButton::Left, Key::Confirm, success ? 1 : 0});
  Guarded([success](EventSink& s) { s.MPNotify(success); });
}

void Dispatch::Close() {
  Report({InputEvent::Kind::Close, MouseButton::Left, Key::Confirm, 0});
  terminated_ = true;
}

void Dispatch::Idle() {
  Guarded([](EventSink& s) { s.FrameLoop(); });
  // Also reached without a sink or after a caught error, but not when another exception type
  // passes through.
  if (gTap) gTap->IdleEnded();
}

}  // namespace plat
