// The shell's three sounds, synthesised: snd/ok.wav (a bright two-note
// chime), snd/cancel.wav (a soft falling blip) and snd/sub.wav (the chapter
// card's bell). 16-bit mono PCM; every sound fades in over a few
// milliseconds and out at its end, so it starts and stops without a click.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkcontent.h"

namespace mk {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

struct Partial {
  double ratio, gain, decay;  // frequency ratio, level, decay time constant (s)
};

// A struck tone: partials with their own exponential decays.
void Strike(std::vector<double>& buf, double start, double freq, double level, const std::vector<Partial>& partials) {
  const size_t s0 = size_t(start * kRate);
  for (size_t i = s0; i < buf.size(); ++i) {
    const double t = double(i - s0) / kRate;
    double v = 0;
    for (const Partial& p : partials) v += p.gain * std::exp(-t / p.decay) * std::sin(2 * kPi * freq * p.ratio * t);
    const double attack = std::min(1.0, t / 0.003);
    buf[i] += level * attack * v;
  }
}

// Normalises to `peak`, fades the edges and writes a RIFF WAVE file.
void Write(const std::string& file, std::vector<double> buf, double peak, double fadeIn, double fadeOut) {
  double m = 0;
  for (double v : buf) m = std::max(m, std::fabs(v));
  if (m <= 0) throw std::runtime_error("silent sound " + file);
  const size_t fi = size_t(fadeIn * kRate), fo = size_t(fadeOut * kRate);
  std::vector<int16_t> pcm(buf.size());
  for (size_t i = 0; i < buf.size(); ++i) {
    double g = peak / m;
    if (i < fi) g *= double(i) / double(fi);
    if (i + fo >= buf.size()) g *= double(buf.size() - 1 - i) / double(fo);
    pcm[i] = int16_t(std::lround(std::clamp(buf[i] * g, -1.0, 1.0) * 32767));
  }
  WriteWave(file, pcm, kRate);
}

}  // namespace

void BuildSounds(const Paths& p) {
  const std::string dir = p.game + "/snd/";
  {
    // ok: A5 then E6, glassy partials, 150 ms.
    std::vector<double> b(size_t(0.15 * kRate), 0.0);
    const std::vector<Partial> chime = {{1, 1, 0.06}, {2, 0.35, 0.03}, {3.01, 0.12, 0.02}};
    Strike(b, 0.0, 880.0, 0.8, chime);
    Strike(b, 0.055, 1318.5, 1.0, chime);
    Write(dir + "ok.wav", b, 0.6, 0.002, 0.02);
  }
  {
    // cancel: a sine falling from 620 to 310 Hz over 120 ms, softly rounded.
    std::vector<double> b(size_t(0.12 * kRate), 0.0);
    double phase = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = double(i) / kRate, u = t / 0.12;
      const double f = 620.0 * std::pow(0.5, u);
      phase += 2 * kPi * f / kRate;
      const double env = std::sin(kPi * std::min(1.0, u * 1.1)) * (1 - 0.4 * u);
      b[i] = env * (std::sin(phase) + 0.15 * std::sin(2 * phase));
    }
    Write(dir + "cancel.wav", b, 0.5, 0.004, 0.015);
  }
  {
    // sub: a temple bell on G3 with inharmonic partials and a slow beat, 1.5 s.
    std::vector<double> b(size_t(1.5 * kRate), 0.0);
    const std::vector<Partial> bell = {{0.5, 0.5, 0.9},    {1, 1, 0.7},      {1.006, 0.6, 0.7}, {2.0, 0.45, 0.4},
                                       {2.76, 0.35, 0.28}, {3.9, 0.2, 0.18}, {5.4, 0.12, 0.1}};
    Strike(b, 0.0, 196.0, 1.0, bell);
    Write(dir + "sub.wav", b, 0.7, 0.003, 0.25);
  }
}

}  // namespace mk
