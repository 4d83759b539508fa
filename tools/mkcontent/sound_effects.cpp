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

// Footsteps on earth: four soft thuds.
Sample Step() {
  return [lp = LowPass(300)](double t, Noise& n) mutable {
    double v = 0;
    for (int k = 0; k < 4; ++k) {
      double s = t - 0.4 * k;
      if (s >= 0) v += Env(s, 0.004, 0.04);
    }
    return lp(n.Next()) * v * 2.5;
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
      {"door.wav", 0.9, 0.8, Door()},  {"step.wav", 1.6, 0.9, Step()},       {"sword.wav", 0.8, 0.45, Sword()},
      {"fire.wav", 2.0, 0.7, Fire()},  {"thunder.wav", 2.6, 1.0, Thunder()}, {"wave.wav", 3.0, 0.45, Wave()},
      {"bell.wav", 2.2, 0.35, Bell()}, {"wind.wav", 3.0, 0.14, Wind()},
  };
  uint32_t seed = 1;
  for (const Effect& e : effects) WriteWave((dir / e.name).string(), Render(e.seconds, e.gain, e.f, seed++), kRate);
  std::printf("mkcontent: %zu sound effects\n", std::size(effects));
}

}  // namespace mk
