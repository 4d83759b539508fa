// The ten full-screen transitions of the story scenes.
//
// Each runs to its end inside its caller: every step takes its deadline
// when it starts, draws straight onto the screen surface, and waits with
// PumpUntil, so a step lasts its duration or its drawing time, whichever is
// longer. The fades work on private copies of the picture; only
// DissolveToBlack changes the picture it is given.
#include <algorithm>

#include "app/Unit1.h"
#include "story/FadeKernels.h"

namespace {

constexpr uint32_t kFadeStepMs = 66;
constexpr uint32_t kSlowFadeStepMs = 125;
constexpr uint32_t kStripStepMs = 16;
constexpr uint32_t kDissolvePassMs = 33;
constexpr int kFadeSteps = 7;

// Lattice offsets of the nine dissolve passes: clockwise around the 3x3
// cell from its top-left corner, ending in its centre.
constexpr int kDissolveOrder[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};

// The pixels of a picture, whose rows follow one another: a fade step
// works on them as one run.
size_t Area(const Bitmap& b) { return size_t(b.Width()) * size_t(b.Height()); }

// Runs one timed step: deadline at the start, drawing, then the wait.
template <class Draw>
void TimedStep(TForm1& f, uint32_t ms, Draw draw) {
  const uint32_t deadline = f.Host.GetTickCount() + ms;
  draw();
  f.PumpUntil(deadline);
}

}  // namespace

void TForm1::ShowPicture(const Bitmap& p) {
  plat::BitBlt(Host.Screen(), 0, 0, p.Width(), p.Height(), p, 0, 0);
  Host.Repaint();
}

void TForm1::FadeToBlack(const Bitmap& p) {
  Bitmap work = p;
  const int w = work.Width(), h = work.Height();
  for (int s = 0; s < kFadeSteps; ++s) {
    TimedStep(*this, kFadeStepMs, [&] {
      fade::StepToBlack(work.Pixels(), Area(work));
      ShowPicture(work);
    });
  }
  TimedStep(*this, kSlowFadeStepMs, [&] {
    work.FillRect(0, 0, w, h, plat::clBlack);
    ShowPicture(work);
  });
}

void TForm1::FadeFromBlack(const Bitmap& p) {
  // After the first step the shown picture and the source hold the same
  // bytes, so one buffer carries both.
  Bitmap shown(p.Width(), p.Height());
  for (int s = 0; s < kFadeSteps; ++s) {
    TimedStep(*this, kFadeStepMs, [&] {
      if (s == 0)
        fade::FirstStepFromBlack(shown.Pixels(), p.Pixels(), Area(shown));
      else
        fade::StepFromBlack(shown.Pixels(), Area(shown));
      ShowPicture(shown);
    });
  }
  TimedStep(*this, kSlowFadeStepMs, [&] { ShowPicture(p); });
}

void TForm1::FadeToWhite(const Bitmap& p) {
  Bitmap work = p;
  const int w = work.Width(), h = work.Height();
  for (int s = 0; s < kFadeSteps; ++s) {
    TimedStep(*this, kSlowFadeStepMs, [&] {
      fade::StepToWhite(work.Pixels(), Area(work));
      ShowPicture(work);
    });
  }
  TimedStep(*this, kSlowFadeStepMs, [&] {
    work.FillRect(0, 0, w, h, plat::clWhite);
    ShowPicture(work);
  });
}

void TForm1::FadeFromWhite(const Bitmap& p) {
  Bitmap work(p.Width(), p.Height());
  const int w = work.Width(), h = work.Height();
  work.FillRect(0, 0, w, h, plat::clWhite);
  for (int s = 0; s < kFadeSteps; ++s) {
    TimedStep(*this, kSlowFadeStepMs, [&] {
      fade::StepFromWhite(work.Pixels(), p.Pixels(), Area(work));
      ShowPicture(work);
    });
  }
  TimedStep(*this, kSlowFadeStepMs, [&] { ShowPicture(p); });
}

// Strips 20 columns wide: the left set fills the even strips from the left,
// the right set the odd ones from the right; 16 steps on a 640-wide screen.
void TForm1::StripsToBlack() {
  Bitmap& screen = Host.Screen();
  const int W = screen.Width(), H = screen.Height();
  for (int left = 0, right = W; left < W; left += 40, right -= 40) {
    TimedStep(*this, kStripStepMs, [&] {
      screen.FillRect(left, 0, left + 20, H, plat::clBlack);
      screen.FillRect(right - 20, 0, right, H, plat::clBlack);
      Host.Repaint();
    });
  }
}

void TForm1::StripsReveal(const Bitmap& p) {
  Bitmap& screen = Host.Screen();
  const int W = screen.Width(), H = screen.Height();
  for (int left = 0, right = W; left < W; left += 40, right -= 40) {
    TimedStep(*this, kStripStepMs, [&] {
      plat::BitBlt(screen, left, 0, 20, H, p, left, 0);
      plat::BitBlt(screen, right - 20, 0, 20, H, p, right - 20, 0);
      Host.Repaint();
    });
  }
}

// Four bands a quarter of the width each: 1 and 3 close downward from the
// top edge, 2 and 4 upward from the bottom, 30 rows per step.
void TForm1::ShutterToBlack() {
  Bitmap& screen = Host.Screen();
  const int W = screen.Width(), H = screen.Height();
  const int q = W / 4;
  for (int top = 0, bottom = H; top < H; top += 30, bottom -= 30) {
    TimedStep(*this, kStripStepMs, [&] {
      screen.FillRect(0, top, q, top + 30, plat::clBlack);
      screen.FillRect(2 * q, top, 3 * q, top + 30, plat::clBlack);
      screen.FillRect(q, bottom - 30, 2 * q, bottom, plat::clBlack);
      screen.FillRect(3 * q, bottom - 30, 4 * q, bottom, plat::clBlack);
      Host.Repaint();
    });
  }
}

// The four bands of P slide in, 1 and 3 from above, 2 and 4 from below,
// and all reach row 0 in the 16th step.
void TForm1::BandsSlideIn(const Bitmap& p) {
  Bitmap& screen = Host.Screen();
  const int W = screen.Width(), H = screen.Height();
  const int q = W / 4;
  for (int top = -H, bottom = H; top < 0; top += 30, bottom -= 30) {
    TimedStep(*this, kStripStepMs, [&] {
      plat::BitBlt(screen, 0, top + 30, q, H, p, 0, 0);
      plat::BitBlt(screen, q, bottom - 30, q, H, p, q, 0);
      plat::BitBlt(screen, 2 * q, top + 30, q, H, p, 2 * q, 0);
      plat::BitBlt(screen, 3 * q, bottom - 30, q, H, p, 3 * q, 0);
      Host.Repaint();
    });
  }
}

void TForm1::DissolveToBlack(Bitmap& p) {
  const int w = p.Width(), h = p.Height();
  for (const auto& off : kDissolveOrder) {
    TimedStep(*this, kDissolvePassMs, [&] {
      for (int y = off[1]; y < h; y += 3) {
        uint32_t* row = p.Row(y);
        for (int x = off[0]; x < w; x += 3) row[x] = plat::clBlack;
      }
      ShowPicture(p);
    });
  }
}

void TForm1::DissolveReveal(const Bitmap& p) {
  Bitmap& screen = Host.Screen();
  const int w = std::min(p.Width(), screen.Width()), h = std::min(p.Height(), screen.Height());
  for (const auto& off : kDissolveOrder) {
    TimedStep(*this, kDissolvePassMs, [&] {
      for (int y = off[1]; y < h; y += 3) {
        const uint32_t* src = p.Row(y);
        uint32_t* dst = screen.Row(y);
        for (int x = off[0]; x < w; x += 3) dst[x] = src[x];
      }
      Host.Repaint();
    });
  }
}
