// Battle-scene effect strips lc/baNN.lc: `frames` cells of 240x240 one
// under the other, keyed, one animation per skill (content/art/effects.txt).
// Effects are drawn with hard edges; they fade by thinning out in an
// ordered dither, so no pixel ever blends into the key colour.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "Pictures.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// All that a style gets for one frame. Styles keep nothing between frames: each works out its
// whole picture from t and the seed, so frames can be drawn in any order.
struct Fx {
  Painter& p;
  double t;  // 0 at the first frame, 1 at the last
  TColor c1, c2;
  int frame, frames;
  // The same for all frames of an effect, so a generator restarted from it repeats its picks and
  // shapes move instead of jumping about.
  uint32_t seed;
};

// Progress through the time window a..b: 0 before it, 1 after it. Seg(0.5, 0.4, 0.8) is 0.25. The
// two ends must differ, as their distance is the divisor.
double Seg(double t, double a, double b) { return std::clamp((t - a) / (b - a), 0.0, 1.0); }

// Builds 2*n corners, with even ones at radius r and odd ones at r*inner. For n 4, r 20 and inner
// 0.25, four tips at 20 alternate with notches at 5.
void Star(Painter& p, double cx, double cy, double r, double inner, int n, double rot, const Paint& c) {
  std::vector<Pt> pts;
  for (int i = 0; i < 2 * n; ++i) {
    const double a = rot + kPi * i / n, rr = i % 2 ? r * inner : r;
    pts.push_back({cx + std::cos(a) * rr, cy + std::sin(a) * rr});
  }
  p.Poly(pts, c);
}

// Shows a two-colour star from start for 0.35 of the animation, or up to the end if that comes
// sooner, then nothing. The radius grows from 0.4 to 1.2 times size, so from 24 towards 72 for the
// default of 60. start must lie below 1 to leave a window.
void Impact(Fx& f, double start, double cx = 120, double cy = 120, double size = 60) {
  const double u = Seg(f.t, start, std::min(1.0, start + 0.35));
  if (f.t < start || u >= 1) return;
  const double r = size * (0.4 + 0.8 * u);
  Star(f.p, cx, cy, r, 0.35, 8, u * 0.8, f.c1);
  Star(f.p, cx, cy, r * 0.6, 0.4, 8, u * 0.8 + 0.2, f.c2);
}

// The generator restarts on every call, so spark i has the same angle and speed in each frame and
// only u carries it outwards. The 30*u*u term bends the paths down like gravity, while the tails
// shorten from 16 to 6. The offset of 5 gives a different sequence from the styles that use the
// bare seed.
void Sparks(Fx& f, double start, int n, double cx = 120, double cy = 120, double reach = 100) {
  if (f.t < start) return;
  Rng r(f.seed + 5);
  const double u = Seg(f.t, start, 1.0);
  for (int i = 0; i < n; ++i) {
    const double a = r.Range(0, 2 * kPi), sp = r.Range(0.5, 1.0) * reach;
    const double d = sp * u, len = 6 + 10 * (1 - u);
    const double x = cx + std::cos(a) * d, y = cy + std::sin(a) * d + 30 * u * u;
    f.p.Line(x, y, x - std::cos(a) * len, y - std::sin(a) * len, 3, i % 2 ? f.c1 : f.c2);
  }
}

// (x, y) is the base of the head: the tip lies 18 further along ang, and the shaft runs back by
// len. The wide dark line goes first so that one pixel of it shows on either side of the shaft.
void Arrow(Painter& p, double x, double y, double ang, double len, TColor shaft, TColor head) {
  const double dx = std::cos(ang), dy = std::sin(ang);
  p.Line(x - dx * len, y - dy * len, x, y, 5, pal::Night);
  p.Line(x - dx * len, y - dy * len, x, y, 3, shaft);
  p.Poly({{x + dx * 18, y + dy * 18}, {x - dy * 9, y + dx * 9}, {x + dy * 9, y - dx * 9}}, head);
  // Three pairs of feathers start 6 apart from the tail end; each runs 12 towards the head and 8
  // sideways.
  for (int k = 0; k < 3; ++k) {
    const double o = len - k * 6;
    p.Line(x - dx * o, y - dy * o, x - dx * (o - 12) - dy * 8, y - dy * (o - 12) + dx * 8, 3, head);
    p.Line(x - dx * o, y - dy * o, x - dx * (o - 12) + dy * 8, y - dy * (o - 12) - dx * 8, 3, head);
  }
}

using Style = std::function<void(Fx&)>;

// The leading angle a1 turns from -2.8 to 0.2 by t 0.5, drawing a trail of at most 1.6 radians.
// The max with a0 keeps the trail from reaching back before the start of the stroke. From 0.5 to
// 0.75 the outer arc thins from 21 to 3, then both arcs vanish.
void SlashStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.5);
  const double a0 = -2.8, a1 = a0 + 3.0 * u;
  if (f.t < 0.75) {
    f.p.Arc(130, 130, 82, 18 * (1 - Seg(f.t, 0.5, 0.75)) + 3, std::max(a0, a1 - 1.6), a1, f.c1);
    f.p.Arc(130, 130, 82, 6, std::max(a0, a1 - 1.2), a1, f.c2);
  }
  Impact(f, 0.4, 110, 130, 40);
  Sparks(f, 0.45, 10);
}

// Two mirrored diagonals, the second starting 0.35 later. Each grows for 0.3, then thins from 16
// to 2 and is gone 0.55 after its start, so the second lasts from 0.35 to 0.9.
void CrossStyle(Fx& f) {
  for (int k = 0; k < 2; ++k) {
    const double st = k * 0.35, u = Seg(f.t, st, st + 0.3);
    if (f.t < st || f.t > st + 0.55) continue;
    const double s = k ? -1 : 1;
    const double x0 = 120 - 90 * s, y0 = 30, x1 = 120 + 90 * s, y1 = 210;
    const double w = 14 * (1 - Seg(f.t, st + 0.3, st + 0.55)) + 2;
    f.p.Line(x0, y0, x0 + (x1 - x0) * u, y0 + (y1 - y0) * u, w, f.c1);
    f.p.Line(x0, y0, x0 + (x1 - x0) * u, y0 + (y1 - y0) * u, w * 0.4, f.c2);
  }
  Impact(f, 0.6, 120, 120, 55);
  Sparks(f, 0.6, 14);
}

// The arc is centred left of x, so its middle line leads at x + 20. It reaches 140 at t 0.5, just
// when the impact begins.
void WaveStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.5), x = -20 + 140 * u;
  if (f.t < 0.55) {
    f.p.Arc(x - 40, 120, 60, 14, -0.9, 0.9, f.c1);
    f.p.Arc(x - 44, 120, 60, 5, -0.7, 0.7, f.c2);
  }
  Impact(f, 0.5, 120, 120, 60);
  Sparks(f, 0.5, 12);
}

// The right end of the bar runs from -10 to 250, past the cell edge, and the pointed head is drawn
// only while it is moving. The bar then thins from 28 to 2 between 0.6 and 1.0.
void PierceStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.45), w = 26 * (1 - Seg(f.t, 0.6, 1.0)) + 2;
  f.p.Rect(-10, 120 - w / 2, -10 + 260 * u, 120 + w / 2, f.c1);
  f.p.Rect(-10, 120 - w / 5, -10 + 260 * u, 120 + w / 5, f.c2);
  if (u < 1) f.p.Poly({{-10 + 260 * u + 24, 120}, {-10 + 260 * u, 120 - w}, {-10 + 260 * u, 120 + w}}, f.c2);
  Sparks(f, 0.4, 12);
}

// tip moves from -40 to 130 by t 0.35, rests, and draws back to 10 between 0.5 and 0.8. The impact
// starts at 0.3, shortly before full reach, and is painted over the blade.
void ThrustStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.35), back = Seg(f.t, 0.5, 0.8);
  const double tip = -40 + 170 * u - 120 * back;
  if (f.t < 0.8) {
    f.p.Line(tip - 220, 126, tip - 30, 126, 12, Shade(f.c1, 0.6));
    f.p.Poly({{tip + 20, 125}, {tip - 40, 100}, {tip - 30, 125}, {tip - 40, 150}},
             Paint::Lit(f.c2, f.c1, tip - 40, 100, tip + 20, 150));
    for (int i = 0; i < 3; ++i) f.p.Line(tip - 60 - i * 30, 100 + i * 22, tip - 130 - i * 30, 100 + i * 22, 2, f.c2);
  }
  Impact(f, 0.3, 130, 124, 60);
  Sparks(f, 0.35, 12);
}

// Each streak takes y, x and length in that order from a restarted generator, so it stays the same
// streak in every frame and only 200*u shifts it right.
void ChargeStyle(Fx& f) {
  Rng r(f.seed);
  const double u = Seg(f.t, 0, 0.5);
  if (f.t < 0.6)
    for (int i = 0; i < 12; ++i) {
      const double y = r.Range(20, 220), x = r.Range(-60, 200) + 200 * u, len = r.Range(30, 90);
      f.p.Line(x, y, x - len, y, i % 3 ? 2 : 4, i % 2 ? f.c1 : f.c2);
    }
  Impact(f, 0.45, 120, 120, 70);
  Sparks(f, 0.5, 16);
}

// The rear end of the shaft moves from y 150 to 110 while the front stays at 120, so the spear
// levels out in flight. The head passes x 120 shortly before the impact at 0.45.
void SpearStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.45), x = -60 + 190 * u;
  if (f.t < 0.5) {
    f.p.Line(x - 120, 150 - 40 * u, x, 120, 5, pal::EarthDark);
    f.p.Poly({{x + 16, 116}, {x - 6, 110}, {x - 2, 130}}, f.c1);
    f.p.Line(x - 140, 160, x - 200, 170, 2, f.c2);
  }
  Impact(f, 0.45, 124, 120, 50);
  Sparks(f, 0.5, 10);
}

// One full turn beginning at the top, clockwise on screen. Unlike the slash, the trail isn't cut
// at the start angle, so it already has its full length of 2.2 radians in the first frame.
void SweepStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.7), a1 = -kPi / 2 + 2 * kPi * u;
  if (f.t < 0.85) {
    f.p.Arc(120, 120, 90, 18 * (1 - Seg(f.t, 0.7, 0.85)) + 2, a1 - 2.2, a1, f.c1);
    f.p.Arc(120, 120, 90, 6, a1 - 1.5, a1, f.c2);
  }
  Sparks(f, 0.55, 14, 120, 120, 110);
}

void SparkStyle(Fx& f) {
  Rng r(f.seed);
  for (int i = 0; i < 9; ++i) {
    const double st = r.Range(0, 0.6), u = Seg(f.t, st, st + 0.3);
    if (f.t < st || u >= 1) continue;
    // The sine makes a star swell from nothing to radius 22 halfway through its 0.3 window and
    // shrink back to nothing.
    const double x = r.Range(50, 190), y = r.Range(50, 190), rad = 22 * std::sin(kPi * u);
    Star(f.p, x, y, rad, 0.25, 4, 0, f.c1);
    Star(f.p, x, y, rad * 0.5, 0.3, 4, 0.78, f.c2);
  }
}

// Flight ends at u 1 when t is 0.4, but the ball stays until 0.42 before the blast replaces it.
// The blast grows from 30 towards 110. Its discs go from largest to smallest, since each one
// replaces the samples under it.
void FireballStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.4), x = -30 + 150 * u;
  if (f.t < 0.42) {
    f.p.Ellipse(x - 20, 120, 30, 14, Shade(f.c1, 0.8));
    f.p.Ellipse(x, 120, 22, 22, f.c1);
    f.p.Ellipse(x + 3, 118, 12, 12, f.c2);
  } else {
    const double v = Seg(f.t, 0.4, 1.0), r = 30 + 80 * v;
    f.p.Ellipse(120, 120, r, r, f.c1);
    f.p.Ellipse(120, 120, r * 0.65, r * 0.65, f.c2);
    f.p.Ellipse(120, 120, r * 0.3, r * 0.3, pal::White);
  }
}

// The half sine wave gives the beam no width at either end of the animation and 60 in the middle.
// The three bars are painted from wide to narrow so that the white core stays on top.
void BeamStyle(Fx& f) {
  const double w = 60 * std::sin(kPi * Seg(f.t, 0, 1));
  f.p.Rect(-5, 120 - w / 2, 245, 120 + w / 2, f.c1);
  f.p.Rect(-5, 120 - w / 4, 245, 120 + w / 4, f.c2);
  f.p.Rect(-5, 120 - w / 10, 245, 120 + w / 10, pal::White);
  Sparks(f, 0.3, 10);
}

// The outer ring grows from 20 to 130 by t 0.9 and so passes the cell edge, 120 from the centre,
// while it thins from 23 to 3. Twelve spokes, 30 degrees apart, turn with u.
void BurstStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.9), r = 20 + 110 * u;
  f.p.Arc(120, 120, r, 20 * (1 - u) + 3, 0, 2 * kPi, f.c1);
  f.p.Arc(120, 120, r * 0.7, 8 * (1 - u) + 2, 0, 2 * kPi, f.c2);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6 + u;
    f.p.Line(120 + std::cos(a) * r * 0.4, 120 + std::sin(a) * r * 0.4, 120 + std::cos(a) * r, 120 + std::sin(a) * r, 3,
             f.c2);
  }
}

void ArrowStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.4);
  // 0.28 is the slope of the path, 40 down for 140 across, so the arrow points the way it flies.
  // It has no end time and stays in place after the hit.
  Arrow(f.p, -20 + 140 * u, 80 + 40 * u, 0.28, 110, pal::EarthLight, f.c1);
  Impact(f, 0.4, 122, 120, 48);
  Sparks(f, 0.42, 8, 120, 120, 70);
}

// Start times rise with i, so the arrows skipped in a frame are the last ones and take no random
// numbers away from the earlier ones. That is why each arrow keeps its target from frame to frame;
// unordered starts would break this.
void VolleyStyle(Fx& f) {
  Rng r(f.seed);
  for (int i = 0; i < 9; ++i) {
    const double st = i * 0.06, u = Seg(f.t, st, st + 0.3);
    if (f.t < st) continue;
    const double tx = r.Range(40, 200), ty = r.Range(60, 200);
    // The angle 0.93 fits the path of 160 down for 120 across. Once u reaches 1 the arrow stays at
    // its target.
    Arrow(f.p, tx - 120 * (1 - u), ty - 160 * (1 - u), 0.93, 50, pal::EarthLight, i % 2 ? f.c1 : f.c2);
  }
  Impact(f, 0.6, 120, 130, 40);
}

// Each knife spins 12 radians, nearly two turns, over its 0.35 of flight. The impacts at 0.35 and
// 0.55 begin just as the first and second knife disappear.
void KnifeStyle(Fx& f) {
  for (int k = 0; k < 2; ++k) {
    const double st = k * 0.2, u = Seg(f.t, st, st + 0.35);
    if (f.t < st || u >= 1) continue;
    const double x = -20 + 140 * u, y = 90 + 50 * k, a = u * 12;
    const double dx = std::cos(a) * 18, dy = std::sin(a) * 18;
    f.p.Line(x - dx, y - dy, x + dx, y + dy, 5, f.c1);
    f.p.Line(x - dx, y - dy, x - dx * 0.3, y - dy * 0.3, 6, pal::EarthDark);
  }
  Impact(f, 0.35, 120, 110, 30);
  Impact(f, 0.55, 124, 140, 30);
}

// The crack always takes its 11 random heights before the slabs take theirs, so both hold still
// between frames while the crack widens from 3 to 9.
void QuakeStyle(Fx& f) {
  Rng r(f.seed);
  const double u = Seg(f.t, 0, 0.6);
  std::vector<Pt> crack;
  for (int i = 0; i <= 10; ++i) crack.push_back({i * 24.0, 200 + r.Range(-14, 14)});
  f.p.Polyline(crack, 3 + 6 * u, Shade(f.c1, 0.4));
  for (int i = 0; i < 8; ++i) {
    // Slabs rise and sink on a half sine wave with staggered windows: slab 0 moves from 0 to 0.8,
    // slab 7 from 0.35 to 0.94.
    const double x = r.Range(20, 220), h = r.Range(40, 140) * std::sin(kPi * Seg(f.t, i * 0.05, 0.8 + i * 0.02));
    f.p.Poly({{x - 12, 205}, {x - 4, 205 - h}, {x + 6, 205 - h * 0.9}, {x + 12, 205}},
             Paint::Lit(f.c2, f.c1, x - 12, 205 - h, x + 12, 205));
  }
  Sparks(f, 0.3, 12, 120, 200, 90);
}

void LightningStyle(Fx& f) {
  // Adding the frame number gives a new bolt in every frame, which makes it flicker. Sparks uses
  // f.seed alone, so the sparks still move smoothly.
  Rng r(f.seed + uint32_t(f.frame));
  const double u = Seg(f.t, 0.05, 0.7);
  if (f.t > 0.05 && f.t < 0.75) {
    std::vector<Pt> bolt = {{120 + r.Range(-30, 30), -10}};
    for (int i = 1; i <= 8; ++i) bolt.push_back({120 + r.Range(-26, 26), i * 16.0});
    f.p.Polyline(bolt, 12, f.c1);
    f.p.Polyline(bolt, 4, f.c2);
    // The two side branches leave the bolt at points 3 and 5 (y 48 and 80). The bolt has nine
    // points, so both indices are in range; its last point, at y 128, is level with the star and
    // the sparks.
    for (int b = 0; b < 2; ++b) {
      const Pt s = bolt[3 + size_t(b) * 2];
      f.p.Polyline({s, {s.x + r.Range(-50, 50), s.y + 30}, {s.x + r.Range(-70, 70), s.y + 55}}, 4, f.c1);
    }
    if (u > 0.3) Star(f.p, 120, 128, 50 + 30 * std::sin(f.frame * 1.7), 0.3, 10, f.frame * 0.3, f.c1);
  }
  Sparks(f, 0.6, 16, 120, 128, 110);
}

// Nine rays fan out around straight down, 0.18 radians apart, from a point above the cell. Their
// widths pulse between 0 and 8, each with its own phase.
void LanternStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.6);
  for (int i = 0; i < 9; ++i) {
    const double a = kPi / 2 + (i - 4) * 0.18, len = 260 * u;
    f.p.Line(120, -30, 120 + std::cos(a) * len, -30 + std::sin(a) * len, 4 + 4 * std::sin(f.t * 10 + i),
             i % 2 ? f.c1 : f.c2);
  }
  Rng r(f.seed);
  for (int i = 0; i < 16; ++i) {
    // The fmod wraps the climb at 260, so a mote rises from 240 to -20, leaves through the top and
    // comes back in at the bottom.
    const double x = r.Range(20, 220), y = 240 - std::fmod(r.Range(0, 240) + f.t * 300, 260);
    f.p.Rect(x - 3, y - 3, x + 3, y + 3, f.c1);
  }
  if (f.t > 0.5) {
    const double v = Seg(f.t, 0.5, 1), rr = 30 + 90 * v;
    f.p.Arc(120, 130, rr, 10 * (1 - v) + 2, 0, 2 * kPi, f.c2);
  }
}

// The club turns about (40, 220) at a length of 150. Its angle goes from -2.2, with the head
// beyond the left edge, over the top to -0.6, where the head is near (164, 135).
void ClubStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.35);
  if (f.t < 0.45) {
    const double a = -2.2 + 1.6 * u, cx = 40, cy = 220;
    const double ex = cx + std::cos(a) * 150, ey = cy + std::sin(a) * 150;
    f.p.Line(cx, cy, ex, ey, 10, pal::EarthDark);
    f.p.Ellipse(ex, ey, 22, 22, Paint::Lit(pal::EarthLight, f.c1, ex - 20, ey - 20, ex + 20, ey + 20));
  }
  Impact(f, 0.3, 120, 110, 65);
  Sparks(f, 0.35, 10);
}

// The gap closes from 94 to 4 between t 0.1 and 0.5. s is -1 for the upper jaw and 1 for the
// lower; the teeth reach 26 towards the other jaw, so they overlap when shut, and each gum bar
// lies on the outer side of its row.
void BiteStyle(Fx& f) {
  const double u = Seg(f.t, 0.1, 0.5), gap = 90 * (1 - u) + 4;
  if (f.t < 0.7)
    for (int s = -1; s <= 1; s += 2) {
      const double y = 120 + s * gap / 2;
      for (int i = 0; i < 6; ++i) {
        const double x = 55 + i * 26;
        f.p.Poly({{x - 11, y}, {x + 11, y}, {x, y - s * 26}}, i % 2 ? f.c2 : pal::White);
      }
      f.p.Rect(40, y + s * 0 - (s < 0 ? 10 : 0), 200, y + (s > 0 ? 10 : 0), f.c1);
    }
  Impact(f, 0.45, 120, 120, 50);
  Sparks(f, 0.5, 12);
}

// In flight, the larger c2 disc goes under the c1 disc and shows as a rim of 6. After the hit, six
// orbs move out to 70 and turn by 2 radians while shrinking from 22 to 4.
void DarkboltStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.5), x = -20 + 140 * u;
  if (f.t < 0.52) {
    f.p.Ellipse(x, 120, 26, 26, f.c2);
    f.p.Ellipse(x, 120, 20, 20, f.c1);
    f.p.Ellipse(x - 30, 124, 12, 8, f.c1);
  } else {
    const double v = Seg(f.t, 0.5, 1);
    for (int i = 0; i < 6; ++i) {
      const double a = i * kPi / 3 + v * 2;
      f.p.Ellipse(120 + std::cos(a) * 70 * v, 120 + std::sin(a) * 70 * v, 18 * (1 - v) + 4, 18 * (1 - v) + 4,
                  i % 2 ? f.c1 : f.c2);
    }
    f.p.Ellipse(120, 120, 40 * (1 - v) + 2, 40 * (1 - v) + 2, f.c1);
  }
}

// Squaring u makes the fall speed up: halfway through the time, y is -7.5, only a quarter of the
// way from -50 to 120.
void RockStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.4), y = -50 + 170 * u * u;
  if (f.t < 0.42) {
    f.p.Poly({{100, y - 30}, {140, y - 34}, {158, y}, {140, y + 30}, {96, y + 26}, {82, y}},
             Paint::Lit(f.c2, Shade(f.c1, 0.6), 82, y - 34, 158, y + 30));
  } else {
    Rng r(f.seed);
    const double v = Seg(f.t, 0.4, 1);
    for (int i = 0; i < 10; ++i) {
      // Angles from pi to 2*pi point upwards on screen, so the pieces fly up first and the 120*v*v
      // term then pulls them down.
      const double a = r.Range(kPi, 2 * kPi), d = r.Range(40, 110) * v;
      const double x = 120 + std::cos(a) * d, yy = 130 + std::sin(a) * d + 120 * v * v;
      f.p.Rect(x - 7, yy - 7, x + 7, yy + 7, i % 2 ? f.c1 : f.c2);
    }
  }
  Impact(f, 0.38, 120, 130, 60);
}

// The ball is replaced at t 0.37 by a star growing from 20 to 120. Six puffs ride at 0.9 of its
// radius and drift up by as much as 20; the restarted generator keeps their angles fixed.
void CannonStyle(Fx& f) {
  const double u = Seg(f.t, 0, 0.35), x = -20 + 140 * u;
  if (f.t < 0.37) {
    f.p.Ellipse(x, 120, 16, 16, pal::Night);
    f.p.Ellipse(x - 4, 116, 5, 5, pal::Stone);
    f.p.Line(x - 30, 120, x - 80, 120, 4, f.c1);
  } else {
    const double v = Seg(f.t, 0.35, 1), r = 20 + 100 * v;
    Star(f.p, 120, 120, r, 0.5, 12, v, f.c2);
    f.p.Ellipse(120, 120, r * 0.55, r * 0.55, pal::FireLight);
    Rng rr(f.seed);
    for (int i = 0; i < 6; ++i) {
      const double a = rr.Range(0, 2 * kPi), d = r * 0.9;
      f.p.Ellipse(120 + std::cos(a) * d, 120 + std::sin(a) * d - 20 * v, 16, 16, i % 2 ? pal::Stone : f.c1);
    }
  }
}

// Puffs sit at even steps of pi/7 with a jitter of up to 0.2. Each takes three random numbers in
// every frame whatever t is, so a puff keeps its direction, speed and size offset throughout.
void MistburstStyle(Fx& f) {
  Rng r(f.seed);
  const double u = Seg(f.t, 0, 0.8);
  for (int i = 0; i < 14; ++i) {
    const double a = i * kPi / 7 + r.Range(-0.2, 0.2), d = 20 + 130 * u * r.Range(0.6, 1.0);
    const double rad = 30 * (1 - 0.5 * u) + r.Range(0, 8);
    f.p.Ellipse(120 + std::cos(a) * d, 120 + std::sin(a) * d, rad, rad * 0.7, i % 3 ? f.c1 : pal::HazeLight);
  }
  f.p.Ellipse(120, 120, 26 * (1 - u) + 4, 26 * (1 - u) + 4, f.c2);
  Sparks(f, 0.2, 14, 120, 120, 120);
}

// Built on the first call, which BuildEffects makes while reading the list, before the second
// thread starts. From then on both threads only read it.
const std::map<std::string, Style>& Styles() {
  static const std::map<std::string, Style> s = {
      {"slash", SlashStyle},       {"cross", CrossStyle},         {"wave", WaveStyle},
      {"pierce", PierceStyle},     {"thrust", ThrustStyle},       {"charge", ChargeStyle},
      {"spear", SpearStyle},       {"sweep", SweepStyle},         {"spark", SparkStyle},
      {"fireball", FireballStyle}, {"beam", BeamStyle},           {"burst", BurstStyle},
      {"arrow", ArrowStyle},       {"volley", VolleyStyle},       {"knife", KnifeStyle},
      {"quake", QuakeStyle},       {"lightning", LightningStyle}, {"lantern", LanternStyle},
      {"club", ClubStyle},         {"bite", BiteStyle},           {"darkbolt", DarkboltStyle},
      {"rock", RockStyle},         {"cannon", CannonStyle},       {"mistburst", MistburstStyle},
  };
  return s;
}

// 4x4 ordered dither: pixel kept while its threshold is below the opacity.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// One parsed line of the list. id sets both the output name and the random seed.
struct EffectLine {
  int id, frames;
  std::string style;
  TColor c1, c2;
};

}  // namespace

// Reads and checks the whole list before drawing, so a bad line stops the build before any strip
// is saved. Each strip is drawn and saved on its own.
void BuildEffects(Out& out) {
  std::vector<EffectLine> lines;
  std::ifstream in(out.content + "/art/effects.txt");
  if (!in) throw std::runtime_error("cannot open art/effects.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    EffectLine e;
    std::string a, b;
    if (!(s >> e.id >> e.frames >> e.style >> a >> b)) throw std::runtime_error("art/effects.txt: bad line " + line);
    if (!Styles().count(e.style)) throw std::runtime_error("art/effects.txt: no style " + e.style);
    // The limit also bounds the strip height: 60 frames make 14400 pixels.
    if (e.frames < 1 || e.frames > 60) throw std::runtime_error("art/effects.txt: bad frame count " + line);
    e.c1 = PaletteColour(a);
    e.c2 = PaletteColour(b);
    lines.push_back(e);
  }
  // Runs on both threads. Bitmaps and painter are local to the call; what the calls share is the
  // style table, which they only read, and out, whose Save can be entered by both threads at once.
  auto draw = [&](const EffectLine& e) {
    Bitmap b(240, 240 * e.frames);
    Fill(b, kKey);
    for (int f = 0; f < e.frames; ++f) {
      // One sample per pixel is enough here, since ResolveHard then copies each covered sample as
      // a hard pixel. A new painter per frame starts empty.
      Painter p(240, 240, 1);
      // A single-frame effect gets t 1, which avoids dividing by zero. The seed comes from the id
      // alone, so a rebuild draws the same strip.
      Fx fx{p, e.frames > 1 ? double(f) / (e.frames - 1) : 1.0, e.c1, e.c2, f, e.frames, uint32_t(e.id * 31)};
      Styles().at(e.style)(fx);
      Bitmap cell(240, 240);
      Fill(cell, kKey);
      p.ResolveHard(cell, 0, 0);
      // the last third of the animation thins out
      const double opacity = std::clamp((1.0 - fx.t) * 3.0, 0.15, 1.0);
      // A pixel goes back to the key when its threshold reaches opacity*16. At opacity 1 all 16
      // thresholds stay, at 0.5 half of them, and at the floor of 0.15 the limit is 2.4, which
      // keeps 3 of 16 in the last frame. The pattern is fixed to the cell, so it doesn't crawl
      // between frames.
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x)
          if (kBayer[y % 4][x % 4] >= opacity * 16) cell.Row(y)[x] = kKey;
      BlitKeyed(b, 0, f * 240, cell);
    }
    char name[16];
    // Pads the id to two digits: 7 gives ba07, while 123 gives ba123.
    std::snprintf(name, sizeof name, "ba%02d", e.id);
    out.Save(name, b, true);
  };
  // Effects are the largest part: share them over two threads.
  std::exception_ptr err;
  // Takes the odd entries; the calling thread draws the even ones. An exception that left the
  // thread function would end the program, so it is kept in err for the caller.
  std::thread other([&] {
    try {
      for (size_t i = 1; i < lines.size(); i += 2) draw(lines[i]);
    } catch (...) {
      err = std::current_exception();
    }
  });
  for (size_t i = 0; i < lines.size(); i += 2) draw(lines[i]);
  // The join must come before err is read, because the other thread may write it until then.
  other.join();
  if (err) std::rethrow_exception(err);
}

}  // namespace art
