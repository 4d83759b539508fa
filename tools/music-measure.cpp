// music-measure GS.wav GM.wav GS.mid GM.mid: compares the renders of one track
// in its two sets (each render holds the file played twice, back to back, as
// the game loops it) and prints one line:
//   loop_s rms_gs_db rms_gm_db wave_corr env_corr seam_gs_db seam_gm_db bars_db gap_ms
// rms: the first pass, mono, dB of full scale; wave_corr: the sample-by-sample
// correlation of the first passes; env_corr: the correlation of their band
// envelopes (third-octave bands, 46 ms frames, each band's mean removed), which
// stays high when the two sets play the same parts with other tones; seam: the
// level step (dB) from the last 50 ms of the first pass to the first 50 ms of
// the second; bars: the median size of the same step at the track's own bar
// lines, for scale; gap: how late the second pass starts after the loop length.
//
// music-measure --stereo WAV SECONDS: the loudness as it is heard, of the
// first SECONDS of a render (0: all of it), one line:
//   lufs lr_corr lr_corr_min at_s start_lufs
// lufs: integrated loudness of the two channels (EBU R128: K-weighting, 400 ms
// blocks, the absolute gate at -70 LUFS and the relative one 10 LU below);
// lr_corr: the correlation of the left and right channels; lr_corr_min: the
// lowest correlation over 3 s windows (1 s apart) that are no more than 10 LU
// under the integrated loudness, so a part that cancels between the channels
// shows even where the rest of the track hides it; at_s: where that window
// starts (seconds); start_lufs: the loudness of the first 3 s, what the
// player hears each time the game starts the file again.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Midi.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> ReadAll(const char* file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(const std::vector<uint8_t>& b, size_t o, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(o + i);
  return v;
}

struct Wave {
  int rate = 0;
  std::vector<double> mono;         // (left + right) / 2, full scale 1
  std::vector<double> left, right;  // the channels (a mono file: both the same)
};

Wave ReadWave(const char* file) {
  const auto b = ReadAll(file);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") throw std::runtime_error("not a wave file");
  Wave w;
  int channels = 0, bits = 0;
  for (size_t o = 12; o + 8 <= b.size();) {
    const std::string id(b.begin() + long(o), b.begin() + long(o) + 4);
    const uint32_t len = Le(b, o + 4, 4);
    if (id == "fmt ") {
      channels = int(Le(b, o + 10, 2));
      w.rate = int(Le(b, o + 12, 4));
      bits = int(Le(b, o + 22, 2));
    } else if (id == "data") {
      if (bits != 16 || channels < 1) throw std::runtime_error("expects 16-bit PCM");
      const size_t frames = std::min<size_t>(len, b.size() - o - 8) / size_t(2 * channels);
      w.mono.resize(frames);
      w.left.resize(frames);
      w.right.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        double v = 0;
        for (int c = 0; c < channels; ++c) v += int16_t(Le(b, o + 8 + (f * channels + c) * 2, 2));
        w.mono[f] = v / channels / 32768.0;
        w.left[f] = int16_t(Le(b, o + 8 + f * channels * 2, 2)) / 32768.0;
        w.right[f] = int16_t(Le(b, o + 8 + (f * channels + (channels > 1 ? 1 : 0)) * 2, 2)) / 32768.0;
      }
    }
    o += 8 + len + (len & 1);
  }
  return w;
}

// The loop of a Standard MIDI File: its length in seconds (one tempo) and its bar.
struct Loop {
  double seconds = 0, barSeconds = 0;
};

Loop ReadLoop(const char* file) {
  const auto b = ReadAll(file);
  plat::midi::Header header;
  std::vector<plat::midi::Chunk> chunks;
  if (!plat::midi::ReadChunks(b, header, chunks) || header.division == 0)
    throw std::runtime_error(std::string("not a MIDI file: ") + file);
  double usPerQuarter = 500000;
  int num = 4, den = 4;
  uint64_t end = 0;
  for (const plat::midi::Chunk& c : chunks) {
    if (!c.IsTrack()) continue;
    plat::midi::TrackReader reader(c);
    plat::midi::Event e;
    plat::midi::Read read;
    while ((read = reader.Next(e)) == plat::midi::Read::Event) {
      if (e.IsMeta(0x51) && e.size == 3) usPerQuarter = plat::midi::Be24(e.data);
      if (e.IsMeta(0x58) && e.size >= 2) num = e.data[0], den = 1 << e.data[1];
      end = std::max(end, e.tick);
    }
    if (c.cut || read == plat::midi::Read::Cut) throw std::runtime_error(std::string("a cut MIDI file: ") + file);
  }
  Loop l;
  l.seconds = double(end) / header.division * usPerQuarter / 1e6;
  l.barSeconds = 4.0 * num / den * usPerQuarter / 1e6;
  return l;
}

double Db(double power) { return 10 * std::log10(std::max(power, 1e-12)); }

double Power(const std::vector<double>& x, size_t from, size_t to) {
  double s = 0;
  to = std::min(to, x.size());
  for (size_t i = from; i < to; ++i) s += x[i] * x[i];
  return to > from ? s / double(to - from) : 0;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= double(n), mb /= double(n);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> u = 1;
      for (size_t k = 0; k < len / 2; ++k, u *= w) {
        const auto x = a[i + k], y = a[i + k + len / 2] * u;
        a[i + k] = x + y;
        a[i + k + len / 2] = x - y;
      }
    }
  }
}

// Band envelopes in dB: frames x third-octave bands from 50 Hz to 12.5 kHz.
std::vector<std::vector<double>> Envelopes(const std::vector<double>& x, size_t n, int rate) {
  const size_t frame = 2048, hop = 2048;
  std::vector<double> edges;
  for (double f = 50; f < 12500; f *= std::pow(2.0, 1.0 / 3)) edges.push_back(f);
  std::vector<std::vector<double>> env;
  for (size_t s = 0; s + frame <= n; s += hop) {
    std::vector<std::complex<double>> a(frame);
    for (size_t i = 0; i < frame; ++i) a[i] = x[s + i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / frame));
    Fft(a);
    std::vector<double> bands(edges.size() - 1, 0.0);
    for (size_t k = 1; k < frame / 2; ++k) {
      const double f = double(k) * rate / double(frame);
      const auto it = std::upper_bound(edges.begin(), edges.end(), f);
      if (it == edges.begin() || it == edges.end()) continue;
      bands[size_t(it - edges.begin() - 1)] += std::norm(a[k]);
    }
    for (double& v : bands) v = std::max(Db(v), -60.0);  // silence floors at -60 dB
    env.push_back(bands);
  }
  return env;
}

double EnvelopeCorrelation(const Wave& a, const Wave& b, size_t n) {
  auto ea = Envelopes(a.mono, n, a.rate), eb = Envelopes(b.mono, n, b.rate);
  std::vector<double> fa, fb;
  for (size_t band = 0; band < ea.at(0).size(); ++band) {
    double ma = 0, mb = 0;
    for (size_t t = 0; t < ea.size(); ++t) ma += ea[t][band], mb += eb[t][band];
    ma /= double(ea.size()), mb /= double(eb.size());
    for (size_t t = 0; t < ea.size(); ++t) fa.push_back(ea[t][band] - ma), fb.push_back(eb[t][band] - mb);
  }
  return Correlation(fa, fb);
}

// Where the second pass starts: the offset near the loop length at which the
// render matches its own start best.
size_t SecondStart(const Wave& w, size_t loop) {
  const size_t probe = size_t(w.rate) * 2, reach = size_t(w.rate / 5);
  size_t best = loop;
  double bestC = -2;
  for (size_t off = loop > reach ? loop - reach : 0; off <= loop + reach; off += 4) {
    if (off + probe > w.mono.size()) break;
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = size_t(w.rate / 2); i < probe; i += 3) {  // past the first pass's own start
      ab += w.mono[i] * w.mono[off + i];
      aa += w.mono[i] * w.mono[i];
      bb += w.mono[off + i] * w.mono[off + i];
    }
    const double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
    if (c > bestC) bestC = c, best = off;
  }
  return best;
}

// ---------------------------------------------------------------- loudness as heard

// One second-order section, direct form I.
struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// The K-weighting of the loudness standard at any sample rate: a high shelf
// (+4 dB above about 1.7 kHz, the head's effect) and a high pass (the
// revised low-frequency B-curve), from their analog prototypes.
std::vector<double> KWeighted(const std::vector<double>& x, size_t n, int rate) {
  const double fs = rate;
  double K = std::tan(kPi * 1681.974450955533 / fs);
  const double Q = 0.7071752369554196, Vh = std::pow(10.0, 3.999843853973347 / 20),
               Vb = std::pow(Vh, 0.4996667741545416);
  double a0 = 1 + K / Q + K * K;
  Biquad shelf{(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
               2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
  K = std::tan(kPi * 38.13547087602444 / fs);
  const double Qh = 0.5003270373238773;
  a0 = 1 + K / Qh + K * K;
  Biquad pass{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Qh + K * K) / a0};
  std::vector<double> y(n);
  for (size_t i = 0; i < n; ++i) y[i] = pass(shelf(x[i]));
  return y;
}

struct Heard {
  double lufs = -70, corr = 0, corrMin = 1, corrMinAt = 0;  // corrMinAt: seconds
  double startLufs = -70;
};

Heard MeasureStereo(const Wave& w, size_t n, bool withStart = true) {
  n = std::min(n, w.left.size());
  const std::vector<double> l = KWeighted(w.left, n, w.rate), r = KWeighted(w.right, n, w.rate);
  const size_t block = size_t(w.rate) * 4 / 10, hop = block / 4;
  auto blockLoudness = [&](size_t from, size_t len) {
    return -0.691 + Db(Power(l, from, from + len) + Power(r, from, from + len));
  };
  std::vector<double> z;  // mean square (both channels) of the blocks over the absolute gate
  for (size_t s = 0; s + block <= n; s += hop)
    if (blockLoudness(s, block) > -70) z.push_back(Power(l, s, s + block) + Power(r, s, s + block));
  Heard h;
  if (withStart) h.startLufs = MeasureStereo(w, std::min(n, size_t(w.rate) * 3), false).lufs;
  if (z.empty()) return h;
  double mean = 0;
  for (double v : z) mean += v;
  const double relative = -0.691 + Db(mean / double(z.size())) - 10;
  double sum = 0;
  size_t kept = 0;
  for (double v : z)
    if (-0.691 + Db(v) > relative) sum += v, ++kept;
  h.lufs = -0.691 + Db(sum / double(kept));
  const std::vector<double> left(w.left.begin(), w.left.begin() + long(n)),
      right(w.right.begin(), w.right.begin() + long(n));
  h.corr = Correlation(left, right);
  const size_t win = size_t(w.rate) * 3, step = size_t(w.rate);
  for (size_t s = 0; s + win <= n; s += step) {
    if (blockLoudness(s, win) < h.lufs - 10) continue;
    const std::vector<double> a(left.begin() + long(s), left.begin() + long(s + win)),
        b(right.begin() + long(s), right.begin() + long(s + win));
    const double c = Correlation(a, b);
    if (c < h.corrMin) h.corrMin = c, h.corrMinAt = double(s) / w.rate;
  }
  return h;
}

double Step(const Wave& w, size_t at) {
  const size_t win = size_t(w.rate / 20);
  if (at < win) return 0;
  return Db(Power(w.mono, at, at + win)) - Db(Power(w.mono, at - win, at));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--stereo") {
    try {
      const Wave w = ReadWave(argv[2]);
      const double seconds = std::stod(argv[3]);
      const size_t n = seconds > 0 ? size_t(std::lround(seconds * w.rate)) : w.left.size();
      if (w.left.size() < n) throw std::runtime_error("render shorter than asked");
      const Heard h = MeasureStereo(w, n);
      std::printf("%.1f %.2f %.2f %.0f %.1f\n", h.lufs, h.corr, h.corrMin, h.corrMinAt, h.startLufs);
      return 0;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "music-measure: %s\n", e.what());
      return 1;
    }
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: music-measure GS.wav GM.wav GS.mid GM.mid\n");
    return 2;
  }
  try {
    const Wave gs = ReadWave(argv[1]), gm = ReadWave(argv[2]);
    const Loop lgs = ReadLoop(argv[3]), lgm = ReadLoop(argv[4]);
    if (gs.rate != gm.rate) throw std::runtime_error("renders at different rates");
    const size_t n = size_t(std::lround(lgs.seconds * gs.rate));
    if (gs.mono.size() < n || gm.mono.size() < n) throw std::runtime_error("render shorter than the loop");
    const std::vector<double> a(gs.mono.begin(), gs.mono.begin() + long(n)),
        b(gm.mono.begin(), gm.mono.begin() + long(std::min(n, gm.mono.size())));
    const size_t startGs = SecondStart(gs, n), startGm = SecondStart(gm, size_t(std::lround(lgm.seconds * gm.rate)));
    std::vector<double> bars;
    for (double t = lgs.barSeconds; t < lgs.seconds - 0.01; t += lgs.barSeconds)
      bars.push_back(std::fabs(Step(gs, size_t(std::lround(t * gs.rate)))));
    std::sort(bars.begin(), bars.end());
    std::printf("%.1f %.1f %.1f %.2f %.2f %+.1f %+.1f %.1f %.0f\n", lgs.seconds, Db(Power(a, 0, n)),
                Db(Power(b, 0, b.size())), Correlation(a, b), EnvelopeCorrelation(gs, gm, n), Step(gs, startGs),
                Step(gm, startGm), bars.empty() ? 0.0 : bars[bars.size() / 2],
                (double(startGs) - double(n)) * 1000.0 / gs.rate);
    if (std::fabs(lgs.seconds - lgm.seconds) > 0.001) std::fprintf(stderr, "the two sets differ in length\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "music-measure: %s\n", e.what());
    return 1;
  }
}
