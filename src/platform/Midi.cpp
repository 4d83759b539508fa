// Standard MIDI Files, chunk by chunk and event by event (see Midi.h).
#include "platform/Midi.h"

#include <cstring>

namespace plat::midi {

namespace {

// A variable-length quantity; false when it runs past end or is longer
// than four bytes.
bool ReadVlq(const uint8_t*& p, const uint8_t* end, uint32_t& v) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) return false;
    const uint8_t b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// A body given by a length before it (meta events, SysEx).
bool ReadSized(const uint8_t*& p, const uint8_t* end, Event& e) {
  if (!ReadVlq(p, end, e.size) || e.size > size_t(end - p)) return false;
  e.data = p;
  p += e.size;
  return true;
}

// How many data bytes follow a channel or system status.
uint32_t DataBytes(uint8_t status) {
  if (status >= 0xF0) return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
  const uint8_t kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

}  // namespace

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

bool ReadChunks(const std::vector<uint8_t>& smf, Header& header, std::vector<Chunk>& chunks) {
  chunks.clear();
  const uint8_t* p = smf.data();
  const uint8_t* const end = p + smf.size();
  if (smf.size() < 14 || std::memcmp(p, "MThd", 4) != 0) return false;
  const uint32_t length = Be32(p + 4);
  if (length < 6 || length > smf.size() - 8) return false;
  header.format = Be16(p + 8);
  header.tracks = Be16(p + 10);
  header.division = Be16(p + 12);
  p += 8 + length;
  while (end - p >= 8) {
    Chunk c;
    c.id = Be32(p);
    const uint32_t size = Be32(p + 4);
    c.begin = p + 8;
    c.cut = size > uint64_t(end - c.begin);
    c.end = c.cut ? end : c.begin + size;
    chunks.push_back(c);
    p = c.end;
  }
  return true;
}

Read TrackReader::Next(Event& e) {
  if (p_ >= end_) return Read::End;
  uint32_t delta;
  if (!ReadVlq(p_, end_, delta) || p_ >= end_) return Read::Cut;
  tick_ += delta;
  e = Event{};
  e.tick = tick_;
  if (*p_ >= 0x80)
    e.status = *p_++;
  else if (running_ != 0)
    e.status = running_;
  else
    return Read::Cut;  // a data byte with no running status to apply
  if (e.status == 0xFF) {
    if (p_ >= end_) return Read::Cut;
    e.type = *p_++;
    return ReadSized(p_, end_, e) ? Read::Event : Read::Cut;
  }
  if (e.IsSysEx()) return ReadSized(p_, end_, e) ? Read::Event : Read::Cut;
  if (e.IsChannel()) running_ = e.status;
  e.size = DataBytes(e.status);
  if (e.size > size_t(end_ - p_)) return Read::Cut;
  e.data = p_;
  p_ += e.size;
  return Read::Event;
}

}  // namespace plat::midi
