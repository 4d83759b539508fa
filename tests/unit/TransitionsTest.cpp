// The ten screen transitions: every frame they show, how long each step
// lasts, and what they leave behind.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "GameFixture.h"

namespace {

using plat::Bitmap;
using plat::TColor;

Bitmap Noise(uint32_t seed, int w = 640, int h = 480) {
  std::mt19937 rng(seed);
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, rng() & 0xFFFFFF);
  return b;
}

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels(), a.Pixels() + size_t(a.Width()) * size_t(a.Height()), b.Pixels());
}

// First pixel where two pictures differ, for messages.
std::string FirstDifference(const Bitmap& got, const Bitmap& want) {
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      if (got.Pixel(x, y) != want.Pixel(x, y)) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "(%d,%d): got %06X, want %06X", x, y, got.Pixel(x, y), want.Pixel(x, y));
        return buf;
      }
  return "none";
}

// Applies a per-byte rule to every colour byte of a picture.
Bitmap PerByte(const Bitmap& a, const Bitmap& b, const std::function<int(int, int)>& rule) {
  Bitmap out(a.Width(), a.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      TColor v = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        const int r = rule(int(a.Pixel(x, y) >> sh) & 255, int(b.Pixel(x, y) >> sh) & 255);
        v |= TColor(r & 255) << sh;
      }
      out.SetPixel(x, y, v);
    }
  return out;
}

class TransitionsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    host.SetKeepFrames(true);
    form->BackBuffer.SetSize(640, 480);
    host.SetNow(1000);
  }
  // The screen as it stands before a transition.
  void PaintScreen(const Bitmap& b) { plat::BitBlt(host.Screen(), 0, 0, 640, 480, b, 0, 0); }

  // Frames shown since `from`, and checks that step k was shown at
  // start + the sum of the first k durations and the last step ended on time.
  void ExpectSteps(size_t from, uint32_t start, const std::vector<uint32_t>& durations) {
    ASSERT_EQ(host.Presents.size() - from, durations.size());
    uint32_t t = start;
    for (size_t k = 0; k < durations.size(); ++k) {
      EXPECT_EQ(host.Presents[from + k].time, t) << "step " << k + 1;
      t += durations[k];
    }
    EXPECT_EQ(host.Now(), t);
  }
};

// --- fades: every frame against a plain per-byte model of the step

struct FadeCase {
  const char* name;
  std::function<void(TForm1&, const Bitmap&)> run;
  uint32_t stepMs;
  // The model: start bytes from the target byte p, one step from (v, p).
  std::function<int(int)> start;
  std::function<int(int, int)> step;
  // The last frame: 0 black, 1 white, 2 the picture.
  int last;
};

const FadeCase kFades[] = {
    {"FadeToBlack", [](TForm1& f, const Bitmap& p) { f.FadeToBlack(p); }, 66, [](int p) { return p; },
     [](int v, int) { return v - v / 4; }, 0},
    {"FadeFromBlack", [](TForm1& f, const Bitmap& p) { f.FadeFromBlack(p); }, 66, [](int) { return 0; },
     // Shown and Source both take v = floor(Source/4) + Shown; the model keeps
     // the source as the previous v (the target itself before the first step).
     nullptr, 2},
    {"FadeToWhite", [](TForm1& f, const Bitmap& p) { f.FadeToWhite(p); }, 125, [](int p) { return p; },
     [](int v, int) { return v + (255 - v) / 4; }, 1},
    {"FadeFromWhite", [](TForm1& f, const Bitmap& p) { f.FadeFromWhite(p); }, 125, [](int) { return 255; },
     [](int v, int s) { return v - (v - s) / 4; }, 2},
};

TEST_F(TransitionsTest, FadesShowEveryByteStepByStep) {
  const Bitmap p = Noise(7);
  for (const FadeCase& c : kFades) {
    SCOPED_TRACE(c.name);
    const size_t from = host.Presents.size();
    const uint32_t start = host.Now();
    c.run(*form, p);
    std::vector<uint32_t> steps(7, c.stepMs);
    steps.push_back(125);
    ExpectSteps(from, start, steps);
    EXPECT_GE(host.Now() - start, c.stepMs == 66 ? 587u : 1000u);

    // Model of the seven steps, byte by byte.
    Bitmap v = PerByte(p, p, [&](int pb, int) { return c.start(pb); });
    Bitmap source = p;
    for (int k = 0; k < 7; ++k) {
      if (c.step) {
        v = PerByte(v, p, c.step);
      } else {  // from black
        v = PerByte(source, v, [](int s, int shown) { return s / 4 + shown; });
        source = v;
      }
      const Bitmap& shown = host.Presents[from + size_t(k)].picture;
      ASSERT_TRUE(SamePixels(shown, v)) << "step " << k + 1 << ": " << FirstDifference(shown, v);
    }
    Bitmap last(640, 480);
    if (c.last == 1) last.FillRect(0, 0, 640, 480, plat::clWhite);
    if (c.last == 2) last = p;
    EXPECT_TRUE(SamePixels(host.Presents.back().picture, last)) << FirstDifference(host.Presents.back().picture, last);
    EXPECT_TRUE(SamePixels(p, Noise(7))) << "the picture itself must not change";
  }
}

TEST_F(TransitionsTest, FadesRunTheDocumentedByteSequences) {
  struct Case {
    const char* name;
    int fade;  // index in kFades
    int target;
    std::vector<int> bytes;  // the byte in each of the eight frames
  };
  const Case cases[] = {
      {"to black from 255", 0, 255, {192, 144, 108, 81, 61, 46, 35, 0}},
      {"from black to 255", 1, 255, {63, 78, 97, 121, 151, 188, 235, 255}},
      {"from black to 3", 1, 3, {0, 0, 0, 0, 0, 0, 0, 3}},
      {"to white from 0", 2, 0, {63, 111, 147, 174, 194, 209, 220, 255}},
      {"from white to 0", 3, 0, {192, 144, 108, 81, 61, 46, 35, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The byte in each channel on its own, the others at values of their own.
    for (int sh = 0; sh <= 16; sh += 8) {
      Bitmap p(640, 480);
      const TColor other = 0x5A5A5A & ~(TColor(255) << sh);
      p.FillRect(0, 0, 640, 480, other | (TColor(c.target) << sh));
      const size_t from = host.Presents.size();
      kFades[c.fade].run(*form, p);
      ASSERT_EQ(host.Presents.size() - from, 8u);
      for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(int(host.Presents[from + k].picture.Pixel(321, 77) >> sh) & 255, c.bytes[k])
            << "frame " << k + 1 << ", channel shift " << sh;
    }
  }
}

TEST_F(TransitionsTest, FadeToBlackLeavesTheBackBufferAsItWas) {
  const Bitmap p = Noise(3);
  form->BackBuffer = p;
  form->FadeToBlack(form->BackBuffer);
  EXPECT_TRUE(SamePixels(form->BackBuffer, p));
  form->Present();
  EXPECT_TRUE(SamePixels(host.Screen(), p));
}

// --- strips, shutter and bands: every one of the 16 frames against a model

struct WipeCase {
  const char* name;
  std::function<void(TForm1&, const Bitmap&)> run;
  // Pixel of frame k (1..16) at (x, y), given the old screen s and the picture p.
  std::function<TColor(int k, int x, int y, const Bitmap& s, const Bitmap& p)> model;
};

bool StripCovered(int k, int x) {
  const int strip = x / 20;
  return strip % 2 == 0 ? x / 40 < k : (639 - x) / 40 < k;
}

const WipeCase kWipes[] = {
    {"StripsToBlack", [](TForm1& f, const Bitmap&) { f.StripsToBlack(); },
     [](int k, int x, int y, const Bitmap& s, const Bitmap&) {
       return StripCovered(k, x) ? plat::clBlack : s.Pixel(x, y);
     }},
    {"StripsReveal", [](TForm1& f, const Bitmap& p) { f.StripsReveal(p); },
     [](int k, int x, int y, const Bitmap& s, const Bitmap& p) {
       return StripCovered(k, x) ? p.Pixel(x, y) : s.Pixel(x, y);
     }},
    {"ShutterToBlack", [](TForm1& f, const Bitmap&) { f.ShutterToBlack(); },
     [](int k, int x, int y, const Bitmap& s, const Bitmap&) {
       const bool down = (x / 160) % 2 == 0;  // bands 1 and 3
       const bool covered = down ? y < 30 * k : y >= 480 - 30 * k;
       return covered ? plat::clBlack : s.Pixel(x, y);
     }},
    {"BandsSlideIn", [](TForm1& f, const Bitmap& p) { f.BandsSlideIn(p); },
     [](int k, int x, int y, const Bitmap& s, const Bitmap& p) {
       const bool fromAbove = (x / 160) % 2 == 0;  // bands 1 and 3
       if (fromAbove) return y < 30 * k ? p.Pixel(x, y + 480 - 30 * k) : s.Pixel(x, y);
       return y >= 480 - 30 * k ? p.Pixel(x, y - 480 + 30 * k) : s.Pixel(x, y);
     }},
};

TEST_F(TransitionsTest, WipesShowSixteenStepsOfSixteenMilliseconds) {
  const Bitmap s = Noise(11), p = Noise(12);
  for (const WipeCase& c : kWipes) {
    SCOPED_TRACE(c.name);
    PaintScreen(s);
    const size_t from = host.Presents.size();
    const uint32_t start = host.Now();
    c.run(*form, p);
    ExpectSteps(from, start, std::vector<uint32_t>(16, 16));
    EXPECT_GE(host.Now() - start, 256u);
    for (int k = 1; k <= 16; ++k) {
      Bitmap want(640, 480);
      for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) want.SetPixel(x, y, c.model(k, x, y, s, p));
      const Bitmap& got = host.Presents[from + size_t(k - 1)].picture;
      ASSERT_TRUE(SamePixels(got, want)) << "step " << k << ": " << FirstDifference(got, want);
    }
  }
}

TEST_F(TransitionsTest, WipesEndOnBlackOrExactlyThePicture) {
  const Bitmap s = Noise(21), p = Noise(22);
  Bitmap black(640, 480);
  for (const WipeCase& c : kWipes) {
    SCOPED_TRACE(c.name);
    PaintScreen(s);
    c.run(*form, p);
    const bool reveals = c.name == std::string("StripsReveal") || c.name == std::string("BandsSlideIn");
    EXPECT_TRUE(SamePixels(host.Screen(), reveals ? p : black));
  }
}

// --- dissolves

TEST_F(TransitionsTest, DissolvesWalkTheThreeByThreeLattice) {
  // Pass r covers the pixels whose place in their 3x3 cell is the r-th of
  // this order: clockwise from the top-left corner, the centre last.
  const int order[9][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
  auto passOf = [&](int x, int y) {
    for (int r = 0; r < 9; ++r)
      if (order[r][0] == x % 3 && order[r][1] == y % 3) return r + 1;
    return 0;
  };
  const Bitmap s = Noise(31), p = Noise(32);

  // DissolveToBlack blacks out its picture, which stays black.
  form->BackBuffer = p;
  size_t from = host.Presents.size();
  uint32_t start = host.Now();
  form->DissolveToBlack(form->BackBuffer);
  ExpectSteps(from, start, std::vector<uint32_t>(9, 33));
  EXPECT_GE(host.Now() - start, 297u);
  for (int r = 1; r <= 9; ++r) {
    Bitmap want(640, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) want.SetPixel(x, y, passOf(x, y) <= r ? 0 : p.Pixel(x, y));
    const Bitmap& got = host.Presents[from + size_t(r - 1)].picture;
    ASSERT_TRUE(SamePixels(got, want)) << "to black, pass " << r << ": " << FirstDifference(got, want);
  }
  EXPECT_TRUE(SamePixels(form->BackBuffer, Bitmap(640, 480)));

  // DissolveReveal copies the picture over the screen, leaving it unchanged.
  PaintScreen(s);
  from = host.Presents.size();
  start = host.Now();
  form->DissolveReveal(p);
  ExpectSteps(from, start, std::vector<uint32_t>(9, 33));
  for (int r = 1; r <= 9; ++r) {
    Bitmap want(640, 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) want.SetPixel(x, y, passOf(x, y) <= r ? p.Pixel(x, y) : s.Pixel(x, y));
    const Bitmap& got = host.Presents[from + size_t(r - 1)].picture;
    ASSERT_TRUE(SamePixels(got, want)) << "reveal, pass " << r << ": " << FirstDifference(got, want);
  }
  EXPECT_TRUE(SamePixels(p, Noise(32)));
}

TEST_F(TransitionsTest, StepsKeepTheirLengthWhileTheMouseIsBusy) {
  // Clicks and the right button during a transition change nothing of it.
  host.SetSink(form.get());
  form->GameState = 4;
  host.RightDownAt(host.Now() + 100);
  host.ClickAt(10, 10, host.Now() + 200);
  const uint32_t start = host.Now();
  const size_t from = host.Presents.size();
  form->FadeToWhite(Noise(5));
  ExpectSteps(from, start, std::vector<uint32_t>(8, 125));
  EXPECT_EQ(form->Skipping, 1);
}

}  // namespace
