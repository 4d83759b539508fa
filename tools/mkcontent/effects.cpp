// Sound effects named by the scripts: doors, footsteps, sword clashes, fire,
// thunder, waves, bells, wind. Each is synthesised from noise and partials,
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

// Deterministic noise so the build writes the same bytes every time.
struct Noise {
  uint32_t s = 12345;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return double(int32_t(s)) / 2147483648.0;
  }
};

// A one-pole low-pass, for rumbles and soft noise.
struct LowPass {
  double a, y = 0;
  explicit LowPass(double cutoff) : a(1.0 - std::exp(-2.0 * kPi * cutoff / kRate)) {}
  double operator()(double x) { return y += a * (x - y); }
};

using Sample = std::function<double(double t, Noise& n)>;

std::vector<int16_t> Render(double seconds, double gain, const Sample& f, uint32_t seed) {
  const int n = int(seconds * kRate);
  std::vector<int16_t> pcm(static_cast<size_t>(n));
  Noise noise{seed};
  const int fade = kRate / 200;  // 5 ms at each end
  for (int i = 0; i < n; ++i) {
    double v = f(double(i) / kRate, noise) * gain;
    if (i < fade) v *= double(i) / fade;
    if (n - 1 - i < fade) v *= double(n - 1 - i) / fade;
    v = std::fmax(-1.0, std::fmin(1.0, v));
    pcm[size_t(i)] = int16_t(std::lround(v * 32000.0));
  }
  return pcm;
}

double Env(double t, double attack, double decay) { return t < attack ? t / attack : std::exp(-(t - attack) / decay); }

}  // namespace

void BuildEffects(const Paths& p) {
  const auto dir = std::filesystem::path(p.game) / "snd";
  struct Effect {
    const char* name;
    double seconds;
    double gain;
    Sample f;
  };
  const Effect effects[] = {
      // A wooden door: a low knock, then the creak of the hinge.
      {"door.wav", 0.9, 0.8,
       [lp = LowPass(400)](double t, Noise& n) mutable {
         double knock = lp(n.Next()) * Env(t, 0.002, 0.05) * 3.0;
         double creak = t > 0.15 ? std::sin(2 * kPi * (180 + 60 * std::sin(t * 9)) * t) * 0.25 *
                                       Env(t - 0.15, 0.1, 0.25) * (0.6 + 0.4 * n.Next())
                                 : 0.0;
         return knock + creak;
       }},
      // Footsteps on earth: four soft thuds.
      {"step.wav", 1.6, 0.9,
       [lp = LowPass(300)](double t, Noise& n) mutable {
         double v = 0;
         for (int k = 0; k < 4; ++k) {
           double s = t - 0.4 * k;
           if (s >= 0) v += Env(s, 0.004, 0.04);
         }
         return lp(n.Next()) * v * 2.5;
       }},
      // Two blades meeting: a bright metallic ring over a burst of noise.
      {"sword.wav", 0.8, 0.45,
       [](double t, Noise& n) {
         double ring = 0;
         const double partials[] = {1230, 2467, 3311, 4590};
         for (int k = 0; k < 4; ++k) ring += std::sin(2 * kPi * partials[k] * t) / (k + 1);
         return ring * Env(t, 0.001, 0.18) + n.Next() * Env(t, 0.001, 0.02);
       }},
      // Fire: crackles over a low roar.
      {"fire.wav", 2.0, 0.7,
       [lp = LowPass(250)](double t, Noise& n) mutable {
         double roar = lp(n.Next()) * 1.6;
         double crackle = (n.Next() > 0.985) ? n.Next() : 0.0;
         double swell = 0.7 + 0.3 * std::sin(t * 3.1);
         return (roar + crackle) * swell;
       }},
      // Thunder: a sharp crack that rolls away.
      {"thunder.wav", 2.6, 1.0,
       [lp = LowPass(120), lp2 = LowPass(900)](double t, Noise& n) mutable {
         double x = n.Next();
         return lp(x) * 3.0 * Env(t, 0.01, 0.9) + lp2(x) * Env(t, 0.002, 0.08);
       }},
      // Waves on the river bank: noise that swells and falls.
      {"wave.wav", 3.0, 0.6,
       [lp = LowPass(600)](double t, Noise& n) mutable {
         double swell = std::pow(std::sin(kPi * t / 3.0), 2);
         return lp(n.Next()) * 2.0 * swell;
       }},
      // A small temple bell.
      {"bell.wav", 2.2, 0.35,
       [](double t, Noise&) {
         const double f[] = {660, 1583, 2772};
         double v = 0;
         for (int k = 0; k < 3; ++k) v += std::sin(2 * kPi * f[k] * t) * Env(t, 0.003, 0.8 / (k + 1));
         return v;
       }},
      // Wind over the lakes.
      {"wind.wav", 3.0, 0.7,
       [lp = LowPass(500)](double t, Noise& n) mutable {
         double gust = 0.5 + 0.5 * std::sin(t * 2.2) * std::sin(t * 0.9);
         return lp(n.Next()) * 2.2 * gust * std::sin(kPi * t / 3.0);
       }},
  };
  uint32_t seed = 1;
  for (const Effect& e : effects) WriteWave((dir / e.name).string(), Render(e.seconds, e.gain, e.f, seed++), kRate);
  std::printf("mkcontent: %zu sound effects\n", std::size(effects));
}

}  // namespace mk
