// Music: compiles the scores in content/music/*.mml into Standard MIDI Files.
//
// Each score NN.mml gives two files: mus/vl_NN.mid for the 88Pro setting
// (GS reset, reverb/chorus sends, variation tones by bank select, GS drum
// kits, its own parts and voicings) and mus/vl_NNgm.mid for the GM setting
// (GM system on, plain programs, no bank select). Every track of a score ends
// on the same bar line, so the files loop without a seam.
//
// Score format (one command per line, ';' starts a comment):
//   title TEXT
//   tempo BPM
//   meter N/D                     (bar length for the final padding; default 4/4)
//   gain gm=DB gs=DB              (loudness trim of each set, applied to the
//                                  channel volumes, then the velocities)
//   track ch=N prog=P [vol=V] [pan=P] [rev=R] [cho=C] [gate=G] [set=gs|gm]
//         [gsprog=P] [gsbank=B] [gsvol=V] [gspan=P] [gsoct=N] [gsopen=1]
//   <MML lines belonging to the last track>
// Track options: gate is the default gate in eighths (8 = held to the next
// note, legato); set= keeps a track to one set; the gs* options change the
// part in the 88Pro set only: its program (a drum kit on channel 10), its
// variation bank, volume, pan, octave, and gsopen=1 spreads its chords into
// open position (the second voice from the top dropped an octave).
// MML: c d e f g a b [+#-] [len][.]   note (length 1,2,4,8,16,32; dots)
//      r[len]   rest        o N   octave      > <   octave up/down
//      l N      default len v N   velocity    q N   gate in eighths (1..8)
//      &        tie to the next note           {ceg}len  chord
//      nNN:len  raw note number (drums)        [ ... ]N  repeat N times
//      |        bar line (ignored)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkcontent.h"

namespace mk {
namespace {

constexpr int kTpq = 480;  // ticks per quarter note

struct NoteEvent {
  int tick;
  int order;  // note-offs before note-ons at the same tick
  std::vector<uint8_t> bytes;
};

struct Track {
  int channel = 0;  // 0-based
  int program = 0;
  int volume = 100;
  int pan = 64;
  int reverb = 40;
  int chorus = 0;
  int gsBank = 0;
  int gsProgram = -1;  // -1: the same program as the GM set
  int gsVolume = -1, gsPan = -1;
  int gsOctave = 0;
  bool gsOpen = false;
  int gate = 7;
  int only = 0;  // 0 both sets, 1 the 88Pro set only, 2 the GM set only
  std::string mml;
};

struct Score {
  std::string title;
  int tempo = 120;
  int meterNum = 4, meterDen = 4;
  double gainGm = 0, gainGs = 0;  // dB
  std::vector<Track> tracks;
};

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw std::runtime_error(file + ": " + what);
}

// "gain gm=DB gs=DB": the level of each set, in dB.
void ReadGains(const std::string& file, std::istringstream& ls, Score& s) {
  std::string kv;
  while (ls >> kv) {
    auto eq = kv.find('=');
    if (eq == std::string::npos) Fail(file, "bad gain " + kv);
    const double db = std::stod(kv.substr(eq + 1));
    if (db < -24 || db > 24) Fail(file, "gain out of range");
    if (kv.substr(0, eq) == "gm")
      s.gainGm = db;
    else if (kv.substr(0, eq) == "gs")
      s.gainGs = db;
    else
      Fail(file, "bad gain " + kv);
  }
}

// One "key=value" option of a track line.
void SetTrackOption(const std::string& file, const std::string& kv, Track& t) {
  auto eq = kv.find('=');
  if (eq == std::string::npos) Fail(file, "bad track option " + kv);
  std::string k = kv.substr(0, eq);
  if (k == "set") {
    const std::string v = kv.substr(eq + 1);
    if (v != "gs" && v != "gm") Fail(file, "set= takes gs or gm");
    t.only = v == "gs" ? 1 : 2;
    return;
  }
  int channel = t.channel + 1, open = t.gsOpen;
  const std::map<std::string, int*> options = {{"ch", &channel},       {"prog", &t.program},  {"vol", &t.volume},
                                               {"pan", &t.pan},        {"rev", &t.reverb},    {"cho", &t.chorus},
                                               {"gate", &t.gate},      {"gsbank", &t.gsBank}, {"gsprog", &t.gsProgram},
                                               {"gsvol", &t.gsVolume}, {"gspan", &t.gsPan},   {"gsoct", &t.gsOctave},
                                               {"gsopen", &open}};
  const auto option = options.find(k);
  if (option == options.end()) Fail(file, "unknown track option " + k);
  *option->second = std::stoi(kv.substr(eq + 1));
  t.channel = channel - 1;
  t.gsOpen = open != 0;
}

// A "track" line: its options, each value within its range.
Track ReadTrack(const std::string& file, std::istringstream& ls) {
  Track t;
  std::string kv;
  while (ls >> kv) SetTrackOption(file, kv, t);
  if (t.channel < 0 || t.channel > 15) Fail(file, "channel out of range");
  if (t.gate < 1 || t.gate > 8) Fail(file, "gate out of range");
  for (int v : {t.program, t.gsProgram < 0 ? 0 : t.gsProgram, t.gsBank, t.volume, t.pan, t.reverb, t.chorus,
                t.gsVolume < 0 ? 0 : t.gsVolume, t.gsPan < 0 ? 0 : t.gsPan})
    if (v < 0 || v > 127) Fail(file, "track option out of range");
  return t;
}

Score ParseScore(const std::string& file) {
  Score s;
  for (std::string line : ReadTextLines(file)) {
    if (auto c = line.find(';'); c != std::string::npos) line.erase(c);
    std::istringstream ls(line);
    std::string word;
    if (!(ls >> word)) continue;
    if (word == "title") {
      std::getline(ls, s.title);
    } else if (word == "tempo") {
      ls >> s.tempo;
      if (s.tempo < 20 || s.tempo > 300) Fail(file, "tempo out of range");
    } else if (word == "meter") {
      char slash = 0;
      ls >> s.meterNum >> slash >> s.meterDen;
      if (slash != '/' || s.meterNum < 1 || s.meterDen < 1) Fail(file, "bad meter");
    } else if (word == "gain") {
      ReadGains(file, ls, s);
    } else if (word == "track") {
      s.tracks.push_back(ReadTrack(file, ls));
    } else {
      if (s.tracks.empty()) Fail(file, "notes before the first track line");
      s.tracks.back().mml += line + " ";
    }
  }
  if (s.tracks.empty()) Fail(file, "no tracks");
  return s;
}

// Expands [ ... ]N repeats (nested) into plain MML.
std::string ExpandRepeats(const std::string& m, size_t& i, const std::string& file, int depth) {
  if (depth > 8) Fail(file, "repeats nested too deep");
  std::string out;
  while (i < m.size()) {
    char c = m[i];
    if (c == '[') {
      ++i;
      std::string body = ExpandRepeats(m, i, file, depth + 1);
      if (i >= m.size() || m[i] != ']') Fail(file, "unclosed [");
      ++i;
      int n = 0;
      while (i < m.size() && isdigit((unsigned char)m[i])) n = n * 10 + (m[i++] - '0');
      if (n == 0) n = 2;
      for (int k = 0; k < n; ++k) out += body;
    } else if (c == ']') {
      return out;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

class MmlCompiler {
 public:
  MmlCompiler(const std::string& file, const Track& t, bool gs, double velocityScale)
      : file_(file),
        ch_(t.channel),
        transpose_(gs ? 12 * t.gsOctave : 0),
        open_(gs && t.gsOpen),
        velocityScale_(velocityScale),
        gate_(t.gate) {}

  std::vector<NoteEvent> Compile(const std::string& src, int& endTick) {
    size_t i = 0;
    std::string m = ExpandRepeats(src, i, file_, 0);
    i = 0;
    while (i < m.size()) {
      char c = char(tolower((unsigned char)m[i]));
      if (isspace((unsigned char)c) || c == '|') {
        ++i;
      } else if (c >= 'a' && c <= 'g') {
        ++i;
        int pitch = NotePitch(c, m, i);
        int len = Length(m, i);
        Sound({pitch}, len, m, i);
      } else if (c == 'n') {
        ++i;
        int pitch = Number(m, i);
        int len = defaultLen_;
        if (i < m.size() && m[i] == ':') {
          ++i;
          len = Length(m, i);
        }
        Sound({pitch}, len, m, i);
      } else if (c == '{') {
        ++i;
        Chord(m, i);
      } else if (c == 'r') {
        ++i;
        tick_ += Length(m, i);
      } else if (c == 'o') {
        ++i;
        octave_ = Number(m, i);
      } else if (c == '>') {
        ++i;
        ++octave_;
      } else if (c == '<') {
        ++i;
        --octave_;
      } else if (c == 'l') {
        ++i;
        defaultLen_ = Length(m, i, true);
      } else if (c == 'v') {
        ++i;
        velocity_ = std::clamp(Number(m, i), 1, 127);
      } else if (c == 'q') {
        ++i;
        gate_ = std::clamp(Number(m, i), 1, 8);
      } else {
        Fail(file_, std::string("unexpected '") + m[i] + "' in MML");
      }
    }
    endTick = tick_;
    return std::move(events_);
  }

 private:
  // A chord "{notes}" after its "{", then its length: the notes sound
  // together; octave changes inside it do not leak out.
  void Chord(const std::string& m, size_t& i) {
    std::vector<int> pitches;
    int octave = octave_;
    while (i < m.size() && m[i] != '}') {
      char d = char(tolower((unsigned char)m[i]));
      if (d == '>') {
        ++octave_;
        ++i;
        continue;
      }
      if (d == '<') {
        --octave_;
        ++i;
        continue;
      }
      if (isspace((unsigned char)d)) {
        ++i;
        continue;
      }
      if (d == 'o') {
        ++i;
        octave_ = Number(m, i);
        continue;
      }
      if (d < 'a' || d > 'g') Fail(file_, std::string("bad chord note ") + d);
      ++i;
      pitches.push_back(NotePitch(d, m, i));
    }
    if (i >= m.size()) Fail(file_, "unclosed {");
    ++i;
    octave_ = octave;  // octave changes inside a chord do not leak out
    int len = Length(m, i);
    Sound(pitches, len, m, i);
  }

  int Number(const std::string& m, size_t& i) {
    if (i >= m.size() || !isdigit((unsigned char)m[i])) Fail(file_, "number expected");
    int n = 0;
    while (i < m.size() && isdigit((unsigned char)m[i])) n = n * 10 + (m[i++] - '0');
    return n;
  }
  int Length(const std::string& m, size_t& i, bool required = false) {
    int len = defaultLen_;
    if (i < m.size() && isdigit((unsigned char)m[i])) {
      int d = Number(m, i);
      if (d < 1 || d > 64) Fail(file_, "bad length");
      len = kTpq * 4 / d;
    } else if (required) {
      Fail(file_, "length expected");
    }
    int add = len / 2;
    while (i < m.size() && m[i] == '.') {
      len += add;
      add /= 2;
      ++i;
    }
    return len;
  }
  int NotePitch(char c, const std::string& m, size_t& i) {
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    int p = 12 * (octave_ + 1) + base[c - 'a'] + transpose_;
    while (i < m.size() && (m[i] == '+' || m[i] == '#' || m[i] == '-')) p += (m[i++] == '-') ? -1 : 1;
    if (p < 0 || p > 127) Fail(file_, "note out of range");
    return p;
  }
  // Emits the notes of one step; a following '&' ties them into the next step.
  void Sound(std::vector<int> pitches, int len, const std::string& m, size_t& i) {
    if (open_ && pitches.size() >= 3) {
      // open position: the second voice from the top goes down an octave
      std::sort(pitches.begin(), pitches.end());
      pitches[pitches.size() - 2] -= 12;
    }
    const int velocity = std::clamp(int(std::lround(velocity_ * velocityScale_)), 1, 127);
    size_t j = i;
    while (j < m.size() && isspace((unsigned char)m[j])) ++j;
    bool tie = j < m.size() && m[j] == '&';
    if (tie) i = j + 1;
    for (int p : pitches) {
      if (p < 0 || p > 127) Fail(file_, "note out of range");
      if (held_.count(p) == 0) {
        events_.push_back({tick_, 1, {uint8_t(0x90 | ch_), uint8_t(p), uint8_t(velocity)}});
        held_[p] = true;
      }
    }
    int sounding = tie ? len : std::max(1, len * gate_ / 8);
    if (!tie) {
      for (int p : pitches) {
        events_.push_back({tick_ + sounding, 0, {uint8_t(0x80 | ch_), uint8_t(p), 0}});
        held_.erase(p);
      }
    }
    tick_ += len;
  }

  std::string file_;
  int ch_;
  int transpose_;
  bool open_;
  double velocityScale_;
  int tick_ = 0;
  int octave_ = 4;
  int defaultLen_ = kTpq;
  int velocity_ = 96;
  int gate_;
  std::map<int, bool> held_;
  std::vector<NoteEvent> events_;
};

void PutVar(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = uint8_t((v & 0x7F) | 0x80);
  while (n) out.push_back(buf[--n]);
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

std::vector<uint8_t> TrackChunk(std::vector<NoteEvent> ev, int endTick) {
  std::stable_sort(ev.begin(), ev.end(), [](const NoteEvent& a, const NoteEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<uint8_t> body;
  int last = 0;
  for (const auto& e : ev) {
    PutVar(body, uint32_t(e.tick - last));
    last = e.tick;
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
  }
  PutVar(body, uint32_t(std::max(0, endTick - last)));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
  Put32(chunk, uint32_t(body.size()));
  chunk.insert(chunk.end(), body.begin(), body.end());
  return chunk;
}

// A track's channel volume and the velocity scale that give it `db` more level:
// the volume first (the level follows its square), the rest on the velocities.
void Trim(int volume, double db, int& newVolume, double& velocityScale) {
  const double want = volume * std::pow(10.0, db / 40.0);
  newVolume = std::clamp(int(std::lround(want)), 1, 127);
  velocityScale = std::pow(want / newVolume, 0.5);
}

std::vector<uint8_t> BuildSmf(const Score& s, const std::string& file, bool gs, double& seconds) {
  std::vector<const Track*> parts;
  for (const Track& t : s.tracks)
    if (t.only == 0 || t.only == (gs ? 1 : 2)) parts.push_back(&t);
  std::vector<std::vector<NoteEvent>> tracks;
  std::vector<int> volumes;
  int end = 0;
  for (const Track* t : parts) {
    int volume = 0;
    double velocityScale = 1;
    Trim(gs && t->gsVolume >= 0 ? t->gsVolume : t->volume, gs ? s.gainGs : s.gainGm, volume, velocityScale);
    volumes.push_back(volume);
    MmlCompiler mc(file, *t, gs, velocityScale);
    int trackEnd = 0;
    tracks.push_back(mc.Compile(t->mml, trackEnd));
    end = std::max(end, trackEnd);
  }
  const int bar = kTpq * 4 * s.meterNum / s.meterDen;
  end = (end + bar - 1) / bar * bar;  // every track ends on the same bar line
  // Parts sharing a channel (the drums) must agree on its tone.
  for (size_t a = 0; a < parts.size(); ++a)
    for (size_t b = a + 1; b < parts.size(); ++b)
      if (parts[a]->channel == parts[b]->channel &&
          (parts[a]->program != parts[b]->program || parts[a]->gsProgram != parts[b]->gsProgram ||
           parts[a]->gsBank != parts[b]->gsBank))
        Fail(file, "two parts on channel " + std::to_string(parts[a]->channel + 1) + " ask for different tones");

  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  out.push_back(uint8_t((tracks.size() + 1) >> 8));
  out.push_back(uint8_t(tracks.size() + 1));
  out.push_back(uint8_t(kTpq >> 8));
  out.push_back(uint8_t(kTpq & 0xFF));

  // Conductor track: title, tempo, meter, and the system reset for the set.
  std::vector<NoteEvent> cond;
  const uint32_t usPerQuarter = uint32_t(60000000 / s.tempo);
  std::vector<uint8_t> name = {0xFF, 0x03};
  PutVar(name, uint32_t(s.title.size()));
  name.insert(name.end(), s.title.begin(), s.title.end());
  cond.push_back({0, 0, name});
  cond.push_back(
      {0, 0, {0xFF, 0x51, 0x03, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8), uint8_t(usPerQuarter)}});
  int dd = 0;
  for (int d = s.meterDen; d > 1; d /= 2) ++dd;
  cond.push_back({0, 0, {0xFF, 0x58, 0x04, uint8_t(s.meterNum), uint8_t(dd), 24, 8}});
  if (gs)
    cond.push_back({0, 0, {0xF0, 0x0A, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}});
  else
    cond.push_back({0, 0, {0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}});
  auto c = TrackChunk(cond, end);
  out.insert(out.end(), c.begin(), c.end());

  for (size_t k = 0; k < tracks.size(); ++k) {
    const Track& t = *parts[k];
    const uint8_t cc = uint8_t(0xB0 | t.channel);
    // Set-up at tick 0, before any note (the conductor track with the reset is read first).
    // The GM set selects no bank; the 88Pro set picks its variation tone (bank
    // number in CC0, the default map in CC32), and on channel 10 its program is the kit.
    std::vector<NoteEvent> setup;
    if (gs) {
      setup.push_back({0, -1, {cc, 0, uint8_t(t.gsBank)}});
      setup.push_back({0, -1, {cc, 32, 0}});
    }
    const int program = gs && t.gsProgram >= 0 ? t.gsProgram : t.program;
    setup.push_back({0, -1, {uint8_t(0xC0 | t.channel), uint8_t(program)}});
    setup.push_back({0, -1, {cc, 7, uint8_t(volumes[k])}});
    setup.push_back({0, -1, {cc, 10, uint8_t(gs && t.gsPan >= 0 ? t.gsPan : t.pan)}});
    setup.push_back({0, -1, {cc, 91, uint8_t(gs ? t.reverb : std::min(t.reverb, 40))}});
    setup.push_back({0, -1, {cc, 93, uint8_t(gs ? t.chorus : 0)}});
    std::vector<NoteEvent> ev = setup;
    ev.insert(ev.end(), tracks[k].begin(), tracks[k].end());
    auto chunk = TrackChunk(ev, end);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  seconds = double(end) / kTpq * 60.0 / s.tempo;
  return out;
}

}  // namespace

void BuildMusic(const Paths& p) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(p.content) / "music";
  if (!fs::exists(dir)) return;
  std::vector<fs::path> scores;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".mml") scores.push_back(e.path());
  std::sort(scores.begin(), scores.end());
  double total = 0;
  for (const auto& f : scores) {
    const std::string stem = f.stem().string();  // the track text, e.g. "01" or "10"
    Score s = ParseScore(f.string());
    double secs = 0;
    for (const bool gs : {true, false}) {
      const auto smf = BuildSmf(s, f.string(), gs, secs);
      WriteBytesFile((fs::path(p.game) / "mus" / ("vl_" + stem + (gs ? ".mid" : "gm.mid"))).string(), smf.data(),
                     smf.size());
    }
    total += secs;
  }
  std::printf("mkcontent: %zu music tracks, %.0f s of music\n", scores.size(), total);
}

}  // namespace mk
