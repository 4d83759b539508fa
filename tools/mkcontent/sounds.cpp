// The shell's three sounds, synthesised: snd/ok.wav (a bright two-note
// chime), snd/cancel.wav (a low wooden knock) and snd/sub.wav (the chapter
// card's temple gong). 16-bit mono PCM; every sound fades in over a few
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
    // cancel: a low wooden knock, 120 ms: the few stiff, quickly damped modes of
    // a block of hardwood, struck by a short tick of felt-soft noise.
    std::vector<double> b(size_t(0.12 * kRate), 0.0);
    const std::vector<Partial> wood = {
        {1, 1, 0.022}, {2.37, 0.55, 0.012}, {3.91, 0.3, 0.007}, {5.72, 0.16, 0.004}, {1.53, 0.2, 0.009}};
    Strike(b, 0.0, 290.0, 1.0, wood);
    WhiteNoise n;
    double lp = 0;
    for (size_t i = 0; i < size_t(0.006 * kRate); ++i) {
      lp += 0.15 * (n.Next() - lp);
      b[i] += lp * 1.6 * (1 - double(i) / (0.006 * kRate));
    }
    Write(dir + "cancel.wav", b, 0.55, 0.001, 0.02);
  }
  {
    // sub: a temple gong, 1.5 s. Its partials lie at the inharmonic ratios of a
    // struck plate, each a close pair that beats; the low ones ring longest, the
    // high ones bloom a moment after the stroke, and the pitch sinks a little
    // as the first shock of the mallet dies.
    struct Mode {
      double ratio, gain, rise, decay;
    };
    const Mode modes[] = {{1.00, 0.50, 0.004, 1.20},
                          {1.52, 0.75, 0.010, 1.00},
                          {2.00, 0.35, 0.030, 0.80},
                          {2.43, 0.60, 0.050, 0.70},
                          {2.89, 0.40, 0.080, 0.60},
                          {3.42, 0.50, 0.120, 0.55},
                          {4.11, 0.30, 0.150, 0.45},
                          {4.64, 0.25, 0.180, 0.40},
                          {5.37, 0.18, 0.200, 0.32},
                          {6.13, 0.12, 0.220, 0.28},
                          {7.06, 0.08, 0.250, 0.22},
                          {0.61, 0.35, 0.004, 0.90},
                          // the shimmer above
                          {8.27, 0.07, 0.20, 0.20},
                          {9.58, 0.06, 0.18, 0.17},
                          {11.3, 0.05, 0.16, 0.14},
                          {13.2, 0.04, 0.14, 0.12},
                          {15.7, 0.03, 0.12, 0.10},
                          {18.6, 0.025, 0.10, 0.08},
                          {22.1, 0.02, 0.08, 0.07}};
    const double base = 138.0;
    std::vector<double> b(size_t(1.5 * kRate), 0.0);
    for (const Mode& m : modes)
      for (const double detune : {1.0, 1.0037}) {
        double phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
          const double t = double(i) / kRate;
          const double f = base * m.ratio * detune * (1 + 0.012 * std::exp(-t / 0.2));
          phase += 2 * kPi * f / kRate;
          b[i] += 0.5 * m.gain * (1 - std::exp(-t / m.rise)) * std::exp(-t / m.decay) * std::sin(phase);
        }
      }
    // the mallet's soft thump
    WhiteNoise n;
    double lp = 0;
    for (size_t i = 0; i < size_t(0.03 * kRate); ++i) {
      lp += 0.05 * (n.Next() - lp);
      b[i] += lp * 6.0 * std::exp(-double(i) / (0.008 * kRate));
    }
    Write(dir + "sub.wav", b, 0.7, 0.002, 0.25);
  }
}

}  // namespace mk
