/*
 * Supplies the colour arithmetic, noise, shape painting, bitmap and text helpers that the pictures
 * are built from. Painter shapes reduce to horizontal runs: Poly and Ellipse find where a sample
 * row is inside, Span cuts the run to the buffer, and Put writes the samples. Nothing reaches a
 * bitmap until ResolveOver or ResolveHard averages the samples of each pixel. A later shape
 * replaces the samples of an earlier one, so the order of calls is the stacking order. The public
 * fields clip, scale, ox and oy are read while a shape is drawn and must be set before the call.
 */
#include "Art.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "platform/Platform.h"

namespace art {

// Accepts either a seven-character "#rrggbb" string or a lower-case name from the table; the
// lookup is case-sensitive. A "#" string of any other length falls through to the table and ends
// in the exception for unknown colours.
TColor PaletteColour(const std::string& s) {
  if (s.size() == 7 && s[0] == '#') return TColor(std::stoul(s.substr(1), nullptr, 16));
  static const std::map<std::string, TColor> names = {
      {"night", pal::Night},
      {"slate", pal::Slate},
      {"haze", pal::Haze},
      {"amber", pal::Amber},
      {"gold", pal::Gold},
      {"ember", pal::Ember},
      {"parchment", pal::Parchment},
      {"ink", pal::Ink},
      {"river", pal::River},
      {"reed", pal::Reed},
      {"stone", pal::Stone},
      {"blood", pal::Blood},
      {"skin", pal::Skin},
      {"skintan", pal::SkinTan},
      {"nightdeep", pal::NightDeep},
      {"slatelight", pal::SlateLight},
      {"hazelight", pal::HazeLight},
      {"mist", pal::Mist},
      {"amberdark", pal::AmberDark},
      {"emberdark", pal::EmberDark},
      {"parchmentdark", pal::ParchmentDark},
      {"inklight", pal::InkLight},
      {"riverdark", pal::RiverDark},
      {"riverdeep", pal::RiverDeep},
      {"reedlight", pal::ReedLight},
      {"stonelight", pal::StoneLight},
      {"stonedark", pal::StoneDark},
      {"earth", pal::Earth},
      {"earthdark", pal::EarthDark},
      {"earthlight", pal::EarthLight},
      {"water", pal::Water},
      {"waterlight", pal::WaterLight},
      {"waterdeep", pal::WaterDeep},
      {"waterabyss", pal::WaterAbyss},
      {"blooddark", pal::BloodDark},
      {"skinshade", pal::SkinShade},
      {"skintanshade", pal::SkinTanShade},
      {"white", pal::White},
      {"fire", pal::Fire},
      {"firelight", pal::FireLight},
      {"sickly", pal::Sickly},
      {"violet", pal::Violet},
      {"violetdark", pal::VioletDark},
  };
  auto it = names.find(s);
  if (it == names.end()) throw std::runtime_error("unknown palette colour \"" + s + "\"");
  return it->second;
}

// Clamping t lets callers pass values outside 0..1 and still get an end colour; Paint::At depends
// on that. Channels round to nearest, so black to white at 0.5 gives 127.5 and becomes 128.
TColor Mix(TColor a, TColor b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return Rgb(int(std::lround(R(a) + (R(b) - R(a)) * t)), int(std::lround(G(a) + (G(b) - G(a)) * t)),
             int(std::lround(B(a) + (B(b) - B(a)) * t)));
}

TColor Shade(TColor c, double f) {
  if (f <= 1) return Rgb(int(R(c) * f), int(G(c) * f), int(B(c) * f));
  return Mix(c, 0xFFFFFF, f - 1);
}

bool NearKey(TColor c) { return c != kKey && G(c) >= 200 && R(c) <= 90 && B(c) <= 90; }

// The three limits lie outside the NearKey ranges, so a changed colour can't be caught by NearKey
// again. The key itself, (0,255,0), becomes (110,190,100).
TColor SafeForKey(TColor c) {
  if (c != kKey && !NearKey(c)) return c;
  return Rgb(std::max(R(c), 110), std::min(G(c), 190), std::max(B(c), 100));
}

// All arithmetic is unsigned and wraps, so negative coordinates are valid and the same inputs give
// the same value on every run.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// floor, unlike a plain int cast, rounds down for negative coordinates too, which keeps fx and fy
// in 0..1 there. The 3-2f weighting has zero slope at the lattice points, so neighbouring cells
// meet without a visible crease.
double Noise(double x, double y, uint32_t seed) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const double fx = x - xi, fy = y - yi;
  auto v = [&](int a, int b) { return (Hash(a, b, seed) & 0xFFFF) / 65535.0; };
  const double u = fx * fx * (3 - 2 * fx), w = fy * fy * (3 - 2 * fy);
  const double a = v(xi, yi) + (v(xi + 1, yi) - v(xi, yi)) * u;
  const double b = v(xi, yi + 1) + (v(xi + 1, yi + 1) - v(xi, yi + 1)) * u;
  return a + (b - a) * w;
}

// Each octave has half the weight of the one before, about twice the frequency and its own seed.
// Dividing by the summed weights keeps the result in 0..1 for any octave count, which must be at
// least 1 because norm is the divisor.
double Fbm(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(x, y, seed + uint32_t(i) * 101u) * amp;
    norm += amp;
    x *= 2.03;
    y *= 2.03;
    amp *= 0.5;
  }
  return sum / norm;
}

// Projects the point onto the axis from (x0,y0) to (x1,y1) and uses the position along it as the
// mix factor. With an axis from (0,0) to (10,0), the point (5,7) gives 50/100, the halfway colour.
// Points beyond either end take the end colour through the clamp in Mix, and an axis of no length
// gives c0.
TColor Paint::At(double x, double y) const {
  if (!gradient) return c0;
  const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  if (len2 <= 0) return c0;
  return Mix(c0, c1, ((x - x0) * dx + (y - y0) * dy) / len2);
}

// The buffer holds w*ss by h*ss samples row by row, all starting at 0, which means empty.
Painter::Painter(int w, int h, int ss) : w_(w), h_(h), ss_(ss), px_(size_t(w * ss) * size_t(h * ss), 0) {}

void Painter::Clear() { std::fill(px_.begin(), px_.end(), 0u); }

// Does no bounds check of its own, so Span must have cut sx and sy to the buffer first.
void Painter::Put(int sx, int sy, const Paint& p) {
  uint32_t& s = px_[size_t(sy) * size_t(w_ * ss_) + size_t(sx)];
  if (clip && !(s & 0x1000000u)) return;
  // Gradients are given in untransformed coordinates.
  const double px = ((sx + 0.5) / ss_ - ox) / scale, py = ((sy + 0.5) / ss_ - oy) / scale;
  // The covered flag sits above the 24 colour bits, which keeps a black sample distinct from an
  // empty one.
  s = p.At(px, py) | 0x1000000u;
}

// The half-open range lets two shapes that share an edge meet without a gap or a doubled sample.
// For xa 1.2 and xb 3.5 the bounds are ceil(0.7)=1 and ceil(3.0)=3, so samples 1 and 2 are
// painted.
void Painter::Span(int sy, double xa, double xb, const Paint& p) {
  if (sy < 0 || sy >= h_ * ss_) return;
  // Samples whose centre lies in [xa, xb) (sample units).
  int a = int(std::ceil(xa - 0.5)), b = int(std::ceil(xb - 0.5));
  a = std::max(a, 0);
  b = std::min(b, w_ * ss_);
  for (int x = a; x < b; ++x) Put(x, sy, p);
}

void Painter::Rect(double l, double t, double r, double b, const Paint& p) {
  Poly({{l, t}, {r, t}, {r, b}, {l, b}}, p);
}

// For each sample row the half width follows from the ellipse equation at the row's centre. A
// radius of zero or less draws nothing, so effects may shrink a shape away.
void Painter::Ellipse(double cx, double cy, double rx, double ry, const Paint& p) {
  const double k = scale * ss_;
  const double scx = (cx * scale + ox) * ss_, scy = (cy * scale + oy) * ss_, srx = rx * k, sry = ry * k;
  if (srx <= 0 || sry <= 0) return;
  const int y0 = std::max(0, int(std::floor(scy - sry))), y1 = std::min(h_ * ss_ - 1, int(std::ceil(scy + sry)));
  for (int y = y0; y <= y1; ++y) {
    const double dy = (y + 0.5 - scy) / sry;
    if (dy * dy >= 1) continue;
    const double hw = srx * std::sqrt(1 - dy * dy);
    Span(y, scx - hw, scx + hw, p);
  }
}

// Scanline fill with the even-odd rule: where an outline overlaps itself, the doubly enclosed part
// stays unpainted. The outline closes itself from the last point to the first.
void Painter::Poly(const std::vector<Pt>& in, const Paint& p) {
  if (in.size() < 3) return;
  std::vector<Pt> pts(in.size());
  double minY = 1e18, maxY = -1e18;
  for (size_t i = 0; i < in.size(); ++i) {
    pts[i] = {(in[i].x * scale + ox) * ss_, (in[i].y * scale + oy) * ss_};
    minY = std::min(minY, pts[i].y);
    maxY = std::max(maxY, pts[i].y);
  }
  const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(h_ * ss_ - 1, int(std::ceil(maxY)));
  std::vector<double> xs;
  for (int y = y0; y <= y1; ++y) {
    const double sy = y + 0.5;
    xs.clear();
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const Pt &a = pts[i], &b = pts[j];
      // Testing one end with <= on both sides counts a vertex shared by two edges once, which
      // keeps the crossings paired. Horizontal edges never pass the test, so the division can't be
      // by zero.
      if ((a.y <= sy) != (b.y <= sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) Span(y, xs[i], xs[i + 1], p);
  }
}

// A rectangle along the line, offset by half the width to each side, plus a disc at both ends. The
// discs round the ends and fill the corners between Polyline segments; a line of no length leaves
// just a dot.
void Painter::Line(double x0, double y0, double x1, double y1, double width, const Paint& p) {
  const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  const double hw = width / 2;
  if (len > 0) {
    const double nx = -dy / len * hw, ny = dx / len * hw;
    Poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, p);
  }
  Ellipse(x0, y0, hw, hw, p);
  Ellipse(x1, y1, hw, hw, p);
}

void Painter::Polyline(const std::vector<Pt>& pts, double width, const Paint& p) {
  for (size_t i = 1; i < pts.size(); ++i) Line(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y, width, p);
}

// Walks the outer edge forwards and the inner edge backwards, so both form one closed outline for
// Poly. Steps are about 3 pixels long, with at least 8: a sweep of 1.6 at radius 82 gives
// int(131.2/3) = 43 steps.
void Painter::Arc(double cx, double cy, double r, double width, double a0, double a1, const Paint& p) {
  std::vector<Pt> pts;
  const int n = std::max(8, int(std::fabs(a1 - a0) * r / 3));
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    pts.push_back({cx + std::cos(a) * (r + width / 2), cy + std::sin(a) * (r + width / 2)});
  }
  for (int i = n; i >= 0; --i) {
    const double a = a0 + (a1 - a0) * i / n;
    pts.push_back({cx + std::cos(a) * (r - width / 2), cy + std::sin(a) * (r - width / 2)});
  }
  Poly(pts, p);
}

namespace {
// Averages just the covered samples of each pixel and hands put their number n, leaving the
// treatment of partial coverage to the caller. Pixels without a covered sample are not reported.
// Adding n/2 before dividing rounds the mean to nearest.
template <class F>
void Resolve(const std::vector<uint32_t>& px, int w, int h, int ss, F put) {
  const int sw = w * ss;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int n = 0, r = 0, g = 0, b = 0;
      for (int j = 0; j < ss; ++j) {
        const uint32_t* row = px.data() + size_t(y * ss + j) * size_t(sw) + size_t(x * ss);
        for (int i = 0; i < ss; ++i)
          if (row[i] & 0x1000000u) {
            ++n;
            r += R(row[i]);
            g += G(row[i]);
            b += B(row[i]);
          }
      }
      if (n) put(x, y, n, Rgb((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n));
    }
}
}  // namespace

// Coverage serves as opacity: with ss 2, three covered samples of four mix the painting in at
// 0.75.
void Painter::ResolveOver(Bitmap& dst, int x0, int y0) const {
  const int full = ss_ * ss_;
  Resolve(px_, w_, h_, ss_, [&](int x, int y, int n, TColor c) {
    const int dx = x + x0, dy = y + y0;
    if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) return;
    dst.Row(dy)[dx] = n == full ? c : Mix(dst.Row(dy)[dx], c, double(n) / full);
  });
}

// Comparing 2*n with full avoids losing the half when ss is odd: with ss 3, four of nine samples
// fail and five pass. SafeForKey stops a painted pixel from turning transparent.
void Painter::ResolveHard(Bitmap& dst, int x0, int y0) const {
  const int full = ss_ * ss_;
  Resolve(px_, w_, h_, ss_, [&](int x, int y, int n, TColor c) {
    const int dx = x + x0, dy = y + y0;
    if (2 * n < full || dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) return;
    dst.Row(dy)[dx] = SafeForKey(c);
  });
}

void Fill(Bitmap& b, TColor c) { FillBox(b, 0, 0, b.Width(), b.Height(), c); }

void FillBox(Bitmap& b, int l, int t, int r, int b2, TColor c) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, b.Width());
  b2 = std::min(b2, b.Height());
  for (int y = t; y < b2; ++y)
    for (int x = l; x < r; ++x) b.Row(y)[x] = c;
}

void Frame(Bitmap& b, int l, int t, int r, int b2, TColor c, int width) {
  for (int i = 0; i < width; ++i) {
    FillBox(b, l + i, t + i, r - i, t + i + 1, c);
    FillBox(b, l + i, b2 - i - 1, r - i, b2 - i, c);
    FillBox(b, l + i, t + i, l + i + 1, b2 - i, c);
    FillBox(b, r - i - 1, t + i, r - i, b2 - i, c);
  }
}

// Dividing by the row count less one makes the last row exactly bottom; a single row takes top.
// The factor comes from the unclipped box, so a box partly outside the bitmap keeps its slope.
void VGradient(Bitmap& b, int l, int t, int r, int b2, TColor top, TColor bottom) {
  for (int y = t; y < b2; ++y)
    FillBox(b, l, y, r, y + 1, Mix(top, bottom, b2 - t > 1 ? double(y - t) / (b2 - t - 1) : 0));
}

// Marks first and paints in a second pass. Painting at once would make each new outline pixel
// count as solid for the next one, and the outline would spread. Neighbours outside the box count
// as not solid.
void OutlineKeyed(Bitmap& b, int l, int t, int r, int b2, TColor c) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, b.Width());
  b2 = std::min(b2, b.Height());
  std::vector<uint8_t> mark(size_t(r - l) * size_t(b2 - t), 0);
  auto solid = [&](int x, int y) { return x >= l && y >= t && x < r && y < b2 && b.Row(y)[x] != kKey; };
  for (int y = t; y < b2; ++y)
    for (int x = l; x < r; ++x)
      if (b.Row(y)[x] == kKey && (solid(x - 1, y) || solid(x + 1, y) || solid(x, y - 1) || solid(x, y + 1)))
        mark[size_t(y - t) * size_t(r - l) + size_t(x - l)] = 1;
  for (int y = t; y < b2; ++y)
    for (int x = l; x < r; ++x)
      if (mark[size_t(y - t) * size_t(r - l) + size_t(x - l)]) b.Row(y)[x] = c;
}

// A negative w or h means the rest of src from sx or sy. Pixels that would land outside dst are
// skipped one by one, so x and y may be negative.
void BlitKeyed(Bitmap& dst, int x, int y, const Bitmap& src, int sx, int sy, int w, int h) {
  if (w < 0) w = src.Width() - sx;
  if (h < 0) h = src.Height() - sy;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const int dx = x + i, dy = y + j;
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      const TColor c = src.Pixel(sx + i, sy + j);
      if (c != kKey) dst.Row(dy)[dx] = c;
    }
}

// Mixes each pixel towards c rather than multiplying. Key pixels are mixed too and can then stop
// matching kKey.
void Tint(Bitmap& b, int l, int t, int r, int b2, TColor c, double amount) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, b.Width());
  b2 = std::min(b2, b.Height());
  for (int y = t; y < b2; ++y)
    for (int x = l; x < r; ++x) b.Row(y)[x] = Mix(b.Row(y)[x], c, amount);
}

// The font size, font colour and brush stay set on the bitmap's canvas afterwards.
void Text(Bitmap& b, int x, int y, const std::string& utf8, int size, TColor c) {
  b.Canvas.FontSize = size;
  b.Canvas.FontColor = c;
  b.Canvas.Brush = plat::BrushStyle::Clear;
  b.TextOut(x, y, plat::ToSjis(utf8));
}

// Measures on a scratch bitmap with the same size and conversion as Text, so no target is needed
// for layout.
int TextW(const std::string& utf8, int size) {
  Bitmap m;
  m.Canvas.FontSize = size;
  return m.TextWidth(plat::ToSjis(utf8));
}

int TextH(const std::string& utf8, int size) {
  Bitmap m;
  m.Canvas.FontSize = size;
  return m.TextHeight(plat::ToSjis(utf8));
}

// Eight shifted copies in the edge colour come first; the face must be drawn last or they would
// cover it.
void TextEdged(Bitmap& b, int x, int y, const std::string& utf8, int size, TColor c, TColor edge) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) Text(b, x + dx, y + dy, utf8, size, edge);
  Text(b, x, y, utf8, size, c);
}

// An edge of 0xFFFFFFFF means no edge; it can't clash with a 24-bit colour. Text larger than the
// box gives a negative offset and overhangs on both sides.
void TextCentred(Bitmap& b, int l, int t, int r, int b2, const std::string& utf8, int size, TColor c, TColor edge) {
  const int x = l + (r - l - TextW(utf8, size)) / 2, y = t + (b2 - t - TextH(utf8, size)) / 2;
  if (edge != 0xFFFFFFFF)
    TextEdged(b, x, y, utf8, size, c, edge);
  else
    Text(b, x, y, utf8, size, c);
}

// Stops at 8 even if the text is still too wide, and returns a maxSize of 8 or less unchanged.
int FitSize(const std::string& utf8, int width, int maxSize) {
  int s = maxSize;
  while (s > 8 && TextW(utf8, s) > width) --s;
  return s;
}

}  // namespace art
