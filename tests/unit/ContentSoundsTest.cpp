// The built game folder's sounds: the three shell sounds are short, clean
// PCM that starts and ends at rest, and the sounds are what they are named
// for: a knock that is over at once, a gong of many inharmonic partials,
// wind in gusts, surf that is not the wind's swell, a fire that dies away,
// a camp fire that burns on, still water that laps without breaking, and
// footsteps that are not one burst repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kGame = VELMORA_GAME_DIR;

// A 16-bit mono PCM wave: its samples.
std::vector<int16_t> ReadWave(const fs::path& f, int& rate) {
  std::ifstream in(f, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t o) {
    return uint32_t(uint8_t(bytes[o])) | uint32_t(uint8_t(bytes[o + 1])) << 8 | uint32_t(uint8_t(bytes[o + 2])) << 16 |
           uint32_t(uint8_t(bytes[o + 3])) << 24;
  };
  auto u16 = [&](size_t o) { return uint32_t(uint8_t(bytes[o])) | uint32_t(uint8_t(bytes[o + 1])) << 8; };
  std::vector<int16_t> out;
  if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" || std::string(bytes.data() + 8, 4) != "WAVE")
    return out;
  size_t o = 12;
  bool pcm16 = false;
  while (o + 8 <= bytes.size()) {
    const std::string id(bytes.data() + o, 4);
    const uint32_t len = u32(o + 4);
    if (id == "fmt ") {
      pcm16 = u16(o + 8) == 1 && u16(o + 10) == 1 && u16(o + 22) == 16;
      rate = int(u32(o + 12));
    } else if (id == "data" && pcm16) {
      for (size_t i = o + 8; i + 1 < o + 8 + len && i + 1 < bytes.size(); i += 2) out.push_back(int16_t(u16(i)));
    }
    o += 8 + len + (len & 1);
  }
  return out;
}

TEST(ContentSounds, ShellSoundsAreShortCleanWaves) {
  if (!fs::exists(kGame / "snd" / "ok.wav")) GTEST_SKIP() << "the game's content is not built in " << kGame;
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  for (const Case& c : {Case{"ok.wav", 0.10, 0.25}, Case{"cancel.wav", 0.08, 0.20}, Case{"sub.wav", 1.0, 2.5}}) {
    SCOPED_TRACE(c.file);
    int rate = 0;
    const std::vector<int16_t> s = ReadWave(kGame / "snd" / c.file, rate);
    ASSERT_FALSE(s.empty()) << "not a 16-bit mono PCM wave";
    ASSERT_GT(rate, 8000);
    const double seconds = double(s.size()) / rate;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 8000) << "too quiet";
    EXPECT_LT(peak, 32767) << "clipped";
    // starts and ends at rest: no click at either end
    EXPECT_LT(std::abs(int(s.front())), 300);
    EXPECT_LT(std::abs(int(s.back())), 300);
    // and no jump between neighbouring samples anywhere (a click)
    int jump = 0;
    for (size_t i = 1; i < s.size(); ++i) jump = std::max(jump, std::abs(int(s[i]) - int(s[i - 1])));
    EXPECT_LT(jump, 16000);
  }
}

// The level (dB of full scale) of each `window`-second stretch of a sound.
std::vector<double> Envelope(const std::vector<int16_t>& s, int rate, double window) {
  const size_t w = size_t(window * rate);
  std::vector<double> env;
  for (size_t at = 0; at + w <= s.size(); at += w) {
    double e = 0;
    for (size_t i = at; i < at + w; ++i) e += double(s[i]) * s[i];
    env.push_back(10 * std::log10(e / double(w) / (32768.0 * 32768.0) + 1e-12));
  }
  return env;
}

// Spectral peaks of the first `seconds` of a sound between 60 Hz and 4 kHz:
// frequency and energy of each local maximum within 25 dB of the strongest.
struct Peak {
  double hz, energy;
};
std::vector<Peak> Partials(const std::vector<int16_t>& s, int rate, double seconds) {
  const size_t n = std::min(s.size(), size_t(seconds * rate));
  const double kPi = 3.14159265358979323846;
  std::vector<double> windowed(n), spectrum;
  for (size_t i = 0; i < n; ++i) windowed[i] = s[i] * (0.5 - 0.5 * std::cos(2 * kPi * double(i) / double(n)));
  for (double f = 60; f <= 4000; f += 2) {  // Goertzel at each frequency
    const double c = 2 * std::cos(2 * kPi * f / rate);
    double a = 0, b = 0;
    for (size_t i = 0; i < n; ++i) {
      const double x = windowed[i] + c * a - b;
      b = a;
      a = x;
    }
    spectrum.push_back(a * a + b * b - c * a * b);
  }
  const double top = *std::max_element(spectrum.begin(), spectrum.end());
  std::vector<Peak> peaks;
  for (size_t k = 1; k + 1 < spectrum.size(); ++k)
    if (spectrum[k] > spectrum[k - 1] && spectrum[k] >= spectrum[k + 1] && spectrum[k] > top * 0.00316)
      peaks.push_back({60 + 2.0 * double(k), spectrum[k]});
  return peaks;
}

class ContentSoundsNamed : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame / "snd" / "ok.wav")) GTEST_SKIP() << "the game's content is not built in " << kGame;
  }
  std::vector<int16_t> Load(const char* file) {
    std::vector<int16_t> s = ReadWave(kGame / "snd" / file, rate_);
    EXPECT_FALSE(s.empty()) << file;
    return s;
  }
  int rate_ = 0;
};

TEST_F(ContentSoundsNamed, CancelIsAKnockThatIsOverAtOnce) {
  // A knock spends itself in its first few tens of milliseconds; a blip or a
  // sweep keeps sounding through its length.
  const auto s = Load("cancel.wav");
  const auto env = Envelope(s, rate_, 0.01);
  double early = 0, all = 0;
  for (size_t k = 0; k < env.size(); ++k) {
    const double e = std::pow(10.0, env[k] / 10);
    all += e;
    if (k < 4) early += e;
  }
  EXPECT_GT(early / all, 0.8) << "share of the energy in the first 40 ms";
}

TEST_F(ContentSoundsNamed, GongRingsWithManyInharmonicPartials) {
  // A single tone (or a tone with its octaves) is a bell's hum, not a gong:
  // the gong's ring is spread over partials that are no multiples of the
  // lowest, and none of them carries most of the sound.
  const auto s = Load("sub.wav");
  const auto peaks = Partials(s, rate_, 0.7);
  ASSERT_FALSE(peaks.empty());
  double total = 0, strongest = 0;
  for (const Peak& p : peaks) total += p.energy, strongest = std::max(strongest, p.energy);
  EXPECT_LT(strongest / total, 0.5);
  const double lowest = peaks.front().hz;
  int inharmonic = 0;
  for (const Peak& p : peaks) {
    const double r = p.hz / lowest;
    inharmonic += std::fabs(r - std::round(r)) > 0.08;
  }
  EXPECT_GE(inharmonic, 6) << peaks.size() << " partials";
}

TEST_F(ContentSoundsNamed, WindComesInGustsAndTheSurfIsNotItsSwell) {
  const auto windSound = Load("wind.wav"), waveSound = Load("wave.wav");
  const auto wind = Envelope(windSound, rate_, 0.05), wave = Envelope(waveSound, rate_, 0.05);
  // gusts: at least three rises of 6 dB from a lull
  int gusts = 0;
  double lull = wind.at(2);
  bool rising = false;
  for (size_t k = 2; k + 2 < wind.size(); ++k) {
    if (!rising && wind[k] > lull + 6) rising = true, ++gusts;
    if (rising && wind[k] < wind[k - 1] - 0.5 &&
        wind[k] < *std::max_element(wind.begin() + 2, wind.begin() + long(k)) - 6)
      rising = false;
    lull = rising ? wind[k] : std::min(lull, wind[k]);
  }
  EXPECT_GE(gusts, 3);
  // the two are not one noise swell under two names
  double mw = 0, mv = 0;
  for (size_t k = 0; k < wind.size(); ++k) mw += wind[k], mv += wave[k];
  mw /= double(wind.size()), mv /= double(wave.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t k = 0; k < wind.size(); ++k)
    ab += (wind[k] - mw) * (wave[k] - mv), aa += (wind[k] - mw) * (wind[k] - mw), bb += (wave[k] - mv) * (wave[k] - mv);
  EXPECT_LT(ab / std::sqrt(aa * bb), 0.5) << "the level curves of wind and surf";
}

TEST_F(ContentSoundsNamed, FireDiesAway) {
  const auto fire = Load("fire.wav");
  const auto env = Envelope(fire, rate_, 0.1);
  ASSERT_GE(env.size(), 10u);
  const double loudest = *std::max_element(env.begin(), env.end());
  EXPECT_LT(env.back(), loudest - 20) << "the last tenth of a second against the loudest";
  EXPECT_GT(env.back(), loudest - 60) << "embers, not silence";
}

// Onsets in a 10 ms envelope: frames that rise 12 dB over the quietest of
// the 60 ms before them (the file's start counts as silence), at least
// 200 ms apart; each with its peak level.
struct Onset {
  size_t frame;
  double peak;
};
std::vector<Onset> Onsets(const std::vector<double>& env) {
  std::vector<Onset> out;
  for (size_t k = 0; k < env.size(); ++k) {
    const double before =
        k == 0 ? -120.0 : *std::min_element(env.begin() + long(k > 6 ? k - 6 : 0), env.begin() + long(k));
    if (env[k] < before + 12 || (!out.empty() && k < out.back().frame + 20)) continue;
    const double peak = *std::max_element(env.begin() + long(k), env.begin() + long(std::min(env.size(), k + 8)));
    out.push_back({k, peak});
  }
  return out;
}

TEST_F(ContentSoundsNamed, FootstepsAreFourStepsNoTwoAlike) {
  const auto sound = Load("step.wav");
  const auto steps = Onsets(Envelope(sound, rate_, 0.01));
  ASSERT_EQ(steps.size(), 4u);
  double shortest = 1e9, longest = 0, softest = 0, loudest = -1e9;
  for (size_t k = 0; k < steps.size(); ++k) {
    if (k > 0) {
      const double gap = double(steps[k].frame - steps[k - 1].frame);
      shortest = std::min(shortest, gap), longest = std::max(longest, gap);
    }
    softest = k == 0 ? steps[k].peak : std::min(softest, steps[k].peak);
    loudest = std::max(loudest, steps[k].peak);
  }
  EXPECT_GE(longest - shortest, 2) << "the gaps between the steps, in 10 ms frames";
  EXPECT_GE(loudest - softest, 1.5) << "the steps' peaks, dB";
}

TEST_F(ContentSoundsNamed, CampFireBurnsOnAndShoreWaterLapsWithoutBreaking) {
  // The camp fire keeps its level from a quarter to the end of its last
  // half second: it is set between pages while the fire burns, unlike the
  // fire that dies away.
  const auto fireSound = Load("embers.wav"), lapSound = Load("lap.wav"), surfSound = Load("wave.wav");
  const auto embers = Envelope(fireSound, rate_, 0.1);
  ASSERT_GE(embers.size(), 10u);
  const auto middle = std::minmax_element(embers.begin() + 2, embers.end() - 4);
  EXPECT_LT(*middle.second - *middle.first, 6) << "the camp fire's level, dB";
  // Still water: several laps, none as loud as the surf's crash.
  const auto lap = Envelope(lapSound, rate_, 0.05), surf = Envelope(surfSound, rate_, 0.05);
  int laps = 0;
  for (size_t k = 1; k + 1 < lap.size(); ++k)
    laps += lap[k] > lap[k - 1] && lap[k] >= lap[k + 1] &&
            lap[k] > *std::min_element(lap.begin() + long(k > 6 ? k - 6 : 0), lap.begin() + long(k)) + 3;
  EXPECT_GE(laps, 3);
  EXPECT_LT(*std::max_element(lap.begin(), lap.end()), *std::max_element(surf.begin(), surf.end()) - 6)
      << "the loudest lap against the surf's crash, dB";
}

}  // namespace
