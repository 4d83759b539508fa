// Lengths of MIDI and wave files (see MediaInfo.h).
#include "platform/MediaInfo.h"

#include <algorithm>
#include <map>

#include "platform/Midi.h"

namespace plat {

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// Walks one track; records its tempo changes and returns the tick of its
// last event that could be read completely, End of Track the last of all.
uint64_t WalkTrack(const midi::Chunk& track, std::multimap<uint64_t, uint32_t>& tempos) {
  midi::TrackReader reader(track);
  midi::Event e;
  uint64_t last = 0;
  while (reader.Next(e) == midi::Read::Event) {
    if (e.IsMeta(0x51) && e.size >= 3) tempos.emplace(e.tick, midi::Be24(e.data));
    last = e.tick;
    if (e.IsEndOfTrack()) break;
  }
  return last;
}

// The player's reader, step by step: a read cursor over the whole file, a
// byte pushed back for running status, the running status of the whole file
// (it carries from one track into the next) and the byte count of the track.
// It reads the file as the player does, as one stream in which an event may
// run on past its chunk, so it is a model of that player rather than a use of
// the chunk reader (platform/Midi.h) that every other look at a file takes.
class SmfReader {
 public:
  explicit SmfReader(const std::vector<uint8_t>& b) : b_(b) {}

  bool Playable() {
    if (b_.size() < 14 || b_[0] != 'M' || b_[1] != 'T' || b_[2] != 'h' || b_[3] != 'd') return false;
    // Only the low byte of the header length is looked at, the format byte
    // is a signed char, and the track count's high byte counts 65536.
    if (b_[7] != 6 || int8_t(b_[9]) > 2 || int8_t(b_[12]) < 0) return false;
    const int tracks = int(uint32_t(int32_t(int8_t(b_[11]))) + (uint32_t(int32_t(int8_t(b_[10]))) << 16));
    pos_ = 14;
    int added = 0;
    for (int i = 0; i < tracks; ++i)
      if (!Track(added)) return false;
    return true;
  }

 private:
  static constexpr int kMaxTracks = 128;

  int Getc() {
    if (pushed_ >= 0) {
      const int c = pushed_;
      pushed_ = -1;
      return c;
    }
    if (pos_ >= int64_t(b_.size())) return -1;
    ++trackPos_;
    return b_[size_t(pos_++)];
  }
  bool Read(uint32_t n, uint8_t* into = nullptr) {
    if (pos_ > int64_t(b_.size()) || uint64_t(int64_t(b_.size()) - pos_) < n) return false;
    if (into) std::copy_n(b_.data() + pos_, n, into);
    pos_ += n;
    trackPos_ += n;
    return true;
  }
  bool Varlen(uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int c = Getc();
      if (c < 0) return false;
      if (!(c & 0x80)) {
        v = (v << 7) | uint32_t(c);
        return true;
      }
      v = (v << 7) | uint32_t(c & 0x7F);
    }
    return false;
  }
  static int32_t Length(const uint8_t* s) { return int32_t(midi::Be32(s)); }

  bool Track(int& added) {
    uint8_t id[4];
    if (!Read(4, id)) return false;
    // An id is text up to its first zero byte, all of it 7-bit.
    for (uint8_t c : id) {
      if (c == 0) break;
      if (c & 0x80) return false;
    }
    if (std::equal(id, id + 4, "MTrk")) {
      uint8_t len[4];
      if (!Read(4, len)) return false;
      trackLen_ = Length(len);
      trackPos_ = 0;
      eot_ = false;
      while (!eot_ && trackPos_ < int64_t(trackLen_))
        if (!Event()) return false;
      if (trackPos_ < int64_t(trackLen_)) pos_ += int64_t(trackLen_) - trackPos_;
      return ++added <= kMaxTracks;
    }
    // Another chunk: the reader takes length after length from where each
    // skip lands, keeping the same id, until a read fails; a skip that
    // lands where one landed before would go round for ever.
    std::vector<int64_t> seen;
    for (;;) {
      uint8_t len[4];
      if (!Read(4, len)) return false;
      const int64_t to = pos_ + Length(len);
      if (to < 0 || to > int64_t(INT32_MAX)) return false;
      if (to < pos_) {
        if (std::find(seen.begin(), seen.end(), to) != seen.end()) {
          endless_ = true;
          return false;
        }
        seen.push_back(to);
      }
      pos_ = to;
    }
  }

  bool Event() {
    uint32_t v;
    if (!Varlen(v)) return false;  // delta time
    int status = Getc();
    if (status < 0) return false;
    if (!(status & 0x80)) {
      if (!(running_ & 0x80)) return false;
      pushed_ = status;
      status = running_;
    }
    running_ = status;
    if (status == 0xF0) {  // SysEx
      uint32_t len;
      return Varlen(len) && (len == 0 || Read(len));
    }
    if (status == 0xFF) {  // meta event
      const int type = Getc();
      uint32_t len;
      if (type < 0 || !Varlen(len) || (len && !Read(len))) return false;
      switch (type) {
        case 0x2F: eot_ = true; return len == 0;  // End of Track
        case 0x51: return len == 3;               // tempo
        case 0x54: return len == 5;               // SMPTE offset
        case 0x58: return len == 4;               // time signature
        case 0x59: return len == 2;               // key signature
        default: return true;
      }
    }
    const int kind = status & 0xF0;
    if (kind == 0xF0) return false;  // system messages (and the first running status of all) are not events
    if (Getc() < 0) return false;
    if (kind == 0xC0 || kind == 0xD0) return true;
    return Getc() >= 0;
  }

  const std::vector<uint8_t>& b_;
  int64_t pos_ = 0;
  int pushed_ = -1;
  int running_ = -1;  // no status yet: every bit set, as the player keeps it
  int32_t trackLen_ = 0;
  int64_t trackPos_ = 0;
  bool eot_ = false;

 public:
  bool endless_ = false;
};

}  // namespace

bool MidiPlayable(const std::vector<uint8_t>& smf, bool* endless) {
  SmfReader r(smf);
  const bool ok = r.Playable();
  if (endless) *endless = r.endless_;
  return ok;
}

uint32_t MidiLengthMs(const std::vector<uint8_t>& smf) {
  midi::Header header;
  std::vector<midi::Chunk> chunks;
  if (!midi::ReadChunks(smf, header, chunks) || header.division == 0) return 0;
  const uint16_t division = header.division;

  std::multimap<uint64_t, uint32_t> tempos;
  uint64_t lastTick = 0;
  unsigned tracks = 0;  // an unknown chunk is skipped and does not count as a track
  for (const midi::Chunk& c : chunks) {
    if (tracks == header.tracks) break;
    if (!c.IsTrack()) continue;
    ++tracks;
    lastTick = std::max(lastTick, WalkTrack(c, tempos));  // a cut chunk: read what is there
  }

  double ms = 0;
  if (division & 0x8000) {
    // SMPTE time: frames per second (29 = 29.97 drop frame) x ticks per frame.
    int fps = -int(int8_t(division >> 8));
    const int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0) return 0;
    const double rate = (fps == 29 ? 29.97 : double(fps)) * perFrame;
    ms = double(lastTick) * 1000.0 / rate;
  } else {
    uint64_t at = 0;
    uint32_t tempo = 500000;  // microseconds per quarter note until told otherwise
    double us = 0;
    for (const auto& [tick, value] : tempos) {
      if (tick >= lastTick) break;
      us += double(tick - at) * tempo / division;
      at = tick;
      if (value) tempo = value;
    }
    us += double(lastTick - at) * tempo / division;
    ms = us / 1000.0;
  }
  if (ms > 4.0e9) ms = 4.0e9;
  return uint32_t(ms + 0.5);
}

void FitRiffChunks(std::vector<uint8_t>& riff) {
  if (riff.size() < 12 || Le32(riff.data()) != 0x46464952) return;  // "RIFF"
  auto put = [&riff](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) riff[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  if (Le32(riff.data() + 4) > riff.size() - 8) put(4, uint32_t(riff.size() - 8));
  size_t pos = 12;
  while (pos + 8 <= riff.size()) {
    const size_t body = pos + 8;
    uint32_t len = Le32(riff.data() + pos + 4);
    if (len > riff.size() - body) {
      len = uint32_t(riff.size() - body);
      put(pos + 4, len);
    }
    pos = body + len + (len & 1);
  }
}

bool JudgeWave(std::vector<uint8_t>& wav) {
  if (wav.size() < 12 || Le32(wav.data()) != 0x46464952 || Le32(wav.data() + 8) != 0x45564157) return false;
  FitRiffChunks(wav);
  return true;
}

bool WaveLengthMs(const std::vector<uint8_t>& wav, uint32_t& ms) {
  ms = 0;
  if (wav.size() < 12 || Le32(wav.data()) != 0x46464952 || Le32(wav.data() + 8) != 0x45564157) return false;
  uint32_t byteRate = 0;
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= wav.size()) {
    const uint32_t id = Le32(wav.data() + pos);
    const uint64_t len = Le32(wav.data() + pos + 4);
    const size_t body = pos + 8;
    if (id == 0x20746D66) {  // "fmt "
      if (len < 16 || body + 16 > wav.size()) return false;
      byteRate = Le32(wav.data() + body + 8);
      haveFmt = true;
    } else if (id == 0x61746164) {  // "data"
      if (!haveFmt || byteRate == 0) return false;
      const uint64_t size = std::min<uint64_t>(len, wav.size() - body);  // a cut file plays what it has
      ms = uint32_t((size * 1000 + byteRate / 2) / byteRate);
      return true;
    }
    pos = body + size_t(len) + (len & 1);
    if (len > wav.size()) break;
  }
  return false;
}

}  // namespace plat
