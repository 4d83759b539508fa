// Sound effects named by the scripts: doors, footsteps, sword clashes, fire,
// thunder, surf, bells, wind. Each is synthesised from noise and partials,
// with a short fade in and out so it starts and ends without a click.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkcontent.h"

namespace mk {
namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Noise = WhiteNoise;

// A one-pole low-pass, for rumbles and soft noise.
struct LowPass {
  double a, y = 0;
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

// A state-variable filter whose centre may move from sample to sample: low-
// and band-pass outputs, damping 1/Q.
struct Svf {
  double damping, low = 0, band = 0;
  explicit Svf(double q) : damping(1.0 / q) {}
  void operator()(double x, double centre) {
    const double f = 2.0 * std::sin(kPi * std::fmin(centre, kRate / 6.0) / kRate);
    low += f * band;
    band += f * (x - low - damping * band);
  }
};

// A smooth bump: 1 at `at`, falling off over `width` seconds.
double Bump(double t, double at, double width) { return std::exp(-std::pow((t - at) / width, 2)); }

using Sample = std::function<double(double t, Noise& n)>;

// Renders `seconds` of f at `gain`; a sound whose peak would pass full scale is
// brought down to it as a whole instead of clipping.
std::vector<int16_t> Render(double seconds, double gain, const Sample& f, uint32_t seed) {
  const int n = int(seconds * kRate);
  std::vector<double> v(static_cast<size_t>(n));
  Noise noise{seed};
  const int fade = kRate / 200;  // 5 ms at each end
  double peak = 0;
  for (int i = 0; i < n; ++i) {
    double x = f(double(i) / kRate, noise) * gain;
    if (i < fade) x *= double(i) / fade;
    if (n - 1 - i < fade) x *= double(n - 1 - i) / fade;
    v[size_t(i)] = x;
    peak = std::fmax(peak, std::fabs(x));
  }
  const double scale = peak > 0.99 ? 0.99 / peak : 1.0;
  std::vector<int16_t> pcm(v.size());
  for (size_t i = 0; i < v.size(); ++i) pcm[i] = int16_t(std::lround(v[i] * scale * 32000.0));
  return pcm;
}

double Env(double t, double attack, double decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

// A wooden door: a low knock, then the creak of the hinge.
Sample Door() {
  return [lp = LowPass(400)](double t, Noise& n) mutable {
    double knock = lp(n.Next()) * Env(t, 0.002, 0.05) * 3.0;
    double creak = t > 0.15 ? std::sin(2 * kPi * (180 + 60 * std::sin(t * 9)) * t) * 0.25 * Env(t - 0.15, 0.1, 0.25) *
                                  (0.6 + 0.4 * n.Next())
                            : 0.0;
    return knock + creak;
  };
}

// Footsteps on earth: four steps, each a heel's thud and the lighter roll
// of the sole after it, no two alike in time, weight or brightness (a walker
// is never a metronome), the last the softest as the walker stops.
Sample Step() {
  struct Footfall {
    double at, weight, bright;
  };
  static constexpr Footfall kSteps[] = {{0.0, 1.0, 0.35}, {0.43, 0.8, 0.6}, {0.81, 0.95, 0.25}, {1.24, 0.6, 0.5}};
  return [dull = LowPass(260), grit = LowPass(1400)](double t, Noise& n) mutable {
    const double x = n.Next(), low = dull(x), high = grit(x) - low;
    double v = 0;
    for (const Footfall& f : kSteps) {
      const double s = t - f.at;
      if (s < 0) continue;
      const double heel = Env(s, 0.004, 0.035), sole = s > 0.05 ? Env(s - 0.05, 0.01, 0.05) * 0.45 : 0.0;
      v += f.weight * (low * 2.5 * (heel + sole) + high * f.bright * 1.2 * sole);
    }
    return v;
  };
}

// Two blades meeting: a bright metallic ring over a burst of noise.
Sample Sword() {
  return [](double t, Noise& n) {
    double ring = 0;
    const double partials[] = {1230, 2467, 3311, 4590};
    for (int k = 0; k < 4; ++k) ring += std::sin(2 * kPi * partials[k] * t) / (k + 1);
    return ring * Env(t, 0.001, 0.18) + n.Next() * Env(t, 0.001, 0.02);
  };
}

// Fire: a roar with crackles that burns down to embers: full for half a
// second, then dying away, the crackles thinning out with it.
Sample Fire() {
  return [lp = LowPass(250), snap = LowPass(3000)](double t, Noise& n) mutable {
    const double life = t < 0.5 ? 1.0 : std::exp(-(t - 0.5) / 0.38);
    const double roar = lp(n.Next()) * 1.6 * (0.75 + 0.25 * std::sin(t * 7.3) * std::sin(t * 3.1));
    const double chance = 0.012 * life;
    const double crackle = (n.Next() * 0.5 + 0.5 < chance) ? snap(n.Next() * 2.5) : snap(0.0);
    return roar * life + crackle * std::sqrt(life);
  };
}

// Thunder: a sharp crack that rolls away.
Sample Thunder() {
  return [lp = LowPass(120), lp2 = LowPass(900)](double t, Noise& n) mutable {
    double x = n.Next();
    return lp(x) * 3.0 * Env(t, 0.01, 0.9) + lp2(x) * Env(t, 0.002, 0.08);
  };
}

// Surf: the wave rises as a darkening rumble, breaks in a bright crash,
// then washes back up the bank as a fizzing hiss that fades.
Sample Wave() {
  return [body = Svf(0.8), hiss = LowPass(1500), fizz = LowPass(30)](double t, Noise& n) mutable {
    const double x = n.Next();
    const double rise = t < 0.95 ? std::pow(t / 0.95, 2) : std::exp(-(t - 0.95) / 0.35);
    body(x, 150 + 2600 * rise);  // the cutoff opens as the wave rises and breaks
    const double crash = body.low * (0.4 + 2.2 * rise);
    const double bubbles = 0.55 + 2.5 * std::fabs(fizz(n.Next()));
    const double wash = t < 0.9 ? 0.0 : (x - hiss(x)) * (1 - std::exp(-(t - 0.9) / 0.08)) * std::exp(-(t - 0.9) / 0.9);
    return (crash + wash * bubbles * 0.9) * std::fmin(1.0, (3.0 - t) / 0.3);
  };
}

// Still water at a shore: small laps of different sizes against the bank
// over a faint murmur, with no wave that rises or breaks.
Sample Lap() {
  struct Lapping {
    double at, size;
  };
  static constexpr Lapping kLaps[] = {{0.35, 0.8}, {0.95, 0.5}, {1.55, 1.0}, {2.05, 0.45}, {2.6, 0.7}};
  return [water = Svf(2.5), murmur = LowPass(500)](double t, Noise& n) mutable {
    const double x = n.Next();
    double lap = 0;
    for (const Lapping& l : kLaps) lap += l.size * Bump(t, l.at, 0.07);
    water(x, 380 + 500 * lap);
    return (water.band * 1.6 * lap + murmur(x) * 0.25) * std::fmin(1.0, t / 0.2) * std::fmin(1.0, (3.0 - t) / 0.3);
  };
}

// A camp fire that goes on burning: a low steady roar and a few bright
// crackles, no dying away (it is set between pages while the fire burns).
Sample Embers() {
  return [lp = LowPass(220), snap = LowPass(3200)](double t, Noise& n) mutable {
    const double roar = lp(n.Next()) * 1.1 * (0.8 + 0.2 * std::sin(t * 5.1));
    const double crackle = (n.Next() * 0.5 + 0.5 < 0.01) ? snap(n.Next() * 2.5) : snap(0.0);
    return (roar + crackle) * std::fmin(1.0, t / 0.25) * std::fmin(1.0, (1.6 - t) / 0.4);
  };
}

// A small temple bell.
Sample Bell() {
  return [](double t, Noise&) {
    const double f[] = {660, 1583, 2772};
    double v = 0;
    for (int k = 0; k < 3; ++k) v += std::sin(2 * kPi * f[k] * t) * Env(t, 0.003, 0.8 / (k + 1));
    return v;
  };
}

// Wind over the lakes in three gusts: the howl rises in pitch and
// level with each gust and sinks to a breath between them.
Sample Wind() {
  return [howl = Svf(6.0), air = LowPass(900)](double t, Noise& n) mutable {
    const double gust = 0.12 + 0.9 * Bump(t, 0.6, 0.32) + 0.6 * Bump(t, 1.5, 0.2) + 1.0 * Bump(t, 2.3, 0.36);
    const double x = n.Next();
    howl(x, 260 + 520 * gust + 40 * std::sin(t * 13.0));
    return (howl.band * 3.5 + air(x) * 0.8) * gust * std::fmin(1.0, t / 0.15) * std::fmin(1.0, (3.0 - t) / 0.3);
  };
}

}  // namespace

void BuildSoundEffects(const Paths& p) {
  const auto dir = std::filesystem::path(p.game) / "snd";
  struct Effect {
    const char* name;
    double seconds;
    double gain;
    Sample f;
  };
  const Effect effects[] = {
      {"door.wav", 0.9, 0.8, Door()},     {"step.wav", 1.6, 0.9, Step()},       {"sword.wav", 0.8, 0.45, Sword()},
      {"fire.wav", 2.0, 0.7, Fire()},     {"thunder.wav", 2.6, 1.0, Thunder()}, {"wave.wav", 3.0, 0.45, Wave()},
      {"bell.wav", 2.2, 0.35, Bell()},    {"wind.wav", 3.0, 0.14, Wind()},      {"lap.wav", 3.0, 0.35, Lap()},
      {"embers.wav", 1.6, 0.5, Embers()},
  };
  uint32_t seed = 1;
  for (const Effect& e : effects) WriteWave((dir / e.name).string(), Render(e.seconds, e.gain, e.f, seed++), kRate);
  std::printf("mkcontent: %zu sound effects\n", std::size(effects));
}

}  // namespace mk
