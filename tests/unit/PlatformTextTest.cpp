// Canvas text: metrics of the gothic face at the game's two sizes, drawing
// with a clear and a solid brush, clipping, and Shift-JIS conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TextCache.h"

using plat::Bitmap;

namespace {

Bitmap Canvas(int size) {
  Bitmap b(640, 480);
  b.Canvas.FontSize = size;
  return b;
}

// Bounding box of the pixels that differ from `background`.
struct Box {
  int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
  bool Empty() const { return r < 0; }
};
Box Changed(const Bitmap& bmp, plat::TColor background) {
  Box box;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x)
      if (bmp.Pixel(x, y) != background) {
        box.l = std::min(box.l, x);
        box.t = std::min(box.t, y);
        box.r = std::max(box.r, x);
        box.b = std::max(box.b, y);
      }
  return box;
}

}  // namespace

TEST(Text, MetricsAtTheGamesSizes) {
  struct {
    int size;
    int fullWidth, halfWidth, height;
  } cases[] = {{14, 19, 10, 19}, {20, 27, 14, 27}};
  for (const auto& c : cases) {
    Bitmap b = Canvas(c.size);
    EXPECT_EQ(b.TextWidth(plat::ToSjis("あ")), c.fullWidth) << c.size;
    EXPECT_EQ(b.TextWidth(plat::ToSjis("表示")), 2 * c.fullWidth) << c.size;
    EXPECT_EQ(b.TextWidth("A"), c.halfWidth) << c.size;
    EXPECT_EQ(b.TextWidth("0123456789"), 10 * c.halfWidth) << c.size;
    EXPECT_EQ(b.TextHeight(plat::ToSjis("あ")), c.height) << c.size;
    EXPECT_EQ(b.TextHeight("A"), c.height) << c.size;
    EXPECT_EQ(b.TextWidth(""), 0);
    // drawing a text does not change what it measures
    const std::string fresh = plat::ToSjis("計測と描画 " + std::to_string(c.size));
    const int before = b.TextWidth(fresh);
    b.TextOut(0, 0, fresh);
    EXPECT_EQ(b.TextWidth(fresh), before);
    EXPECT_EQ(b.TextHeight(fresh), c.height);
  }
}

TEST(Text, ClearBrushDrawsOnlyTheLettersInTheFontColour) {
  Bitmap b = Canvas(14);
  b.FillRect(0, 0, 640, 480, plat::clBlack);
  b.Canvas.Brush = plat::BrushStyle::Clear;
  b.Canvas.FontColor = plat::clWhite;
  const std::string text = plat::ToSjis("テスト");
  b.TextOut(100, 50, text);
  const Box box = Changed(b, plat::clBlack);
  ASSERT_FALSE(box.Empty());
  EXPECT_GE(box.l, 100);
  EXPECT_GE(box.t, 50);
  EXPECT_LT(box.r, 100 + b.TextWidth(text));
  EXPECT_LT(box.b, 50 + b.TextHeight(text));
  // every touched pixel is a grey between black and white (anti-aliased white)
  bool sawFull = false;
  for (int y = box.t; y <= box.b; ++y)
    for (int x = box.l; x <= box.r; ++x) {
      const plat::TColor p = b.Pixel(x, y);
      ASSERT_EQ(p & 0xFF, (p >> 8) & 0xFF);
      ASSERT_EQ(p & 0xFF, (p >> 16) & 0xFF);
      sawFull |= p == plat::clWhite;
    }
  EXPECT_TRUE(sawFull);
}

TEST(Text, SolidBrushFillsTheCellFirst) {
  Bitmap b = Canvas(20);
  b.FillRect(0, 0, 640, 480, plat::clBlack);
  b.Canvas.Brush = plat::BrushStyle::Solid;
  b.Canvas.BrushColor = plat::clRed;
  b.Canvas.FontColor = plat::clWhite;
  const std::string text = plat::ToSjis("はい");
  b.TextOut(10, 20, text);
  const int w = b.TextWidth(text), h = b.TextHeight(text);
  const Box box = Changed(b, plat::clBlack);
  EXPECT_EQ(box.l, 10);
  EXPECT_EQ(box.t, 20);
  EXPECT_EQ(box.r, 10 + w - 1);
  EXPECT_EQ(box.b, 20 + h - 1);
  EXPECT_EQ(b.Pixel(10, 20), plat::clRed);  // corner of the cell: brush, no letter
}

TEST(Text, DrawingIsClippedAndTheSameWhenCached) {
  Bitmap a = Canvas(14), b = Canvas(14);
  a.Canvas.Brush = b.Canvas.Brush = plat::BrushStyle::Clear;
  const std::string text = plat::ToSjis("切り取り");
  a.TextOut(-7, -5, text);
  a.TextOut(630, 470, text);
  b.TextOut(-7, -5, text);  // second time: from the cache
  b.TextOut(630, 470, text);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y));
  EXPECT_FALSE(Changed(a, 0).Empty());
}

TEST(Text, ColourIsAppliedPerDraw) {
  Bitmap b = Canvas(14);
  b.Canvas.Brush = plat::BrushStyle::Clear;
  const std::string text = plat::ToSjis("色");
  b.Canvas.FontColor = plat::RGB(255, 0, 0);
  b.TextOut(0, 0, text);
  b.Canvas.FontColor = plat::RGB(0, 0, 255);
  b.TextOut(100, 0, text);
  bool red = false, blue = false;
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 19; ++x) {
      red |= b.Pixel(x, y) == plat::RGB(255, 0, 0);
      blue |= b.Pixel(100 + x, y) == plat::RGB(0, 0, 255);
      ASSERT_EQ(b.Pixel(x, y) & 0x00FFFF, 0u);
    }
  EXPECT_TRUE(red && blue);
}

TEST(Text, CachedLinesCostLittleNextToNewOnes) {
  Bitmap b = Canvas(14);
  b.Canvas.Brush = plat::BrushStyle::Clear;
  b.TextOut(0, 0, "warm");  // the font is open
  // Four measures of 50 lines each, taken in turns over several rounds; the
  // fastest round of each counts, so a round the machine spent elsewhere
  // does not: new lines, each with five kanji no line before it held
  // (rendered and cached), the same lines again (from the cache), other
  // new lines of those same characters (drawn from the characters' cached
  // masks), and a plain copy of the same lines' cells, the cost of touching
  // those pixels at all.
  unsigned code = 0x889F;  // the first kanji of Shift-JIS level 1, in turn
  auto unseen = [&code] {
    std::string k;
    for (int n = 0; n < 5; ++n) {
      k += char(code >> 8);
      k += char(code & 0xFF);
      ++code;
      if ((code & 0xFF) == 0x7F) ++code;
      if ((code & 0xFF) > 0xFC) code = (code & 0xFF00) + 0x140;
    }
    return k;
  };
  using Clock = std::chrono::steady_clock;
  auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count() / 50; };
  Bitmap copy(640, 480);
  double cold = 1e9, cached = 1e9, known = 1e9, plain = 1e9;
  for (int round = 0; round < 7; ++round) {
    std::vector<std::string> lines, again;
    lines.reserve(50);
    again.reserve(50);
    for (int i = 0; i < 50; ++i) {
      const std::string kanji = unseen();
      lines.push_back(plat::ToSjis("これは三十文字ほどの行です。あいうえお") + kanji +
                      std::to_string(1000 * (round + 1) + i));
      again.push_back(kanji + plat::ToSjis("あいうえお、三十文字ほどの行です。") + std::to_string(i));
    }
    const auto t0 = Clock::now();
    for (const auto& l : lines) b.TextOut(0, 100, l);
    const auto t1 = Clock::now();
    for (const auto& l : lines) b.TextOut(0, 100, l);
    const auto t2 = Clock::now();
    for (const auto& l : again) b.TextOut(0, 100, l);
    const auto t3 = Clock::now();
    for (const auto& l : lines) plat::BitBlt(copy, 0, 100, b.TextWidth(l), b.TextHeight(l), b, 0, 100);
    const auto t4 = Clock::now();
    cold = std::min(cold, us(t1 - t0));
    cached = std::min(cached, us(t2 - t1));
    known = std::min(known, us(t3 - t2));
    plain = std::min(plain, us(t4 - t3));
  }
  // typically about 30 us, 5 us, 7 us and 1 us a line in a release build
  EXPECT_LT(cached, cold / 2) << "cold " << cold << " us, cached " << cached << " us";
  EXPECT_LT(known, cold / 2) << "cold " << cold << " us, new lines of known characters " << known << " us";
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // Blending a cached line costs a few copies of its cell, not a rendering.
  EXPECT_LT(cached, 25 * plain) << "cached " << cached << " us, a plain copy " << plain << " us";
#endif
}

// Characters prepared on the engine's own thread while the same texts are
// drawn: every drawing, during the preparation and after it, is the same
// picture, and each text is as the font renderer draws it whole.
TEST(Text, TextsDrawnWhileTheirCharactersArePreparedComeOutTheSame) {
  constexpr int kSize = 17;  // a size no other test draws: every character is new
  std::vector<std::string> lines;
  unsigned code = 0x989F;  // Shift-JIS level 2 kanji, in turn
  for (int l = 0; l < 12; ++l) {
    std::string line = plat::ToSjis("「");
    for (int n = 0; n < 20; ++n, ++code) {
      if ((code & 0xFF) == 0x7F) ++code;
      if ((code & 0xFF) > 0xFC) code = (code & 0xFF00) + 0x140;
      line += char(code >> 8);
      line += char(code & 0xFF);
    }
    lines.push_back(line + plat::ToSjis("」。"));
  }
  Bitmap during = Canvas(kSize), after = Canvas(kSize);
  during.Canvas.Brush = after.Canvas.Brush = plat::BrushStyle::Clear;
  plat::PrepareGlyphs(lines, kSize);
  for (size_t l = 0; l < lines.size(); ++l) during.TextOut(4, 4 + 24 * int(l), lines[l]);
  plat::WaitForPreparedGlyphs();
  for (size_t l = 0; l < lines.size(); ++l) after.TextOut(4, 4 + 24 * int(l), lines[l]);
  EXPECT_FALSE(Changed(after, plat::clBlack).Empty());
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(during.Pixel(x, y), after.Pixel(x, y)) << "at " << x << "," << y;
  for (const std::string& line : lines) {
    bool composed = false;
    EXPECT_TRUE(plat::ComposedTextSameAsWhole(line, kSize, composed)) << plat::FromSjis(line);
  }
}

TEST(Encoding, ShiftJisRoundTripAndSubstitution) {
  const std::string utf8 = "表示ソ能 ABC ｱｲｳ ①";
  const std::string sjis = plat::ToSjis(utf8);
  // 表 is 0x95 0x5C: its second byte is a backslash
  EXPECT_EQ(sjis.substr(0, 2), std::string("\x95\x5C"));
  EXPECT_EQ(plat::FromSjis(sjis), utf8);
  // no counterpart in CP932: '?' and the rest survives
  EXPECT_EQ(plat::FromSjis(plat::ToSjis("a\xF0\x9F\x98\x80"
                                        "b")),
            "a?b");
  // broken Shift-JIS: a lone lead byte at the end, an invalid byte in the middle
  EXPECT_EQ(plat::FromSjis("x\x81"), "x?");
  EXPECT_EQ(plat::FromSjis(std::string("a\xA0"
                                       "b")),
            "a?b");
  EXPECT_EQ(plat::ToSjis("\xC3"), "?");  // cut UTF-8
  EXPECT_EQ(plat::ToSjis(""), "");
}
