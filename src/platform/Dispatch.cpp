// Message dispatch shared by both hosts (see Dispatch.h).
#include "platform/Dispatch.h"

#include <exception>

namespace plat {

namespace {

struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

template <class F>
void Dispatch::Guarded(F&& f) {
  if (!sink_) return;
  const bool outermost = depth_ == 0;
  std::string message;
  try {
    DepthGuard guard(depth_);
    f(*sink_);
    return;
  } catch (const std::exception& e) {
    message = e.what();
  }
  host_.MessageBox(message);
  // The game's recovery may itself fail (a title picture that is missing
  // too): show that as well, but never recurse into another recovery.
  try {
    DepthGuard guard(depth_);
    sink_->HandlerAbandoned(outermost);
  } catch (const std::exception& e) {
    host_.MessageBox(e.what());
  }
}

void Dispatch::MouseDown(MouseButton b, int clicks) {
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
  if (b == MouseButton::Left && leftPressed_) {
    leftPressed_ = false;
    if (click) Guarded([](EventSink& s) { s.Image1Click(); });
  }
  Guarded([b](EventSink& s) { s.Image1MouseUp(b); });
}

void Dispatch::KeyDown(Key k) {
  Guarded([k](EventSink& s) { s.KeyDown(k); });
}

void Dispatch::KeyUp(Key k) {
  Guarded([k](EventSink& s) { s.KeyUp(k); });
}

void Dispatch::MusicNotify(bool success) {
  Guarded([success](EventSink& s) { s.MPNotify(success); });
}

void Dispatch::Idle() {
  Guarded([](EventSink& s) { s.FrameLoop(); });
}

}  // namespace plat
