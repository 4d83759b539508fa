// A Standard MIDI File read event by event for the channels whose default
// preset is never heard (see MidiScan.h).
#include "platform/sdl/MidiScan.h"

#include <cstring>

namespace plat {

namespace {

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

bool ReadVarLen(const uint8_t*& p, const uint8_t* end, uint32_t& v) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const uint8_t b = *p++;
    v = v << 7 | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Skips a length (variable length) and that many bytes after it.
bool SkipCounted(const uint8_t*& q, const uint8_t* end) {
  uint32_t n;
  if (!ReadVarLen(q, end, n) || n > uint32_t(end - q)) return false;
  q += n;
  return true;
}

// One track chunk read event by event. Each step returns false when the
// chunk does not parse or holds something that keeps every default.
struct TrackScan {
  const uint8_t* q;
  const uint8_t* end;
  bool first;               // the file's first track chunk
  bool sent = false;        // a channel message came in this chunk
  uint16_t programmed = 0;  // channels with a program change so far
  uint64_t tick = 0;
  uint8_t status = 0;  // running status

  // A meta event: its type and its counted data.
  bool Meta() {
    if (end - q < 2) return false;
    q += 2;
    return SkipCounted(q, end);
  }

  // A system exclusive message: only the set's reset, before anything else.
  bool SysEx() {
    if (!first || tick != 0 || sent) return false;
    ++q;
    status = 0;
    return SkipCounted(q, end);
  }

  // A channel message (with its own or the running status); a note on a
  // channel that has no program of its own yet sounds the default.
  bool ChannelMessage(uint16_t& heard) {
    if (*q & 0x80) {
      status = *q++;
    } else if (status == 0) {
      return false;
    }
    if (status >= 0xF0) return false;
    sent = true;
    const int kind = status >> 4;
    const uint16_t bit = uint16_t(1u << (status & 0x0F));
    const int size = (kind == 0xC || kind == 0xD) ? 1 : 2;
    if (end - q < size) return false;
    if (kind == 0xC) programmed |= bit;
    if (kind == 0x9 && q[1] != 0 && !(programmed & bit)) heard |= bit;
    q += size;
    return true;
  }

  bool Event(uint16_t& heard) {
    uint32_t delta;
    if (!ReadVarLen(q, end, delta) || q >= end) return false;
    tick += delta;
    if (*q == 0xFF) return Meta();
    if (*q == 0xF0 || *q == 0xF7) return SysEx();
    return ChannelMessage(heard);
  }
};

bool ScanTrack(const uint8_t* q, const uint8_t* end, bool first, uint16_t& heard) {
  TrackScan scan{q, end, first};
  while (scan.q < scan.end)
    if (!scan.Event(heard)) return false;
  return true;
}

}  // namespace

uint16_t UnheardDefaults(const std::vector<uint8_t>& smf) {
  const uint8_t* p = smf.data();
  const uint8_t* const end = p + smf.size();
  if (smf.size() < 14 || std::memcmp(p, "MThd", 4) != 0) return 0;
  const uint32_t headerLen = Be32(p + 4);
  if (headerLen > smf.size() - 8) return 0;
  p += 8 + headerLen;
  uint16_t heard = 0;  // channels on which a note sounds the default
  bool first = true;
  while (p + 8 <= end) {
    const uint32_t len = Be32(p + 4);
    const bool mtrk = std::memcmp(p, "MTrk", 4) == 0;
    p += 8;
    if (len > uint32_t(end - p)) return 0;
    if (mtrk) {
      if (!ScanTrack(p, p + len, first, heard)) return 0;
      first = false;
    }
    p += len;
  }
  return uint16_t(~heard);
}

}  // namespace plat
