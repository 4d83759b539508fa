// Places: the story backgrounds lc/vl_bkNN.lc, the battle-scene backgrounds
// lc/btl_bkNN.lc and the full-screen pictures built on a place (title,
// battle start, victory, defeat). Each place is a recipe of layers drawn in
// a 640x352 design space and scaled to the picture (a square picture shows
// the middle of the place).
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Pictures.h"

namespace art {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The drawing state of one place: the target bitmap, the map from design space to pixels, and a
// painter for shapes. Layers come in two kinds. Shapes collect in the painter until Flush;
// EachPixel works on the bitmap at once. A helper that paints shapes therefore ends with Flush, or
// flushes before its pixel pass, so that the layers stack in the order of the calls.
struct Env {
  Bitmap& b;
  double s, ox, oy;
  Painter p;
  uint32_t seed;
  Env(Bitmap& bm, uint32_t sd)
      : b(bm),
        s(bm.Height() / 352.0),
        ox((bm.Width() - 640 * (bm.Height() / 352.0)) / 2),
        oy(0),
        p(bm.Width(), bm.Height(), 2),
        seed(sd) {
    p.scale = s;
    p.ox = ox;
    p.oy = oy;
  }
  int W() const { return b.Width(); }
  int H() const { return b.Height(); }
  // design coordinates of a pixel
  double Dx(int x) const { return (x + 0.5 - ox) / s; }
  // The half takes the middle of the pixel, so no sample falls on the edge between two.
  double Dy(int y) const { return (y + 0.5 - oy) / s; }
  int Py(double y) const { return int(std::lround(y * s + oy)); }
  // Lays the collected shapes over the bitmap and empties the painter, so the next Flush does not
  // lay them on again. Shapes still in the painter when a recipe returns are lost.
  void Flush() {
    p.ResolveOver(b, 0, 0);
    p.Clear();
  }
  template <class F>
  void EachPixel(F f) {
    // Hands out each pixel by reference, so a layer can mix its colour with what the earlier
    // layers left there.
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) f(x, y, Dx(x), Dy(y), b.Row(y)[x]);
  }
};

void Sky(Env& e, TColor top, TColor bottom, double horizon, bool stars) {
  e.EachPixel([&](int, int, double, double dy, uint32_t& px) {
    // The power holds the top colour longer: halfway to the horizon the mix is 0.5^1.3 = 0.41.
    // Below the horizon the bottom colour runs on flat. Each pixel is overwritten, so the sky has
    // to be the first layer.
    px = Mix(top, bottom, std::pow(std::clamp(dy / horizon, 0.0, 1.0), 1.3));
  });
  if (stars)
    e.EachPixel([&](int x, int y, double dx, double dy, uint32_t& px) {
      // The hash takes whole design units, not pixels, so the stars belong to the place and its
      // seed. In a picture scaled up, neighbouring pixels share a unit and one star covers several
      // of them; the x + y term then makes it twinkle between strengths 0.6 and 1.
      if (dy < horizon * 0.8 && Hash(int(dx), int(dy), e.seed + 3) % 900 == 0)
        px = Mix(px, 0xFFFFFF, 0.6 + 0.4 * ((x + y) % 2));
    });
}

void Clouds(Env& e, TColor c, double top, double bottom, double amount) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < top || dy > bottom) return;
    // Dividing x by 90 and y by 28 stretches the noise into flat, wide clouds.
    const double n = Fbm(dx / 90.0, dy / 28.0, e.seed + 7, 4);
    // Zero at both edges of the band and one in the middle, so the clouds have no cut-off line.
    // `bottom` must be greater than `top`.
    const double edge = std::sin(kPi * (dy - top) / (bottom - top));
    // Noise below one half leaves clear sky. At n = 0.6 in the middle of the band, with amount
    // 0.7, the cloud covers 0.3 * 0.7 = 0.21.
    const double a = std::clamp((n - 0.5) * 3.0, 0.0, 1.0) * edge * amount;
    if (a > 0) px = Mix(px, c, a);
  });
}

void Moon(Env& e, double x, double y, double r, TColor c) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    const double d = std::hypot(dx - x, dy - y);
    // The halo reaches four radii and fades with the square of the distance left. It goes straight
    // to the bitmap, and the disc is flushed over it afterwards.
    if (d < r * 4) px = Mix(px, c, 0.25 * std::pow(1 - d / (r * 4), 2));
  });
  e.p.Ellipse(x, y, r, r, Paint::Lit(Shade(c, 1.1), Shade(c, 0.85), x - r, y - r, x + r, y + r));
  e.Flush();
}

// A ridge line from fbm; everything below it is filled with a gradient.
void Ridge(Env& e, double base, double amp, double freq, TColor top, TColor bottom, uint32_t salt, double sharp = 1,
           double snow = 0) {
  // Works column by column and fills from the crest to the bottom edge of the picture, covering
  // all that was there. Ridges must therefore be drawn from far to near, and lower layers after
  // them.
  for (int x = 0; x < e.W(); ++x) {
    const double dx = e.Dx(x);
    double n = Fbm(dx / freq, 0.5, e.seed + salt, 5);
    // `sharp` acts as a switch: any value above 1 has the same effect. Noise of 0.3 or less
    // becomes 0.15 and 0.75 or more becomes 1, with the power thinning out the middle: 0.525 gives
    // q = 0.5 and about 0.43. The last term adds up to 0.08 of fine crest, highest where its noise
    // is one half.
    if (sharp > 1) {  // peaks: stretch the contrast and sharpen the crests
      const double q = std::clamp((n - 0.3) / 0.45, 0.0, 1.0);
      n = 0.15 + 0.85 * std::pow(q, 1.6) + 0.08 * (1 - std::fabs(Noise(dx / 9.0, 1.5, e.seed + salt + 2) - 0.5) * 2);
    }
    const double ry = base - amp * n;
    // A crest above the picture starts at row 0, since a negative row would lie outside the
    // bitmap.
    for (int y = std::max(0, e.Py(ry)); y < e.H(); ++y) {
      // The gradient runs from this column's own crest to the design bottom at 352. The floor of
      // 20 keeps the divisor positive for a crest near or below that edge.
      const double t = std::clamp((e.Dy(y) - ry) / std::max(20.0, 352 - ry), 0.0, 1.0);
      e.b.Row(y)[x] = Mix(top, bottom, t);
      // snow above the snow line, ragged by noise, shaded on the right-hand slopes
      if (snow > 0) {
        // `snow` is a design y: rock above it turns white, and the noise shifts the border up or
        // down by 14 times its distance from one half. Zero, the default, means no snow at all.
        const double line = snow + 14 * (Noise(dx / 14, e.Dy(y) / 14, e.seed + salt + 1) - 0.5);
        if (e.Dy(y) < line) {
          const double slope = Fbm((dx + 3) / freq, 0.5, e.seed + salt, 5) - n;
          e.b.Row(y)[x] =
              Mix(slope > 0 ? pal::White : pal::Mist, pal::HazeLight, std::clamp((e.Dy(y) - ry) / 60, 0.0, 0.5));
        }
      }
    }
  }
}

void Band(Env& e, double top, double bottom, TColor c0, TColor c1, double noise = 0.15, uint32_t salt = 11) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    // The top belongs to the band and the bottom does not, so two bands that share an edge, such
    // as Hall's wall and floor at 250, neither overlap nor leave a gap. The band is opaque; noise
    // only pulls its colour toward a darker c1.
    if (dy < top || dy >= bottom) return;
    const double t = (dy - top) / (bottom - top);
    px = Mix(Mix(c0, c1, t), Shade(c1, 0.8), noise * Fbm(dx / 30.0, dy / 12.0, e.seed + salt, 3));
  });
}

void WaterBand(Env& e, double top, double bottom, TColor c0, TColor c1, TColor glint) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < top || dy >= bottom) return;
    const double t = (dy - top) / (bottom - top);
    px = Mix(c0, c1, t);
    // The noise cells grow from 14 by 1.2 units at the far edge to 64 by 4.2 at the near one,
    // which makes the ripples look nearer toward the viewer.
    const double w = Noise(dx / (14 + 50 * t), dy / (1.2 + 3 * t), e.seed + 13);
    // Glints show only on the crests of the noise: 0.9 gives a strength of 0.2, and 0.45 is the
    // ceiling.
    if (w > 0.82) px = Mix(px, glint, std::min(0.45, (w - 0.82) * 2.5));
  });
}

void Mist(Env& e, double y, double thick, TColor c, double amount, uint32_t salt = 17) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    // `thick` is half the height: y 215 with 30 covers 185 to 245. The strength falls to zero at
    // both edges. Two layers in one place should take different salts, or their wisps have the
    // same pattern.
    const double d = std::fabs(dy - y) / thick;
    if (d > 1) return;
    const double n = Fbm(dx / 70.0, dy / 16.0, e.seed + salt, 4);
    const double a = amount * (1 - d * d) * std::clamp(n * 1.6 - 0.2, 0.0, 1.0);
    px = Mix(px, c, a);
  });
}

void Glow(Env& e, double x, double y, double r, TColor c, double amount) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    const double d = std::hypot(dx - x, dy - y) / r;
    // Squared fall-off: at half the radius a quarter of the amount is left, so 0.45 gives 0.11. It
    // works on the bitmap, so it tints what has been flushed and not what is painted later.
    if (d < 1) px = Mix(px, c, amount * (1 - d) * (1 - d));
  });
}

void Conifers(Env& e, double base, int count, double h, TColor c, TColor light, uint32_t salt) {
  Rng r(e.seed + salt);
  for (int i = 0; i < count; ++i) {
    // One tree to a slot of 680/count units, from -20 to 660, so the row runs past both edges.
    // With 20 trees a slot is 34 wide and the jitter at most 27, which keeps the trees in order
    // and spread out.
    const double x = -20 + 680.0 * (i + r.Real() * 0.8) / count, th = h * r.Range(0.7, 1.3), w = th * 0.32;
    const double yb = base + r.Range(-6, 6);
    e.p.Rect(x - 2, yb - th * 0.2, x + 2, yb + 4, Shade(c, 0.7));
    // Three tiers from the bottom up, each a quarter of w narrower and overlapping the one below.
    // The last tip stands 1.16 times th above the foot.
    for (int k = 0; k < 3; ++k) {
      const double t0 = yb - th * (0.15 + 0.28 * k), t1 = t0 - th * 0.45;
      e.p.Poly({{x - w * (1 - 0.25 * k), t0}, {x, t1}, {x + w * (1 - 0.25 * k), t0}},
               Paint::Lit(light, c, x - w, t1, x + w, t0));
    }
  }
  e.Flush();
}

void RoundTrees(Env& e, double base, int count, double h, TColor c, TColor light, uint32_t salt) {
  Rng r(e.seed + salt);
  for (int i = 0; i < count; ++i) {
    const double x = -20 + 680.0 * (i + r.Real()) / count, th = h * r.Range(0.7, 1.2), yb = base + r.Range(-5, 5);
    e.p.Rect(x - 2.5, yb - th * 0.4, x + 2.5, yb, pal::EarthDark);
    for (int k = 0; k < 3; ++k)
      e.p.Ellipse(x + r.Range(-th * 0.2, th * 0.2), yb - th * (0.55 + 0.15 * k), th * 0.3, th * 0.25,
                  Paint::Lit(light, c, x - th * 0.3, yb - th, x + th * 0.3, yb - th * 0.3));
  }
  e.Flush();
}

void Reeds(Env& e, double base, int count, TColor c, TColor tip, uint32_t salt) {
  Rng r(e.seed + salt);
  for (int i = 0; i < count; ++i) {
    const double x = r.Range(-10, 650), h = r.Range(18, 46), lean = r.Range(-6, 6), yb = base + r.Range(-8, 14);
    e.p.Line(x, yb, x + lean, yb - h, 1.4, c);
    // About one reed in three carries a head, set at the leaning tip of its stalk.
    if (r.Int(3) == 0) e.p.Ellipse(x + lean, yb - h - 2, 1.6, 4, tip);
  }
  e.Flush();
}

void Lantern(Env& e, double x, double y, bool lit) {
  // y is the foot of the lamp box and the post reaches 44 below it, so a lantern meant to stand on
  // a surface is placed 44 above that surface.
  e.p.Rect(x - 1.5, y, x + 1.5, y + 44, pal::Ink);
  e.p.Rect(x - 5, y - 12, x + 5, y, lit ? Paint(pal::Gold) : Paint(pal::StoneDark));
  e.p.Rect(x - 7, y - 14, x + 7, y - 12, pal::Ink);
  e.p.Rect(x - 7, y, x + 7, y + 2, pal::Ink);
  e.Flush();
  // The light comes after the Flush, so that it falls on the lantern itself too.
  if (lit) Glow(e, x, y - 6, 40, pal::Amber, 0.55);
}

void House(Env& e, double x, double base, double w, double h, TColor wall, TColor roof, bool window, double roofH = 0) {
  // Zero or less picks a roof of 0.6 times the wall height: 40 gives 24. x is the left wall, and
  // the eaves stick out 6 units on either side.
  if (roofH <= 0) roofH = h * 0.6;
  e.p.Rect(x, base - h, x + w, base, Paint::Lit(Shade(wall, 1.1), Shade(wall, 0.75), x, base - h, x + w, base));
  e.p.Poly({{x - 6, base - h}, {x + w / 2, base - h - roofH}, {x + w + 6, base - h}},
           Paint::Lit(Shade(roof, 1.15), Shade(roof, 0.7), x, base - h - roofH, x + w, base - h));
  if (window) e.p.Rect(x + w * 0.35, base - h * 0.7, x + w * 0.65, base - h * 0.35, pal::Gold);
  e.Flush();
}

void Battlements(Env& e, double x0, double x1, double top, double base, TColor c) {
  e.p.Rect(x0, top, x1, base, Paint::Lit(Shade(c, 1.1), Shade(c, 0.7), x0, top, x1, base));
  // The merlons stand 10 units above `top`, and the limit of x1 - 8 leaves out one that would
  // overhang the end by more than 2. From 120 to 520 they run from 120 to 500.
  for (double x = x0; x < x1 - 8; x += 20) e.p.Rect(x, top - 10, x + 10, top, Shade(c, 1.05));
  e.Flush();
  // masonry lines
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dx < x0 || dx >= x1 || dy < top || dy >= base) return;
    const int row = int((dy - top) / 10);
    if (std::fmod(dy - top, 10) < 1 || std::fmod(dx - x0 + (row % 2) * 10, 20) < 1) px = Shade(px, 0.8);
  });
}

void Tower(Env& e, double x, double w, double top, double base, TColor c, TColor roof) {
  Battlements(e, x, x + w, top, base, c);
  // The roof starts at the top of the merlons and rises 0.9 of the width: width 60 and top 110 put
  // the tip at 46. x is the left edge, so the middle is x + w / 2.
  e.p.Poly({{x - 4, top - 10}, {x + w / 2, top - 10 - w * 0.9}, {x + w + 4, top - 10}},
           Paint::Lit(Shade(roof, 1.1), Shade(roof, 0.7), x, top - w, x + w, top));
  e.p.Rect(x + w / 2 - 3, top + 14, x + w / 2 + 3, top + 26, pal::Gold);
  e.Flush();
}

void Fire(Env& e, double x, double base, double h, uint32_t salt) {
  Rng r(e.seed + salt);
  // The glow is laid on before the flames are flushed, so it lights the surroundings and leaves
  // the flame colours alone.
  Glow(e, x, base - h * 0.4, h * 2.2, pal::Fire, 0.5);
  // Seven overlapping tongues share one foot line. The salt gives each fire in a place its own
  // shape; the same salt would repeat it.
  for (int i = 0; i < 7; ++i) {
    const double fx = x + r.Range(-h * 0.35, h * 0.35), fh = h * r.Range(0.5, 1.0), fw = fh * 0.28;
    e.p.Poly({{fx - fw, base},
              {fx - fw * 0.4, base - fh * 0.6},
              {fx + r.Range(-fw, fw), base - fh},
              {fx + fw * 0.5, base - fh * 0.5},
              {fx + fw, base}},
             Paint::Linear(pal::FireLight, pal::Ember, fx, base - fh, fx, base));
  }
  e.Flush();
}

void Smoke(Env& e, double x, double base, double h) {
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    // t climbs from 0 at the foot to 1 at height h. On the way the middle drifts 60 units to the
    // right with a slight sway, the half width grows from 20 to 70 and the smoke thins to 0.4 of
    // its strength.
    const double t = (base - dy) / h;
    if (t < 0 || t > 1) return;
    const double cx = x + t * 60 + 15 * std::sin(t * 5);
    const double d = std::fabs(dx - cx) / (20 + t * 50);
    if (d > 1) return;
    const double n = Fbm(dx / 30, dy / 30, e.seed + 23, 3);
    px = Mix(px, 0x2A2A30, (1 - d) * (1 - t * 0.6) * std::clamp(n * 1.5 - 0.2, 0.0, 1.0) * 0.8);
  });
}

void Pillar(Env& e, double x, double w, double top, double base, TColor c) {
  e.p.Rect(x, top, x + w, base, Paint::Linear(Shade(c, 1.2), Shade(c, 0.6), x, 0, x + w, 0));
  e.p.Rect(x - 5, top - 8, x + w + 5, top, Shade(c, 1.05));
  e.p.Rect(x - 5, base - 8, x + w + 5, base, Shade(c, 0.85));
  e.Flush();
}

void Banner(Env& e, double x, double top, double w, double h, TColor c, TColor emblem) {
  e.p.Poly({{x, top}, {x + w, top}, {x + w, top + h}, {x + w / 2, top + h - 12}, {x, top + h}},
           Paint::Linear(Shade(c, 1.15), Shade(c, 0.7), x, 0, x + w, 0));
  e.p.Ellipse(x + w / 2, top + h * 0.4, w * 0.22, w * 0.22, emblem);
  e.p.Rect(x - 3, top - 3, x + w + 3, top, pal::Gold);
  e.Flush();
}

void Statue(Env& e, double x, double base, double h, TColor c, bool eyes) {
  const double w = h * 0.32;
  e.p.Rect(x - w * 0.8, base - h * 0.12, x + w * 0.8, base, Shade(c, 0.8));
  e.p.Poly({{x - w * 0.6, base - h * 0.12},
            {x - w * 0.5, base - h * 0.75},
            {x + w * 0.5, base - h * 0.75},
            {x + w * 0.6, base - h * 0.12}},
           Paint::Lit(Shade(c, 1.15), Shade(c, 0.7), x - w, base - h, x + w, base));
  e.p.Ellipse(x, base - h * 0.85, w * 0.35, h * 0.12,
              Paint::Lit(Shade(c, 1.15), Shade(c, 0.7), x - w, base - h, x + w, base - h * 0.7));
  if (eyes) {
    e.p.Ellipse(x - w * 0.13, base - h * 0.86, 1.8, 1.2, pal::Sickly);
    e.p.Ellipse(x + w * 0.13, base - h * 0.86, 1.8, 1.2, pal::Sickly);
  }
  e.Flush();
}

void Arch(Env& e, double x0, double x1, double deck, double springY, TColor c) {
  // a bridge: deck, parapet and arches down to the water
  e.p.Rect(x0, deck - 12, x1, deck + 14, Paint::Lit(Shade(c, 1.1), Shade(c, 0.7), x0, deck - 12, x1, deck + 14));
  for (double x = x0; x < x1 - 4; x += 14) e.p.Rect(x, deck - 18, x + 7, deck - 12, Shade(c, 1.05));
  const double span = (x1 - x0) / 3;
  // Three solid blocks first; the openings are painted over them in dark water colour below, since
  // shapes can only add. The water in front must already be drawn when the bridge is.
  for (int i = 0; i < 3; ++i) {
    const double a = x0 + span * i, b = a + span;
    std::vector<Pt> pts = {{a, springY + 40}, {a, deck + 14}, {b, deck + 14}, {b, springY + 40}};
    e.p.Poly(pts, Paint::Lit(Shade(c, 1.0), Shade(c, 0.65), a, deck, b, springY + 40));
  }
  e.Flush();
  for (int i = 0; i < 3; ++i) {
    // Leaves 10 units of stone on each side of an opening, so neighbours share a pier of 20. From
    // 80 to 560 a span is 160 and the first opening runs from 90 to 230.
    const double a = x0 + span * i + 10, b = a + span - 20, cx = (a + b) / 2, rx = (b - a) / 2;
    std::vector<Pt> hole;
    for (int k = 0; k <= 20; ++k)
      hole.push_back({cx - rx * std::cos(kPi * k / 20), springY - (springY - deck - 24) * std::sin(kPi * k / 20)});
    hole.push_back({b, springY + 40});
    hole.push_back({a, springY + 40});
    e.p.Poly(hole, Shade(pal::WaterDeep, 0.7));
  }
  e.Flush();
}

void Terraces(Env& e, double top, int steps, TColor field, TColor water) {
  // With top 130 and 8 steps each terrace shows 27.75 units. Each polygon runs down to 352 and the
  // next one covers its lower part, so the loop must go from the far terrace to the near one.
  const double h = (352 - top) / steps;
  for (int i = 0; i < steps; ++i) {
    const double y0 = top + i * h;
    // A generator per step, so the ragged edge of one terrace does not depend on how many random
    // numbers the others took.
    Rng r(e.seed + 40 + uint32_t(i));
    std::vector<Pt> pts;
    for (int k = 0; k <= 16; ++k) pts.push_back({-20 + k * 42.5, y0 + 8 * std::sin(k * 0.7 + i) + r.Range(-2, 2)});
    pts.push_back({660, 352});
    pts.push_back({-20, 352});
    const bool paddy = i % 2 == 1;
    e.p.Poly(pts, Paint::Linear(paddy ? Shade(water, 1.1) : Shade(field, 1.1), paddy ? water : Shade(field, 0.8), 0, y0,
                                0, y0 + h));
    e.Flush();
    std::vector<Pt> lip;
    for (const Pt& q : pts)
      if (q.y < 352) lip.push_back(q);
    e.p.Polyline(lip, 2.4, pal::EarthDark);
    e.Flush();
  }
}

void Hall(Env& e, TColor wall, TColor floor) {
  Band(e, 0, 250, Shade(wall, 0.6), wall, 0.1);
  Band(e, 250, 352, Shade(floor, 0.9), Shade(floor, 0.6), 0.1);
  // floor tiles in perspective
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < 250) return;
    // The depth starts at 240, ten units above the floor's edge, so z is at least 0.089 and the
    // logarithm below stays finite.
    const double z = (dy - 240) / 112.0;
    // Brings the columns together toward x = 320: the divisor is 0.57 at the back and 3.3 at the
    // front, so joints 60 apart in u lie 34 and 198 units apart on the picture.
    const double u = (dx - 320) / (z * 3 + 0.3);
    // The added 1000 puts the first joints at |u| = 20, which is 66 units from the middle at the
    // front edge; the fabs makes both halves mirror each other. The added 100 keeps the logarithm
    // term positive, as fmod would otherwise return negative values and mark whole tiles as
    // joints.
    if (std::fmod(std::fabs(u) + 1000, 60) < 2 || std::fmod(std::log(z) * 6 + 100, 1.0) < 0.08) px = Shade(px, 0.78);
  });
}

// How a night camp is laid out: where its fire burns, its tents (none for
// a camp in the lee of a wall), a ring of stones against the wind, bedrolls.
struct CampLayout {
  double fireX = 320, fireBase = 312, fireH = 60;
  std::vector<double> tents;  // the centre of each tent's base
  double tentScale = 1;
  bool stones = false;
  std::vector<double> bedrolls;
};

// A night camp in front of any place: the fire's glow, tents, crossed logs and the fire.
void Camp(Env& e, const CampLayout& c) {
  // The light grows with the fire: height 60 reaches 260 units and height 44 reaches 191. It is
  // drawn before the tents, which therefore stand in front of it with their own colours.
  Glow(e, c.fireX, c.fireBase - 22, 260 * c.fireH / 60, pal::Amber, 0.45);
  for (double x : c.tents) {
    // The tents stand 12 units above the fire's foot line, which puts them behind it.
    const double w = 60 * c.tentScale, h = 90 * c.tentScale, b = c.fireBase - 12;
    e.p.Poly({{x - w, b}, {x, b - h}, {x + w, b}},
             Paint::Lit(pal::ParchmentDark, pal::InkLight, x - w, b - h, x + w, b));
    e.p.Poly({{x - 10 * c.tentScale, b}, {x, b - h * 0.66}, {x + 10 * c.tentScale, b}}, pal::Ink);
  }
  for (double x : c.bedrolls) e.p.Ellipse(x, c.fireBase + 14, 34, 8, pal::EarthDark);
  if (c.stones)
    for (int k = 0; k < 7; ++k)
      e.p.Ellipse(c.fireX - 42 + k * 14, c.fireBase + 4 + (k % 2) * 3, 8, 6, k % 2 ? pal::StoneDark : pal::Stone);
  const double x = c.fireX, y = c.fireBase, r = c.fireH / 2;
  e.p.Line(x - r, y + 6, x + r, y - 6, 7, pal::EarthDark);
  e.p.Line(x - r + 2, y - 6, x + r + 2, y + 6, 7, pal::EarthDark);
  // The logs must be on the bitmap before Fire runs, so that its glow tints them and its flames
  // cover them.
  e.Flush();
  Fire(e, x, y, c.fireH, 8);
}

void Carpet(Env& e, double x0, double x1, TColor c) {
  // The far edge at 250, where Hall's floor begins, is a quarter as wide as the near one: 230 to
  // 410 narrows to 297.5 to 342.5.
  e.p.Poly({{320 - (320 - x0) * 0.25, 250}, {320 + (x1 - 320) * 0.25, 250}, {x1, 352}, {x0, 352}},
           Paint::Linear(Shade(c, 0.8), c, 0, 250, 0, 352));
  e.Flush();
}

using Recipe = std::function<void(Env&)>;

// The border fort at dusk; `lit`: its two lanterns burning, else out, the
// dusk gone grey and the Mist coming down over the ridge.
void Fort(Env& e, bool lit) {
  // Only sky, clouds, lanterns and mist depend on `lit`. The names fort_dusk and fort_dark also
  // lead to the same seed in RenderScene, so both pictures have the same ridges and cloud shapes
  // and read as one place at two times.
  if (lit) {
    Sky(e, 0x2E3A5F, 0xE8A36D, 230, false);
    Clouds(e, 0xC97B5A, 30, 150, 0.7);
  } else {
    Sky(e, pal::NightDeep, pal::Haze, 230, false);
    Clouds(e, pal::Slate, 30, 150, 0.7);
  }
  Ridge(e, 210, 70, 180, pal::Haze, pal::Slate, 1);
  Ridge(e, 262, 30, 90, pal::RiverDark, pal::RiverDeep, 2);
  Battlements(e, 120, 520, 150, 300, pal::Stone);
  Tower(e, 90, 60, 110, 300, pal::Stone, pal::Ember);
  Tower(e, 490, 60, 100, 300, pal::Stone, pal::Ember);
  e.p.Rect(290, 220, 350, 300, pal::Ink);
  e.p.Ellipse(320, 220, 30, 24, pal::Ink);
  e.Flush();
  Band(e, 300, 352, pal::River, pal::RiverDark, 0.3);
  // The posts end at 112 + 44 = 156, just below the wall top at 150, so the lanterns stand on the
  // wall.
  Lantern(e, 200, 112, lit);
  Lantern(e, 440, 112, lit);
  if (!lit) Mist(e, 215, 50, pal::Haze, 0.7);
}

void FortDuskRecipe(Env& e) { Fort(e, true); }
void FortDarkRecipe(Env& e) { Fort(e, false); }

// FerryDayRecipe draws the same houses, landing stage, boat and lanterns at the same coordinates
// in other colours. Move one in both, or the place changes between night and day.
void FerryNightRecipe(Env& e) {
  Sky(e, pal::NightDeep, pal::Slate, 200, true);
  Moon(e, 480, 60, 18, pal::Mist);
  Ridge(e, 190, 40, 160, pal::Slate, pal::Night, 3);
  House(e, 60, 205, 60, 40, pal::InkLight, pal::Night, false);
  House(e, 140, 208, 46, 32, pal::InkLight, pal::Night, false);
  House(e, 520, 204, 70, 44, pal::InkLight, pal::Night, false);
  WaterBand(e, 205, 352, pal::WaterAbyss, pal::Night, pal::HazeLight);
  e.p.Rect(230, 250, 420, 262, pal::InkLight);  // the landing stage
  for (int i = 0; i < 5; ++i) e.p.Rect(236 + i * 44, 262, 242 + i * 44, 300, pal::Ink);
  e.p.Poly({{300, 290}, {420, 290}, {400, 306}, {318, 306}}, pal::EarthDark);  // the ferry boat
  e.Flush();
  Lantern(e, 250, 210, false);
  Lantern(e, 400, 210, false);
  Mist(e, 215, 30, pal::Haze, 0.6);
}

void ReedMarshRecipe(Env& e) {
  Sky(e, pal::Haze, pal::Mist, 180, false);
  Clouds(e, pal::HazeLight, 10, 140, 0.8);
  Ridge(e, 175, 30, 200, pal::HazeLight, pal::Haze, 4);
  // The marsh is one opaque band and the two strips of water lie on top of it, then the path, then
  // the reeds, the far row before the near one.
  Band(e, 180, 352, pal::Reed, pal::RiverDark, 0.3);
  WaterBand(e, 230, 262, pal::Haze, pal::Water, pal::Mist);
  WaterBand(e, 300, 330, pal::Water, pal::WaterDeep, pal::Mist);
  e.p.Poly({{250, 352}, {390, 352}, {340, 200}, {326, 200}},
           Paint::Linear(pal::EarthLight, pal::Earth, 0, 200, 0, 352));
  e.Flush();
  Reeds(e, 240, 160, pal::RiverDark, pal::Earth, 5);
  Reeds(e, 330, 120, pal::Reed, pal::EarthDark, 6);
  Mist(e, 190, 30, pal::Mist, 0.5);
}

void CampNightRecipe(Env& e) {
  Sky(e, pal::NightDeep, pal::Night, 200, true);
  Conifers(e, 230, 22, 120, pal::NightDeep, pal::Slate, 7);
  Band(e, 228, 352, pal::RiverDeep, pal::NightDeep, 0.3);
  CampLayout c;  // the first camp: one tent under the forest's edge
  c.tents = {180};
  Camp(e, c);
}

void BarnCampRecipe(Env& e) {
  // the terraces at night, the burnt barns black against the glow of the fires still smouldering
  Sky(e, pal::NightDeep, 0x5A2A20, 200, true);
  Ridge(e, 190, 40, 200, 0x2A1E22, pal::NightDeep, 14);
  Band(e, 228, 352, 0x2A2418, pal::NightDeep, 0.3);
  for (double x : {40.0, 470.0}) {
    e.p.Rect(x, 170, x + 110, 232, 0x1A1412);
    // Charred rafters: the feet are 24 apart and the tops 22, with every second top 16 lower, so
    // the roof looks fallen in.
    for (int k = 0; k < 5; ++k) e.p.Line(x + 8 + k * 24, 170, x + 20 + k * 22, 130 + (k % 2) * 16, 5, 0x1A1412);
    e.p.Line(x, 172, x + 110, 150, 5, 0x1A1412);
  }
  e.Flush();
  Glow(e, 100, 200, 90, pal::Ember, 0.35);
  Glow(e, 525, 200, 90, pal::Ember, 0.3);
  CampLayout c;  // no tents: bedrolls in the lee of the burnt barn, a small fire
  // Fire height 44 also shrinks the glow and the logs, because Camp derives both from it.
  c.fireX = 420, c.fireBase = 300, c.fireH = 44;
  c.bedrolls = {300, 540};
  Camp(e, c);
}

void PassCampRecipe(Env& e) {
  // high on the pass: snowy peaks under the stars, bare rock, the wind
  Sky(e, pal::NightDeep, pal::Slate, 220, true);
  // The snow line of 110 lies inside the reach of this ridge, whose crests run from about 61 to
  // 163, so the high peaks are white and the low ones bare.
  Ridge(e, 180, 110, 110, pal::SlateLight, pal::Night, 23, 2, 110);
  Ridge(e, 240, 60, 80, 0x1E2432, pal::NightDeep, 24, 2);
  Band(e, 240, 352, 0x2A2A2E, pal::NightDeep, 0.35);
  CampLayout c;  // a fire ringed with stones against the wind, a low tent beside it
  c.fireX = 230, c.fireBase = 318, c.fireH = 40;
  c.stones = true;
  c.tents = {440};
  c.tentScale = 0.8;
  Camp(e, c);
}

void LakeCampRecipe(Env& e) {
  // on the shore of the Mist's lake: grey water, the castle far off, frozen reeds
  Sky(e, pal::NightDeep, pal::Slate, 200, false);
  WaterBand(e, 170, 240, pal::SlateLight, pal::Slate, pal::Haze);
  Battlements(e, 470, 560, 150, 172, 0x2A3448);
  Tower(e, 498, 26, 120, 172, 0x2A3448, pal::Slate);
  Mist(e, 170, 30, pal::Haze, 0.6, 29);
  // Starts at 236, four units above the end of the water, so no strip of sky is left between lake
  // and shore.
  Band(e, 236, 352, 0x2E3440, pal::NightDeep, 0.3);
  Reeds(e, 246, 90, pal::SlateLight, pal::Haze, 36);
  CampLayout c;  // the whole party's tents along the shore, the fire before them
  c.fireX = 170, c.fireBase = 322, c.fireH = 56;
  c.tents = {330, 440, 560};
  c.tentScale = 0.7;
  c.bedrolls = {250};
  Camp(e, c);
}

void StoneBridgeRecipe(Env& e) {
  Sky(e, 0x6F8FB9, 0xD7E2EA, 200, false);
  Clouds(e, pal::White, 20, 120, 0.7);
  Ridge(e, 190, 60, 170, pal::HazeLight, pal::Haze, 9);
  Ridge(e, 225, 30, 80, pal::River, pal::RiverDark, 10);
  RoundTrees(e, 228, 6, 46, pal::RiverDark, pal::River, 11);
  WaterBand(e, 230, 352, pal::Water, pal::WaterDeep, pal::WaterLight);
  // Last, because the openings of the bridge are painted and would not show any water drawn later.
  Arch(e, 80, 560, 215, 290, pal::Stone);
}

void WolfForestRecipe(Env& e) {
  // A horizon at 352 stretches the gradient over the full height, as the trees hide any skyline.
  Sky(e, pal::NightDeep, pal::Slate, 352, false);
  Conifers(e, 200, 20, 160, 0x1A2A24, pal::Slate, 12);
  // Mist between two rows of trees pales the far row and leaves the near one dark, which gives the
  // forest its depth.
  Mist(e, 200, 40, pal::Haze, 0.6, 18);
  Conifers(e, 270, 14, 220, 0x14201C, 0x2A3A3A, 13);
  Band(e, 270, 352, pal::RiverDeep, pal::NightDeep, 0.4);
  Mist(e, 300, 40, pal::Haze, 0.5, 19);
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    for (int k = 0; k < 3; ++k) {
      const double ex = 180 + k * 140, ey = 250 + (k % 2) * 20;
      // Dividing by 1.8 makes each eye an oval of 4.5 by 2.5 units, and the second is 12 to the
      // right of the first. The pairs sit at x 180, 320 and 460, inside the part a square picture
      // shows, and come last so that no mist dims them.
      if (std::hypot((dx - ex) / 1.8, dy - ey) < 2.5 || std::hypot((dx - ex - 12) / 1.8, dy - ey) < 2.5)
        px = pal::Sickly;
    }
  });
}

void TerracedFieldsRecipe(Env& e) {
  // the slope below the burning village: a sky gone hazy and brown, smoke from the ridge
  Sky(e, 0x8A8FA0, 0xE8C8A0, 130, false);
  Clouds(e, 0xB8A8A0, 10, 90, 0.6);
  // The plumes are drawn before the ridge, which covers their feet at 120 and 116 wherever its
  // crest is higher, so the smoke seems to rise from behind it.
  Smoke(e, 150, 120, 120);
  Smoke(e, 380, 116, 116);
  Ridge(e, 120, 50, 200, pal::HazeLight, pal::Haze, 14);
  Terraces(e, 130, 8, pal::Reed, pal::WaterLight);
  House(e, 470, 180, 50, 30, pal::Parchment, pal::Ember, false);
  RoundTrees(e, 175, 3, 40, pal::RiverDark, pal::River, 15);
}

void BurningTownRecipe(Env& e) {
  Sky(e, pal::NightDeep, 0x6E2C1C, 260, false);
  Smoke(e, 200, 220, 220);
  Smoke(e, 460, 210, 200);
  for (int i = 0; i < 7; ++i)
    House(e, 10 + i * 92, 280 - (i % 3) * 6, 62, 50 + (i % 2) * 14, pal::InkLight, pal::Night, i % 2 == 0);
  // The fires burn on the upper parts of the houses: their feet lie at 230 to 240, while the house
  // walls reach down to 268 or lower.
  Fire(e, 120, 230, 80, 16);
  Fire(e, 330, 240, 100, 17);
  Fire(e, 560, 236, 70, 18);
  Band(e, 280, 352, pal::EarthDark, pal::Ink, 0.3);
}

void CapitalRecipe(Env& e) {
  // the castle on its hill at the end of the main street
  Sky(e, 0x6F8FB9, 0xF2E2C0, 200, false);
  Clouds(e, pal::White, 10, 90, 0.6);
  Ridge(e, 200, 40, 160, pal::River, pal::RiverDark, 20);
  Battlements(e, 210, 430, 120, 190, pal::StoneLight);
  Tower(e, 230, 34, 80, 150, pal::StoneLight, 0x3A4A8A);
  Tower(e, 295, 50, 40, 150, pal::StoneLight, 0x3A4A8A);
  Tower(e, 376, 34, 84, 150, pal::StoneLight, 0x3A4A8A);
  Banner(e, 312, 150, 16, 34, 0x3A4A8A, pal::Gold);
  // the far rooftops of the town, row behind row
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < 12; ++i) {
      const double w = 44 - row * 6, x = -10 + i * 56 + row * 26, base = 214 + row * 12;
      // Leaves a gap where the street will run: i = 5 and 6 are skipped in both rows, at x 270 and
      // 326 in the first and 296 and 352 in the second.
      if (x > 250 && x < 360) continue;  // the street
      House(e, x, base, w, 22 + (i % 3) * 4, Shade(pal::Parchment, 0.9 - row * 0.05), i % 2 ? pal::Ember : 0x3A4A8A,
            (i + row) % 3 == 0, 12);
    }
  // the street: paving in perspective, widening toward us
  e.p.Poly({{302, 196}, {338, 196}, {470, 352}, {170, 352}},
           Paint::Linear(pal::StoneLight, pal::Stone, 0, 196, 0, 352));
  e.Flush();
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < 200) return;
    // t is 0 at the far end of the street and 1 at the near one, and `half` grows from 18 to 150,
    // matching the corners of the polygon above. The houses and the people below use the same
    // formula; change them together or they leave the street.
    const double t = (dy - 196) / 156.0, half = 18 + t * 132;
    if (std::fabs(dx - 320) > half) return;
    // u counts 12 columns of stones across the street at any depth, and the logarithm packs the
    // rows closer toward the far end. The 60 added below keeps both values positive for fmod.
    const double u = (dx - 320) / half * 6, v = std::log(t * 8 + 0.2) * 7;
    if (std::fmod(u + 60, 1.0) < 0.06 || std::fmod(v + 60, 1.0) < 0.08) px = Shade(px, 0.82);
  });
  // houses along both sides, larger as they come nearer
  for (int i = 0; i < 4; ++i) {
    // From far to near, so nearer houses cover farther ones: the bases lie at 235, 274, 313 and
    // 352, the widths are 60 to 120 and the heights 37.5 to 150.
    const double t = (i + 1) / 4.0, base = 196 + 156 * t, h = 30 + 120 * t * t, w = 40 + 80 * t;
    const double edge = 18 + t * 132;
    const TColor wall = i % 2 ? pal::Parchment : pal::ParchmentDark, roof = i % 2 ? pal::Ember : 0x3A4A8A;
    House(e, 320 - edge - w - 4, base, w, h, wall, roof, true, h * 0.35);
    // Wall and roof colours are swapped against the left side, so two houses facing each other
    // differ.
    House(e, 320 + edge + 4, base, w, h, i % 2 ? pal::ParchmentDark : pal::Parchment, i % 2 ? 0x3A4A8A : pal::Ember,
          true, h * 0.35);
  }
  // bunting across the street
  for (int k = 0; k < 2; ++k) {
    const double y = 226 + k * 40, x0 = 250 - k * 60, x1 = 390 + k * 60;
    e.p.Line(x0, y, x1, y, 1.2, pal::Ink);
    for (double x = x0 + 8; x < x1 - 4; x += 16)
      e.p.Poly({{x - 5, y}, {x + 5, y}, {x, y + 9}}, int(x) % 3 ? pal::Gold : pal::Blood);
  }
  e.Flush();
  // people on the street: townsfolk and the valley's refugees
  Rng r(e.seed + 60);
  for (int i = 0; i < 22; ++i) {
    // t gives the place on the street and the size at once: a figure is 6 + 30 * t units high.
    // Starting at 0.15 leaves out the far end, and 0.85 of `half` keeps people off the house
    // fronts.
    const double t = r.Range(0.15, 1.0), y = 196 + 156 * t, half = 18 + t * 132;
    const double x = 320 + r.Range(-0.85, 0.85) * half, h = 6 + 30 * t;
    static const TColor coats[] = {pal::Ember, 0x3A4A8A, pal::River, pal::Earth, pal::InkLight, pal::Violet};
    e.p.Rect(x - h * 0.17, y - h * 0.8, x + h * 0.17, y, coats[r.Int(6)]);
    e.p.Ellipse(x, y - h * 0.9, h * 0.13, h * 0.13, r.Int(2) ? pal::Skin : pal::SkinTan);
  }
  e.Flush();
}

void CourtRecipe(Env& e) {
  Hall(e, 0x4A4258, pal::Stone);
  Carpet(e, 230, 410, pal::Blood);
  for (int i = 0; i < 4; ++i) {
    Pillar(e, 40 + i * 60, 26, 30, 260 + i * 10, pal::StoneLight);
    // The mirror image of the left pillar: 574 + 26 = 600 is as far from the right edge as 40 is
    // from the left. A new width needs a new 574.
    Pillar(e, 574 - i * 60, 26, 30, 260 + i * 10, pal::StoneLight);
  }
  Banner(e, 280, 30, 80, 120, 0x3A4A8A, pal::Gold);
  e.p.Rect(290, 160, 350, 240, Paint::Lit(pal::Gold, pal::AmberDark, 290, 160, 350, 240));  // the throne
  e.p.Rect(300, 190, 340, 230, pal::Blood);
  e.Flush();
  Glow(e, 320, 120, 200, pal::Amber, 0.2);
}

void WardGardenRecipe(Env& e) {
  Sky(e, 0x8FA8C8, 0xE0E4DC, 190, false);
  RoundTrees(e, 200, 9, 90, pal::RiverDark, pal::River, 21);
  Band(e, 195, 352, pal::River, pal::RiverDark, 0.3);
  e.p.Poly({{270, 352}, {370, 352}, {335, 195}, {305, 195}},
           Paint::Linear(pal::StoneLight, pal::Stone, 0, 195, 0, 352));
  e.Flush();
  for (int i = 0; i < 3; ++i) {
    // Each pair stands farther out, lower and larger than the one before (90, 114, 138 high), so
    // the two rows seem to come toward the viewer. 230 and 410 are mirrored at 320.
    Statue(e, 230 - i * 70, 250 + i * 30, 90 + i * 24, pal::Stone, true);
    Statue(e, 410 + i * 70, 250 + i * 30, 90 + i * 24, pal::Stone, true);
  }
  Mist(e, 220, 30, pal::Mist, 0.3);
}

void SouthGateRecipe(Env& e) {
  Sky(e, 0x3A2E3A, 0xC97B5A, 220, false);
  Smoke(e, 120, 200, 180);
  Battlements(e, 0, 640, 120, 290, pal::Stone);
  Tower(e, 180, 70, 80, 290, pal::Stone, pal::Blood);
  Tower(e, 390, 70, 80, 290, pal::Stone, pal::Blood);
  // the open gateway: the way in, dark, the Mist beyond it
  std::vector<Pt> way = {{262, 290}, {262, 200}};
  // The half ellipse spans 262 to 378 and peaks at 200 - 44 = 156, which is where the bar of the
  // portcullis below is placed.
  for (int k = 0; k <= 16; ++k) way.push_back({320 - 58 * std::cos(kPi * k / 16), 200 - 44 * std::sin(kPi * k / 16)});
  way.push_back({378, 290});
  e.p.Poly(way, Paint::Linear(pal::Slate, pal::Night, 0, 156, 0, 290));
  e.Flush();
  Glow(e, 320, 250, 70, pal::HazeLight, 0.6);
  // the portcullis drawn up: only its teeth show under the arch
  e.p.Rect(266, 156, 374, 164, pal::EarthDark);
  for (int i = 0; i < 6; ++i) {
    const double x = 268.0 + i * 20;
    e.p.Poly({{x, 164}, {x + 8, 164}, {x + 4, 176}}, pal::EarthDark);
  }
  // the two gate leaves swung outward against the wall
  e.p.Poly({{262, 206}, {222, 214}, {222, 300}, {262, 290}},
           Paint::Lit(pal::Earth, pal::EarthDark, 222, 206, 262, 300));
  e.p.Poly({{378, 206}, {418, 214}, {418, 300}, {378, 290}},
           Paint::Lit(pal::Earth, pal::EarthDark, 378, 206, 418, 300));
  for (int k = 0; k < 3; ++k) {
    e.p.Line(224, 228 + k * 26, 260, 222 + k * 26, 2, pal::Ink);
    e.p.Line(380, 222 + k * 26, 416, 228 + k * 26, 2, pal::Ink);
  }
  e.Flush();
  // the moat and the bridge in front of the gate
  WaterBand(e, 290, 318, pal::WaterDeep, pal::WaterAbyss, pal::Haze);
  Band(e, 318, 352, pal::EarthDark, pal::Ink, 0.3);
  // Painted after the water and the bank so that it crosses both; its far edge has the width of
  // the gateway, 262 to 378.
  e.p.Poly({{262, 290}, {378, 290}, {400, 352}, {240, 352}},
           Paint::Linear(pal::EarthLight, pal::Earth, 0, 290, 0, 352));
  e.p.Rect(236, 300, 244, 352, pal::InkLight);
  e.p.Rect(396, 300, 404, 352, pal::InkLight);
  e.Flush();
  // the Mist flowing out of the gateway and over the bridge
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < 180) return;
    // The tongue of mist widens with the distance from the gate: half width 40 at y 180 and 229 at
    // the bottom edge.
    const double spread = 40 + (dy - 180) * 1.1, d = std::fabs(dx - 320) / spread;
    if (d > 1) return;
    const double n = Fbm(dx / 40.0, dy / 14.0, e.seed + 61, 4);
    px = Mix(px, pal::Mist, (1 - d * d) * std::clamp(n * 1.7 - 0.35, 0.0, 1.0) * 0.75);
  });
  Fire(e, 560, 290, 60, 22);
  Mist(e, 330, 26, pal::Haze, 0.5);
}

void MountainPassRecipe(Env& e) {
  Sky(e, 0x6F7F99, 0xDCE2EA, 200, false);
  Ridge(e, 160, 120, 110, pal::Haze, pal::Slate, 23, 2, 96);
  // The nearer ridge has its own, lower snow line, as its crests lie lower too: about 133 to 216,
  // so 168 whitens just the upper part.
  Ridge(e, 230, 90, 90, pal::Stone, pal::StoneDark, 24, 2, 168);
  Ridge(e, 300, 50, 70, pal::StoneDark, pal::Slate, 25);
  e.p.Poly({{200, 352}, {440, 352}, {340, 250}, {310, 250}},
           Paint::Linear(pal::EarthLight, pal::Earth, 0, 250, 0, 352));
  e.Flush();
  Conifers(e, 320, 8, 70, pal::RiverDeep, pal::RiverDark, 26);
  Mist(e, 180, 30, pal::White, 0.4);
}

void MonasteryRecipe(Env& e) {
  Sky(e, pal::Slate, pal::Haze, 200, false);
  Ridge(e, 180, 40, 200, pal::Haze, pal::Slate, 27);
  Battlements(e, 180, 460, 120, 240, pal::StoneDark);
  Tower(e, 290, 60, 60, 240, pal::StoneDark, pal::Slate);
  e.p.Rect(240, 160, 256, 200, pal::Night);
  e.p.Rect(390, 160, 406, 200, pal::Night);
  e.Flush();
  WaterBand(e, 220, 352, pal::Haze, pal::WaterAbyss, pal::Mist);
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {  // reflection
    // The reflection is as wide as the walls, 180 to 460. Its noise has a fixed seed, so the
    // ripples do not change with the place's seed.
    if (dy > 240 && dy < 330 && dx > 180 && dx < 460 && Noise(dx / 8, dy / 3, 5) > 0.5)
      px = Mix(px, pal::StoneDark, 0.4);
  });
  // Covers 190 to 270 and so softens the straight line where the water meets the walls at 220.
  Mist(e, 230, 40, pal::Mist, 0.55);
}

void MistLakeRecipe(Env& e) {
  Sky(e, pal::Slate, pal::Mist, 180, false);
  Ridge(e, 170, 30, 220, pal::HazeLight, pal::Haze, 28);
  WaterBand(e, 175, 352, pal::HazeLight, pal::Slate, pal::Mist);
  // the castle on the lake where the causeway ends: walls, spires, sickly windows
  const TColor wall = 0x4A5670, dark = pal::SlateLight;
  Battlements(e, 420, 600, 150, 212, wall);
  Tower(e, 440, 30, 96, 212, wall, dark);
  Tower(e, 494, 44, 52, 212, wall, dark);
  Tower(e, 560, 30, 104, 212, wall, dark);
  // These are the middles of the three towers above, such as 440 + 30 / 2 = 455; a tower that
  // moves needs its window moved too.
  for (double x : {455.0, 516.0, 575.0}) e.p.Rect(x - 3, 170, x + 3, 182, pal::Sickly);
  e.p.Rect(500, 184, 532, 212, pal::NightDeep);
  e.p.Ellipse(516, 184, 16, 12, pal::NightDeep);
  e.Flush();
  Glow(e, 516, 120, 90, pal::Sickly, 0.12);
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {  // its reflection
    if (dy > 214 && dy < 262 && dx > 420 && dx < 600 && Noise(dx / 6, dy / 2.5, 9) > 0.45)
      px = Mix(px, wall, 0.45 * (1 - (dy - 214) / 48));
  });
  e.p.Poly({{0, 296}, {640, 206}, {640, 226}, {0, 336}},
           Paint::Linear(pal::StoneLight, pal::StoneDark, 0, 210, 0, 330));  // the causeway
  e.Flush();
  // The causeway climbs 90 units over 640, or 11.25 per 80; the step of 11.2 keeps the posts in
  // line with its edge.
  for (int i = 0; i < 8; ++i) e.p.Rect(20 + i * 80, 296 - i * 11.2, 26 + i * 80, 330 - i * 11.2, pal::StoneDark);
  e.Flush();
  Mist(e, 140, 40, pal::Mist, 0.45, 29);
  Mist(e, 300, 40, pal::Mist, 0.5, 30);
}

void MistThroneRecipe(Env& e) {
  Hall(e, 0x1E2232, pal::Slate);
  Carpet(e, 240, 400, 0x3A2E52);
  for (int i = 0; i < 4; ++i) {
    // Same mirrored layout as in the court, here 24 wide: 576 + 24 = 600.
    Pillar(e, 40 + i * 64, 24, 20, 270 + i * 8, pal::Slate);
    Pillar(e, 576 - i * 64, 24, 20, 270 + i * 8, pal::Slate);
  }
  e.p.Poly({{280, 240}, {290, 90}, {320, 60}, {350, 90}, {360, 240}},
           Paint::Lit(pal::SlateLight, pal::NightDeep, 280, 60, 360, 240));
  e.p.Ellipse(320, 110, 8, 8, pal::Sickly);
  e.Flush();
  Glow(e, 320, 120, 140, pal::Sickly, 0.25);
  Mist(e, 260, 60, pal::Haze, 0.6, 31);
  Mist(e, 60, 40, pal::Haze, 0.3, 32);
}

void DawnRecipe(Env& e) {
  Sky(e, 0x5A78A8, 0xF4C867, 200, false);
  Clouds(e, 0xF2B87A, 30, 150, 0.6);
  // Laid on before the ridge, so the light stays behind the hills instead of washing over them.
  Glow(e, 320, 200, 300, pal::Gold, 0.5);
  Ridge(e, 200, 60, 190, 0x8A86A8, 0x6A6A88, 33);
  Terraces(e, 220, 5, pal::Reed, pal::WaterLight);
  Lantern(e, 120, 260, true);
  Lantern(e, 520, 260, true);
}

void FerryDayRecipe(Env& e) {
  Sky(e, 0x7FA8D8, 0xE8EEF0, 190, false);
  Clouds(e, pal::White, 20, 110, 0.7);
  Ridge(e, 180, 40, 160, pal::HazeLight, pal::Haze, 34);
  House(e, 60, 205, 60, 40, pal::Parchment, pal::Ember, true);
  House(e, 140, 208, 46, 32, pal::Parchment, pal::EmberDark, false);
  House(e, 520, 204, 70, 44, pal::Parchment, pal::Ember, true);
  WaterBand(e, 205, 352, pal::WaterLight, pal::Water, pal::White);
  e.p.Rect(230, 250, 420, 262, pal::Earth);
  for (int i = 0; i < 5; ++i) e.p.Rect(236 + i * 44, 262, 242 + i * 44, 300, pal::EarthDark);
  e.p.Poly({{300, 290}, {420, 290}, {400, 306}, {318, 306}}, pal::Earth);
  e.Flush();
  Lantern(e, 250, 210, false);
  Lantern(e, 400, 210, false);
  Reeds(e, 330, 40, pal::Reed, pal::Earth, 35);
}

void BurningVillageRecipe(Env& e) {
  // the terraced slope at dusk, the farm village on it in flames
  Sky(e, 0x2A1A24, 0xC8542A, 150, false);
  Clouds(e, 0x5A2A24, 10, 100, 0.7);
  Ridge(e, 125, 45, 200, 0x5A3A3A, 0x3A2A2E, 14);
  Smoke(e, 230, 180, 180);
  Smoke(e, 430, 175, 170);
  Terraces(e, 140, 7, 0x8A7A3A, 0x9A5A3A);
  House(e, 190, 188, 56, 30, pal::InkLight, pal::EmberDark, false, 16);
  House(e, 300, 180, 64, 34, pal::InkLight, pal::EmberDark, false, 18);
  House(e, 420, 190, 52, 28, pal::InkLight, pal::EmberDark, false, 15);
  House(e, 80, 242, 60, 34, pal::InkLight, pal::Night, true, 18);
  House(e, 520, 250, 66, 36, pal::InkLight, pal::Night, false, 18);
  // Each fire is centred on a house, as 190 + 56 / 2 = 218, and starts 12 to 14 units above its
  // foot. The house at 80 has none and keeps a lit window instead.
  Fire(e, 218, 176, 56, 41);
  Fire(e, 332, 168, 74, 42);
  Fire(e, 446, 178, 50, 43);
  Fire(e, 553, 236, 60, 44);
  RoundTrees(e, 300, 3, 50, 0x2A2A20, 0x4A3A28, 45);
  // sparks drifting up on the wind
  e.EachPixel([&](int x, int y, double dx, double dy, uint32_t& px) {
    // A spark per 700 design units on average, spread like the stars in Sky, but over the scenery
    // as well, since this runs last.
    if (dy < 170 && Hash(int(dx), int(dy), e.seed + 46) % 700 == 0) px = (x + y) % 2 ? pal::FireLight : pal::Fire;
  });
}

void InnNightRecipe(Env& e) {
  // the inn's common room: plank walls, a hearth, a laid table, the night at the window
  Band(e, 0, 250, 0x3A2A1E, pal::InkLight, 0.2);
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    if (dy < 250 && std::fmod(dx + 1000, 46) < 2) px = Shade(px, 0.7);
  });
  e.p.Rect(0, 36, 640, 50, pal::EarthDark);
  e.p.Rect(0, 236, 640, 250, pal::EarthDark);
  e.p.Rect(420, 80, 540, 176, pal::NightDeep);  // the window
  e.Flush();
  // The glass has to be flushed before this pass, or it would cover the stars. The window bars
  // follow after the moon for the same reason: they must lie in front of it.
  e.EachPixel([&](int x, int y, double dx, double dy, uint32_t& px) {
    if (dx > 420 && dx < 540 && dy > 80 && dy < 176 && Hash(int(dx), int(dy), e.seed + 50) % 300 == 0)
      px = Mix(px, pal::White, 0.5 + 0.3 * ((x + y) % 2));
  });
  Moon(e, 505, 104, 9, pal::Mist);
  e.p.Rect(414, 74, 546, 80, pal::Earth);
  e.p.Rect(414, 176, 546, 184, pal::Earth);
  e.p.Rect(477, 80, 483, 176, pal::Earth);
  e.p.Rect(420, 125, 540, 130, pal::Earth);
  // the hearth
  e.p.Rect(40, 120, 170, 250, Paint::Lit(pal::Stone, pal::StoneDark, 40, 120, 170, 250));
  e.p.Rect(62, 176, 148, 250, pal::Ink);
  e.p.Rect(30, 112, 180, 124, pal::StoneDark);
  e.Flush();
  // The opening spans 62 to 148 and 176 to 250. A fire 46 high at x 105 stays within it: its
  // flames reach 29 units to either side and up to 202.
  Fire(e, 105, 248, 46, 51);
  Band(e, 250, 352, pal::EarthDark, pal::Ink, 0.25);
  // the table with its bowls, steam rising
  e.p.Poly({{200, 262}, {470, 262}, {540, 312}, {140, 312}},
           Paint::Lit(pal::EarthLight, pal::Earth, 140, 262, 540, 312));
  e.p.Rect(150, 312, 530, 320, pal::EarthDark);
  e.p.Rect(160, 320, 172, 352, pal::EarthDark);
  e.p.Rect(508, 320, 520, 352, pal::EarthDark);
  for (int i = 0; i < 5; ++i) {
    const double x = 220 + i * 60, y = 280 + (i % 2) * 12;
    e.p.Ellipse(x, y, 18, 7, pal::ParchmentDark);
    e.p.Ellipse(x, y - 2, 14, 4, pal::Earth);
  }
  e.p.Ellipse(340, 270, 30, 10, pal::StoneDark);  // the pot
  e.Flush();
  // steam over the pot
  e.EachPixel([&](int, int, double dx, double dy, uint32_t& px) {
    // The steam runs 50 units up from y 262, swaying, while its half width grows from 6 to 16 and
    // it fades out at the top.
    const double t = (262 - dy) / 50;
    if (t < 0 || t > 1) return;
    const double d = std::fabs(dx - 340 - 6 * std::sin(t * 7)) / (6 + 10 * t);
    if (d < 1) px = Mix(px, pal::Mist, 0.35 * (1 - d) * (1 - t));
  });
  // the lantern over the table
  e.p.Line(330, 50, 330, 110, 1.5, pal::Ink);
  e.Flush();
  // The cord ends at 110, the top of a lamp box whose foot is at 122. The two glows after it come
  // last so that they warm the whole room.
  Lantern(e, 330, 122, true);
  Glow(e, 330, 220, 300, pal::Amber, 0.3);
  Glow(e, 105, 220, 160, pal::Fire, 0.25);
}

// Keys are the words used in scenes.txt and maps.txt. The table is built on the first call, which
// C++ makes safe even if several threads arrive together. A new place needs its function and an
// entry here.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> r = {
      {"fort_dusk", FortDuskRecipe},
      {"fort_dark", FortDarkRecipe},
      {"ferry_night", FerryNightRecipe},
      {"reed_marsh", ReedMarshRecipe},
      {"camp_night", CampNightRecipe},
      {"barn_camp", BarnCampRecipe},
      {"pass_camp", PassCampRecipe},
      {"lake_camp", LakeCampRecipe},
      {"stone_bridge", StoneBridgeRecipe},
      {"wolf_forest", WolfForestRecipe},
      {"terraced_fields", TerracedFieldsRecipe},
      {"burning_town", BurningTownRecipe},
      {"capital", CapitalRecipe},
      {"court", CourtRecipe},
      {"ward_garden", WardGardenRecipe},
      {"south_gate", SouthGateRecipe},
      {"mountain_pass", MountainPassRecipe},
      {"monastery", MonasteryRecipe},
      {"mist_lake", MistLakeRecipe},
      {"mist_throne", MistThroneRecipe},
      {"dawn", DawnRecipe},
      {"ferry_day", FerryDayRecipe},
      {"burning_village", BurningVillageRecipe},
      {"inn_night", InnNightRecipe},
  };
  return r;
}

// An amount of 0, the default, means the picture is not tinted.
struct SceneLine {
  std::string recipe;
  TColor tint = 0;
  double amount = 0;
};

// A line is "number name recipe", optionally followed by "tint colour amount". Names are appended
// to `names` in the same order as the returned lines, and the size of that list later tells
// BuildPictures how many backgrounds to expect. Any bad line throws.
std::vector<SceneLine> ReadScenes(const std::string& file, std::vector<std::string>& names) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::vector<SceneLine> out;
  std::string line;
  while (std::getline(in, line)) {
    // Without this, an empty line from a file with Windows line ends would not count as empty and
    // would fail the number check.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int n = 0;
    std::string name;
    SceneLine sl;
    s >> n >> name >> sl.recipe;
    std::string word;
    if (s >> word) {
      if (word != "tint") throw std::runtime_error("scenes.txt: unknown option " + word);
      std::string c;
      s >> c >> sl.amount;
      sl.tint = PaletteColour(c);
    }
    // The number must equal the position, so the third line has to start with 3. A line that does
    // not start with a number leaves n at 0 and is refused here too.
    if (n != int(out.size()) + 1) throw std::runtime_error("scenes.txt: numbers must run 1, 2, 3 ... (" + line + ")");
    if (!Recipes().count(sl.recipe)) throw std::runtime_error("scenes.txt: no recipe " + sl.recipe);
    names.push_back(name);
    out.push_back(sl);
  }
  return out;
}

}  // namespace

void RenderScene(Bitmap& b, const std::string& name) {
  auto it = Recipes().find(name);
  if (it == Recipes().end()) throw std::runtime_error("no place recipe " + name);
  // The seed comes from the length and first letter of the name, not from the size, so a place
  // looks the same as story background and as battle background. Renaming a recipe can change its
  // noise, and two names alike in both respects share a seed.
  Env e(b, Hash(int(name.size()), int(name[0]), 77));
  it->second(e);
}

// Fills src.sceneNames, so it must have returned before the number of backgrounds is read. Story
// pictures are numbered by their line in scenes.txt, battle backgrounds by the number given in
// maps.txt.
void BuildScenes(Out& out, ArtSources& src) {
  const std::vector<SceneLine> scenes = ReadScenes(out.content + "/art/scenes.txt", src.sceneNames);
  for (size_t i = 0; i < scenes.size(); ++i) {
    Bitmap b(640, 352);
    RenderScene(b, scenes[i].recipe);
    // The tint goes over the finished picture, so one recipe can serve several backgrounds in
    // different moods.
    if (scenes[i].amount > 0) Tint(b, 0, 0, 640, 352, scenes[i].tint, scenes[i].amount);
    char name[32];
    std::snprintf(name, sizeof name, "vl_bk%02zu", i + 1);
    out.Save(name, b, false);
  }
  for (const ArtSources::MapTheme& m : src.maps) {
    // Square, so of the 640 design units just the middle 352 are seen, from x 144 to 496.
    Bitmap b(240, 240);
    RenderScene(b, m.scene);
    char name[32];
    std::snprintf(name, sizeof name, "btl_bk%02d", m.number);
    out.Save(name, b, false);
  }
}

}  // namespace art
