// Music: compiles the scores in content/music/*.mml into Standard MIDI Files.
//
// Each score NN.mml gives two files: mus/vl_NN.mid for the 88Pro setting
// (GS reset, reverb/chorus sends, variation banks) and mus/vl_NNgm.mid for
// the GM setting (GM system on, plain programs). Every track of a score ends
// on the same bar line, so the files loop without a seam.
//
// Score format (one command per line, ';' starts a comment):
//   title TEXT
//   tempo BPM
//   meter N/D                     (bar length for the final padding; default 4/4)
//   track ch=N prog=P [vol=V] [pan=P] [rev=R] [cho=C] [gsbank=B]
//   <MML lines belonging to the last track>
// MML: c d e f g a b [+#-] [len][.]   note (length 1,2,4,8,16,32; dots)
//      r[len]   rest        o N   octave      > <   octave up/down
//      l N      default len v N   velocity    q N   gate in eighths (1..8)
//      &        tie to the next note           {ceg}len  chord
//      nNN:len  raw note number (drums)        [ ... ]N  repeat N times
//      |        bar line (ignored)
#include <algorithm>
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
  std::string mml;
};

struct Score {
  std::string title;
  int tempo = 120;
  int meterNum = 4, meterDen = 4;
  std::vector<Track> tracks;
};

[[noreturn]] void Fail(const std::string& file, const std::string& what) {
  throw std::runtime_error(file + ": " + what);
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
    } else if (word == "track") {
      Track t;
      std::string kv;
      while (ls >> kv) {
        auto eq = kv.find('=');
        if (eq == std::string::npos) Fail(file, "bad track option " + kv);
        std::string k = kv.substr(0, eq);
        int v = std::stoi(kv.substr(eq + 1));
        if (k == "ch")
          t.channel = v - 1;
        else if (k == "prog")
          t.program = v;
        else if (k == "vol")
          t.volume = v;
        else if (k == "pan")
          t.pan = v;
        else if (k == "rev")
          t.reverb = v;
        else if (k == "cho")
          t.chorus = v;
        else if (k == "gsbank")
          t.gsBank = v;
        else
          Fail(file, "unknown track option " + k);
      }
      if (t.channel < 0 || t.channel > 15) Fail(file, "channel out of range");
      s.tracks.push_back(t);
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
  MmlCompiler(const std::string& file, const Track& t) : file_(file), ch_(t.channel) {}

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
    int p = 12 * (octave_ + 1) + base[c - 'a'];
    while (i < m.size() && (m[i] == '+' || m[i] == '#' || m[i] == '-')) p += (m[i++] == '-') ? -1 : 1;
    if (p < 0 || p > 127) Fail(file_, "note out of range");
    return p;
  }
  // Emits the notes of one step; a following '&' ties them into the next step.
  void Sound(const std::vector<int>& pitches, int len, const std::string& m, size_t& i) {
    size_t j = i;
    while (j < m.size() && isspace((unsigned char)m[j])) ++j;
    bool tie = j < m.size() && m[j] == '&';
    if (tie) i = j + 1;
    for (int p : pitches) {
      if (held_.count(p) == 0) {
        events_.push_back({tick_, 1, {uint8_t(0x90 | ch_), uint8_t(p), uint8_t(velocity_)}});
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
  int tick_ = 0;
  int octave_ = 4;
  int defaultLen_ = kTpq;
  int velocity_ = 96;
  int gate_ = 7;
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

std::vector<uint8_t> BuildSmf(const Score& s, const std::string& file, bool gs, double& seconds) {
  std::vector<std::vector<NoteEvent>> tracks;
  int end = 0;
  for (const Track& t : s.tracks) {
    MmlCompiler mc(file, t);
    int trackEnd = 0;
    tracks.push_back(mc.Compile(t.mml, trackEnd));
    end = std::max(end, trackEnd);
  }
  const int bar = kTpq * 4 * s.meterNum / s.meterDen;
  end = (end + bar - 1) / bar * bar;  // every track ends on the same bar line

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
    const Track& t = s.tracks[k];
    const uint8_t cc = uint8_t(0xB0 | t.channel);
    // Set-up at tick 0, before any note (the conductor track with the reset is read first).
    std::vector<NoteEvent> setup;
    if (gs && t.gsBank) setup.push_back({0, -1, {cc, 0, uint8_t(t.gsBank)}});
    if (!gs || !t.gsBank) setup.push_back({0, -1, {cc, 0, 0}});
    setup.push_back({0, -1, {uint8_t(0xC0 | t.channel), uint8_t(t.program)}});
    setup.push_back({0, -1, {cc, 7, uint8_t(t.volume)}});
    setup.push_back({0, -1, {cc, 10, uint8_t(t.pan)}});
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
