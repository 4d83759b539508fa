// Drawing tools of the picture builder: colour arithmetic, a seeded random
// source, value noise, and a supersampling painter for smooth shapes that
// can also resolve with hard edges for keyed pictures.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Palette.h"
#include "platform/Bitmap.h"

namespace art {

using plat::Bitmap;

constexpr TColor kKey = 0x00FF00;  // transparent colour of keyed pictures

inline int R(TColor c) { return int((c >> 16) & 255); }
inline int G(TColor c) { return int((c >> 8) & 255); }
inline int B(TColor c) { return int(c & 255); }
inline TColor Rgb(int r, int g, int b) {
  auto cl = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
  return TColor(cl(r) << 16 | cl(g) << 8 | cl(b));
}
// a..b by t in 0..1
TColor Mix(TColor a, TColor b, double t);
// Brightness factor: <1 darker, >1 lighter (towards white).
TColor Shade(TColor c, double f);
// A colour that a keyed picture may hold: never the key, never "almost green".
bool NearKey(TColor c);
TColor SafeForKey(TColor c);

// Deterministic random numbers (fixed seeds, no clock).
class Rng {
 public:
  explicit Rng(uint32_t seed) : s_(seed * 2654435761u + 0x9E3779B9u) { Next(); }
  uint32_t Next() {
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return s_;
  }
  int Int(int n) { return n <= 0 ? 0 : int(Next() % uint32_t(n)); }
  double Real() { return (Next() >> 8) * (1.0 / 16777216.0); }
  double Range(double a, double b) { return a + (b - a) * Real(); }

 private:
  uint32_t s_;
};

uint32_t Hash(int x, int y, uint32_t seed);
// Smooth value noise in 0..1; fbm sums octaves.
double Noise(double x, double y, uint32_t seed);
double Fbm(double x, double y, uint32_t seed, int octaves = 4);

struct Pt {
  double x, y;
};

// Fill of a shape: a solid colour, or a linear gradient from c0 at (x0,y0)
// to c1 at (x1,y1).
struct Paint {
  TColor c0 = 0, c1 = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool gradient = false;
  Paint() = default;
  Paint(TColor c) : c0(c), c1(c) {}  // NOLINT: a colour is a paint
  static Paint Linear(TColor a, TColor b, double ax, double ay, double bx, double by) {
    Paint p;
    p.c0 = a;
    p.c1 = b;
    p.x0 = ax;
    p.y0 = ay;
    p.x1 = bx;
    p.y1 = by;
    p.gradient = true;
    return p;
  }
  // Light from the top left over the box: light tone there, dark tone at the bottom right.
  static Paint Lit(TColor light, TColor dark, double l, double t, double r, double b) {
    return Linear(light, dark, l, t, r, b);
  }
  TColor At(double x, double y) const;
};

// Shapes are given in picture pixels; the painter keeps `ss` x `ss`
// samples per pixel, each either empty or holding a colour.
class Painter {
 public:
  Painter(int w, int h, int ss);
  int W() const { return w_; }
  int H() const { return h_; }

  // When clip is on, shapes paint only samples that already hold a colour.
  bool clip = false;
  // Global transform applied to every coordinate: p * scale + offset.
  double scale = 1, ox = 0, oy = 0;

  void Rect(double l, double t, double r, double b, const Paint& p);
  void Ellipse(double cx, double cy, double rx, double ry, const Paint& p);
  void Poly(const std::vector<Pt>& pts, const Paint& p);
  void Line(double x0, double y0, double x1, double y1, double width, const Paint& p);
  void Polyline(const std::vector<Pt>& pts, double width, const Paint& p);
  // Ring section from angle a0 to a1 (radians, clockwise from +x in screen space).
  void Arc(double cx, double cy, double r, double width, double a0, double a1, const Paint& p);
  void Clear();

  // Draws the painting over dst at (x, y), blending partly covered pixels.
  void ResolveOver(Bitmap& dst, int x, int y) const;
  // Draws the painting over dst with hard edges: a pixel at least half
  // covered takes the mean colour of its covered samples, others stay.
  void ResolveHard(Bitmap& dst, int x, int y) const;

 private:
  void Span(int y, double xa, double xb, const Paint& p);
  void Put(int sx, int sy, const Paint& p);
  int w_, h_, ss_;
  std::vector<uint32_t> px_;  // bit 24 set = covered
};

// Shorthands on bitmaps.
void Fill(Bitmap& b, TColor c);
void FillBox(Bitmap& b, int l, int t, int r, int b2, TColor c);  // [l,r) x [t,b2)
void Frame(Bitmap& b, int l, int t, int r, int b2, TColor c, int width = 1);
void VGradient(Bitmap& b, int l, int t, int r, int b2, TColor top, TColor bottom);
// Every key pixel that touches a non-key pixel (4-neighbourhood) inside the
// box becomes `c`: the dark outline of sprites and keyed figures.
void OutlineKeyed(Bitmap& b, int l, int t, int r, int b2, TColor c);
// Copies src onto dst at (x, y) leaving dst where src holds the key.
void BlitKeyed(Bitmap& dst, int x, int y, const Bitmap& src, int sx = 0, int sy = 0, int w = -1, int h = -1);
// Multiplies every pixel of the box towards a tint (amount 0..1).
void Tint(Bitmap& b, int l, int t, int r, int b2, TColor c, double amount);

// Text in the game's font. Text is UTF-8 here; the drawing is the game's
// own renderer, so pictures and the running game share one face.
void Text(Bitmap& b, int x, int y, const std::string& utf8, int size, TColor c);
int TextW(const std::string& utf8, int size);
int TextH(const std::string& utf8, int size);
// Text with a one-pixel shadow/outline of `edge` around it.
void TextEdged(Bitmap& b, int x, int y, const std::string& utf8, int size, TColor c, TColor edge);
// Centres the text in the box [l,r) x [t,b2).
void TextCentred(Bitmap& b, int l, int t, int r, int b2, const std::string& utf8, int size, TColor c,
                 TColor edge = 0xFFFFFFFF);
// Largest size <= maxSize (>= 8) at which the text fits in width.
int FitSize(const std::string& utf8, int width, int maxSize);

}  // namespace art
