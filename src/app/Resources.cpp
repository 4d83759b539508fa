// The pictures compiled into the program.
//
// The cursors are drawn as text ('#' black, 'o' white, '.' transparent).
// The logo and the icon are painted at start-up: a hanging lantern and the
// name "Velmora" written with a broad-nib pen, in lantern amber on black.
#include "app/Resources.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace res {
namespace {

using plat::Bitmap;

// ---------------------------------------------------------------- cursors

// clang-format off
constexpr const char* kClickArt[32] = {
    "................................",
    "................................",
    "..............###...............",
    ".............#ooo#..............",
    ".............#o#o#..............",
    ".............#ooo#..............",
    "..............#o#...............",
    "...........#########............",
    "..........#ooooooooo#...........",
    ".........#ooooooooooo#..........",
    "........###############.........",
    ".........#o#ooooooo#o#..........",
    ".........#o#ooooooo#o#..........",
    ".........#o#ooo#ooo#o#..........",
    ".........#o#ooo#ooo#o#..........",
    ".........#o#oo###oo#o#..........",
    ".........#o#oo###oo#o#..........",
    ".........#o#o#####o#o#..........",  // the flame's heart is the hot spot (15,17)
    ".........#o#o#####o#o#..........",
    ".........#o#oo###oo#o#..........",
    ".........#o#ooo#ooo#o#..........",
    ".........#o#ooooooo#o#..........",
    ".........#o#ooooooo#o#..........",
    ".........#o#ooooooo#o#..........",
    ".........#o#ooooooo#o#..........",
    "........###############.........",
    ".........#ooooooooooo#..........",
    "..........###########...........",
    ".............#####..............",
    "................................",
    "................................",
    "................................",
};
// clang-format on

// clang-format off
constexpr const char* kSkipArt[32] = {
    "................................",
    "........#.........#.............",
    ".......#o#.......#o#............",
    ".......#oo#......#oo#...........",
    ".......#ooo#.....#ooo#..........",
    ".......#oooo#....#oooo#.........",
    ".......#ooooo#...#ooooo#........",
    ".......#oooooo#..#oooooo#.......",
    ".......#ooooooo#.#ooooooo#......",
    ".......#oooooooo##oooooooo#.....",
    ".......#ooooooooo#ooooooooo#....",  // hot spot (17,10) between the two arrows
    ".......#oooooooo##oooooooo#.....",
    ".......#ooooooo#.#ooooooo#......",
    ".......#oooooo#..#oooooo#.......",
    ".......#ooooo#...#ooooo#........",
    ".......#oooo#....#oooo#.........",
    ".......#ooo#.....#ooo#..........",
    ".......#oo#......#oo#...........",
    ".......#o#.......#o#............",
    "........#.........#.............",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};
// clang-format on

Bitmap FromArt(const char* const (&art)[32]) {
  Bitmap b(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      b.SetPixel(x, y, art[y][x] == '#' ? plat::clBlack : art[y][x] == 'o' ? plat::clWhite : plat::clLime);
  return b;
}

// ---------------------------------------------------------------- painting

struct Rgb {
  float r, g, b;
};
constexpr Rgb Hex(uint32_t c) { return {float((c >> 16) & 255), float((c >> 8) & 255), float(c & 255)}; }
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float e0, float e1, float v) {
  const float t = Clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The palette of the lantern light and the Mist.
constexpr Rgb kNight = Hex(0x141B2B);
constexpr Rgb kSlate = Hex(0x2E3A4F);
constexpr Rgb kAmber = Hex(0xE8A33D);
constexpr Rgb kEmber = Hex(0xB5522B);
constexpr Rgb kPale = Hex(0xFFE6A8);
constexpr Rgb kFlame = Hex(0xFFF8DC);
constexpr Rgb kBronze = Hex(0x6B4423);
constexpr Rgb kBronzeLight = Hex(0xA8743A);
constexpr Rgb kInk = Hex(0x0B0F18);

// A float canvas: shapes blend in with a coverage, then it becomes a Bitmap.
class Paint {
 public:
  Paint(int w, int h, Rgb fill) : w_(w), h_(h), px_(size_t(w) * size_t(h), fill) {}
  int W() const { return w_; }
  int H() const { return h_; }
  void Blend(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    Rgb& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    p = Mix(p, c, Clamp01(a));
  }
  void Add(int x, int y, Rgb c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    Rgb& p = px_[size_t(y) * size_t(w_) + size_t(x)];
    p = {std::min(255.0f, p.r + c.r * a), std::min(255.0f, p.g + c.g * a), std::min(255.0f, p.b + c.b * a)};
  }
  // Coverage of `inside` by 4x4 samples per pixel; colour picked at the centre.
  template <class Inside, class Colour>
  void Fill(float x0, float y0, float x1, float y1, Inside inside, Colour colour) {
    for (int y = std::max(0, int(std::floor(y0))); y <= std::min(h_ - 1, int(y1)); ++y)
      for (int x = std::max(0, int(std::floor(x0))); x <= std::min(w_ - 1, int(x1)); ++x) {
        int n = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx)
            if (inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4)) ++n;
        if (n) Blend(x, y, colour(x + 0.5f, y + 0.5f), n / 16.0f);
      }
  }
  // Replaces pixels of exactly key colour by a near colour (key = transparent).
  Bitmap ToBitmap() const {
    Bitmap b(w_, h_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const Rgb& p = px_[size_t(y) * size_t(w_) + size_t(x)];
        plat::TColor c = plat::RGB(int(p.r + 0.5f), int(p.g + 0.5f), int(p.b + 0.5f));
        if (c == plat::clLime) c = plat::RGB(0, 254, 0);
        b.SetPixel(x, y, c);
      }
    return b;
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

// A radial glow added to the picture. It fades out towards the picture's
// border, so that the logo shows no edge against the black screen.
void Glow(Paint& p, float cx, float cy, float radius, Rgb c, float strength) {
  for (int y = 0; y < p.H(); ++y)
    for (int x = 0; x < p.W(); ++x) {
      const float d = std::hypot(x + 0.5f - cx, (y + 0.5f - cy) * 1.15f) / radius;
      const float border = float(std::min({x, y, p.W() - 1 - x, p.H() - 1 - y}));
      if (d < 1) p.Add(x, y, c, strength * (1 - d) * (1 - d) * Smooth(0, 10, border));
    }
}

// A hanging lantern whose ring top is at (cx, top); s = pixels per unit.
// Units: ring 0..4, cap 4..8, glass 8..26, base 26..30, finial 30..32.
void Lantern(Paint& p, float cx, float top, float s) {
  auto Y = [&](float u) { return top + u * s; };
  auto HalfW = [&](float u) { return u * s; };
  // ring
  p.Fill(
      cx - 3 * s, Y(-0.5f), cx + 3 * s, Y(4.5f),
      [&](float x, float y) {
        const float d = std::hypot(x - cx, y - Y(2));
        return d <= 2.1f * s && d >= 1.0f * s;
      },
      [&](float, float) { return kBronzeLight; });
  // cap: a trapezoid, narrow at the top, with a lit lower rim
  p.Fill(
      cx - HalfW(7), Y(4), cx + HalfW(7), Y(8.5f),
      [&](float x, float y) {
        const float t = (y - Y(4)) / (Y(8) - Y(4));
        return t >= 0 && t <= 1 && std::fabs(x - cx) <= HalfW(2.5f + 4.5f * t);
      },
      [&](float x, float y) {
        const float t = (y - Y(4)) / (Y(8) - Y(4));
        return Mix(Mix(kBronze, kBronzeLight, t), kPale, 0.25f * Smooth(0.4f, -0.4f, (x - cx) / HalfW(7)));
      });
  // glass: a slightly barrelled body lit from the flame
  const float gTop = Y(8), gBot = Y(26), gMid = (gTop + gBot) / 2;
  auto glassHalf = [&](float y) {
    const float t = (y - gMid) / (gBot - gMid);
    return HalfW(6) * (1 - 0.12f * t * t);
  };
  p.Fill(
      cx - HalfW(7), gTop, cx + HalfW(7), gBot,
      [&](float x, float y) { return y >= gTop && y <= gBot && std::fabs(x - cx) <= glassHalf(y); },
      [&](float x, float y) {
        const float d = std::hypot((x - cx) / HalfW(6), (y - (gMid + s)) / ((gBot - gTop) / 2));
        return d < 0.55f ? Mix(kFlame, kPale, d / 0.55f) : Mix(kPale, kAmber, Clamp01((d - 0.55f) / 0.5f));
      });
  // frame: outer edges and two bars
  const float bar = std::max(0.8f, 0.9f * s);
  p.Fill(
      cx - HalfW(7), gTop, cx + HalfW(7), gBot,
      [&](float x, float y) {
        const float h = glassHalf(y), ax = std::fabs(x - cx);
        return y >= gTop && y <= gBot && ((ax <= h && ax >= h - bar) || std::fabs(ax - HalfW(3.2f)) <= bar / 2);
      },
      [&](float, float y) { return Mix(kBronze, kEmber, 0.3f * Smooth(gTop, gBot, y)); });
  // flame: a teardrop
  const float fy = gMid + 1.2f * s, fr = 1.7f * s;
  p.Fill(
      cx - 3 * s, fy - 5 * s, cx + 3 * s, fy + 3 * s,
      [&](float x, float y) {
        const float dx = x - cx, dy = y - fy;
        if (dy >= 0) return std::hypot(dx, dy) <= fr;
        return dy >= -3.2f * fr && std::fabs(dx) <= fr * (1 + dy / (3.2f * fr));
      },
      [&](float, float y) { return Mix(Hex(0xFFFFFF), Hex(0xFFD27A), Smooth(fy - 3 * fr, fy + fr, y)); });
  // base and finial
  p.Fill(
      cx - HalfW(7), Y(26), cx + HalfW(7), Y(32.5f),
      [&](float x, float y) {
        const float ax = std::fabs(x - cx);
        if (y >= Y(26) && y <= Y(27.5f)) return ax <= HalfW(7);
        if (y > Y(27.5f) && y <= Y(30)) return ax <= HalfW(5.5f - 1.5f * (y - Y(27.5f)) / (2.5f * s));
        if (y > Y(30) && y <= Y(32)) return ax <= HalfW(1.2f);
        return false;
      },
      [&](float x, float y) {
        return Mix(kBronzeLight, kBronze, Clamp01((y - Y(26)) / (6 * s) + 0.3f * (x - cx) / HalfW(7)));
      });
}

// --------------------------------------------------------------- lettering

struct Seg {
  float ax, ay, bx, by, w;  // w = stroke width
};

// Glyph outlines as pen paths in font units: baseline 36, x-height 19,
// cap height 8. Curves are ellipse arcs (angles in degrees, y up).
class Pen {
 public:
  Pen(float sx, float sy, float ox, float oy) : sx_(sx), sy_(sy), ox_(ox), oy_(oy) {}
  void Origin(float x) { gx_ = x; }
  void Line(std::initializer_list<std::pair<float, float>> pts) {
    const std::pair<float, float>* prev = nullptr;
    for (const auto& q : pts) {
      if (prev) Add(prev->first, prev->second, q.first, q.second);
      prev = &q;
    }
  }
  void Arc(float cx, float cy, float rx, float ry, float a0, float a1) {
    const int n = std::max(8, int(std::fabs(a1 - a0) / 6));
    float px = 0, py = 0;
    for (int i = 0; i <= n; ++i) {
      const float a = (a0 + (a1 - a0) * i / n) * 3.14159265f / 180;
      const float x = cx + rx * std::cos(a), y = cy - ry * std::sin(a);
      if (i) Add(px, py, x, y);
      px = x;
      py = y;
    }
  }
  const std::vector<Seg>& Segs() const { return segs_; }

 private:
  void Add(float x0, float y0, float x1, float y1) {
    Seg s{ox_ + (gx_ + x0) * sx_, oy_ + y0 * sy_, ox_ + (gx_ + x1) * sx_, oy_ + y1 * sy_, 0};
    // A broad nib held at a shallow angle: downstrokes thick, hairlines thin.
    const float dir = std::atan2(s.by - s.ay, s.bx - s.ax);
    const float k = std::sin(dir - (-0.5f));
    s.w = 1.3f + 3.5f * k * k;
    segs_.push_back(s);
  }
  float sx_, sy_, ox_, oy_, gx_ = 0;
  std::vector<Seg> segs_;
};

float SegDist(const Seg& s, float x, float y) {
  const float dx = s.bx - s.ax, dy = s.by - s.ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0 ? Clamp01(((x - s.ax) * dx + (y - s.ay) * dy) / len2) : 0;
  return std::hypot(x - (s.ax + t * dx), y - (s.ay + t * dy)) - s.w / 2;
}

std::vector<Seg> Velmora(float ox, float oy, float sx, float sy) {
  constexpr float B = 36, X = 19, C = 8;
  Pen p(sx, sy, ox, oy);
  float x = 0;
  // V with small serifs
  p.Origin(x);
  p.Line({{0, C}, {10, B}, {20, C}});
  p.Line({{-3, C}, {3.5f, C}});
  p.Line({{16.5f, C}, {23, C}});
  x += 24;
  // e
  p.Origin(x);
  p.Line({{0.8f, 27.5f}, {15.8f, 27.5f}});
  p.Arc(8.3f, 27.5f, 7.5f, 8.5f, 0, 318);
  x += 19;
  // l
  p.Origin(x);
  p.Line({{0, 8}, {3, 6.5f}, {3, 32.5f}});
  p.Arc(7, 32.5f, 4, 3.5f, 180, 285);
  x += 11;
  // m
  p.Origin(x);
  p.Line({{1.5f, X}, {1.5f, B}});
  p.Arc(6.75f, 24, 5.25f, 4.8f, 175, 0);
  p.Line({{12, 24}, {12, B}});
  p.Arc(17.25f, 24, 5.25f, 4.8f, 175, 0);
  p.Line({{22.5f, 24}, {22.5f, 33}});
  p.Arc(25.5f, 33, 3, 3, 180, 270);
  x += 29;
  // o
  p.Origin(x);
  p.Arc(8.3f, 27.5f, 7.5f, 8.5f, 0, 360);
  x += 20;
  // r
  p.Origin(x);
  p.Line({{1.5f, X}, {1.5f, B}});
  p.Arc(7.5f, 25, 6, 5.5f, 175, 55);
  x += 14;
  // a: bowl, stem and the hook over it
  p.Origin(x);
  p.Arc(7, 30, 6, 6, 0, 360);
  p.Line({{13, 23}, {13, 33}});
  p.Arc(16, 33, 3, 3, 180, 270);
  p.Arc(7.5f, 23.5f, 5.5f, 4.5f, 150, 5);
  return p.Segs();
}

}  // namespace

Bitmap ClickCursor() { return FromArt(kClickArt); }
Bitmap SkipCursor() { return FromArt(kSkipArt); }

static Bitmap PaintLogo() {
  Paint p(LogoWidth, LogoHeight, {0, 0, 0});
  // Lantern light spilling over the dark, strongest around the lantern.
  Glow(p, 22, 27, 34, kAmber, 0.38f);
  Glow(p, 150, 25, 150, kSlate, 0.45f);
  Lantern(p, 22, 2.5f, 1.38f);

  // The name: amber ink from pale at the top to ember at the foot, a dark
  // edge and a faint glow around the letters.
  const std::vector<Seg> segs = Velmora(56, 0.5f, 1.62f, 1.02f);
  float minX = 1e9f, maxX = -1e9f;
  for (const Seg& s : segs) {
    minX = std::min({minX, s.ax, s.bx});
    maxX = std::max({maxX, s.ax, s.bx});
  }
  // Each column looks only at the strokes that come within reach of it.
  constexpr float kReach = 7;
  std::vector<std::vector<const Seg*>> near(LogoWidth);
  for (const Seg& s : segs) {
    const int x0 = std::max(0, int(std::floor(std::min(s.ax, s.bx) - s.w / 2 - kReach)));
    const int x1 = std::min(LogoWidth - 1, int(std::ceil(std::max(s.ax, s.bx) + s.w / 2 + kReach)));
    for (int x = x0; x <= x1; ++x) near[size_t(x)].push_back(&s);
  }
  for (int y = 0; y < LogoHeight; ++y)
    for (int x = std::max(0, int(minX) - 8); x <= std::min(LogoWidth - 1, int(maxX) + 8); ++x) {
      if (near[size_t(x)].empty()) continue;
      // 2x2 samples of the distance to the nearest stroke edge.
      float cover = 0, edge = 0, dmin = 1e9f;
      for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
          const float fx = x + 0.25f + 0.5f * sx, fy = y + 0.25f + 0.5f * sy;
          float d = 1e9f;
          for (const Seg* s : near[size_t(x)]) d = std::min(d, SegDist(*s, fx, fy));
          dmin = std::min(dmin, d);
          cover += Clamp01(0.5f - d * 2) / 4;
          edge += Clamp01(0.5f - (d - 1.1f) * 2) / 4;
        }
      if (dmin < 6) p.Add(x, y, kAmber, 0.22f * (1 - dmin / 6) * (1 - dmin / 6));
      p.Blend(x, y, kInk, edge);
      const float t = Clamp01((y - 6.0f) / 32.0f);
      const Rgb ink = t < 0.45f ? Mix(kPale, kAmber, t / 0.45f) : Mix(kAmber, kEmber, (t - 0.45f) / 0.55f);
      p.Blend(x, y, ink, cover);
    }

  // A thin flourish under the name, tapering to both ends, with a diamond.
  const float l = 52, r = 292, yLine = 44.5f, mid = (l + r) / 2;
  p.Fill(
      l, yLine - 2, r, yLine + 2,
      [&](float x, float y) {
        const float t = 1 - std::fabs(x - mid) / ((r - l) / 2);
        return t > 0 && std::fabs(y - yLine) <= 0.15f + 0.75f * t;
      },
      [&](float x, float) { return Mix(kEmber, kAmber, 1 - std::fabs(x - mid) / ((r - l) / 2)); });
  p.Fill(
      mid - 4, yLine - 4, mid + 4, yLine + 4,
      [&](float x, float y) { return std::fabs(x - mid) + std::fabs(y - yLine) <= 3.2f; },
      [&](float, float) { return kPale; });
  return p.ToBitmap();
}

Bitmap Logo() {
  // Painted once; each call hands out a copy.
  static const Bitmap logo = PaintLogo();
  return logo;
}

Bitmap Icon() {
  // The lantern on a rounded night-blue tile; the corners are transparent.
  Paint p(32, 32, kNight);
  p.Fill(
      0, 0, 32, 32,
      [](float x, float y) {
        const float qx = std::max(std::fabs(x - 16) - 11, 0.0f);
        const float qy = std::max(std::fabs(y - 16) - 11, 0.0f);
        return std::hypot(qx, qy) <= 4.5f;
      },
      [](float, float y) { return Mix(kSlate, kNight, y / 32); });
  Glow(p, 16, 17, 15, kAmber, 0.5f);
  Lantern(p, 16, 1.8f, 0.88f);
  Bitmap b = p.ToBitmap();
  // Edge pixels blended with the key colour would fringe green: make every
  // pixel outside the tile exactly transparent and the rest opaque.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const float qx = std::max(std::fabs(x + 0.5f - 16) - 11, 0.0f);
      const float qy = std::max(std::fabs(y + 0.5f - 16) - 11, 0.0f);
      if (std::hypot(qx, qy) > 4.5f) b.SetPixel(x, y, plat::clLime);
    }
  return b;
}

}  // namespace res
