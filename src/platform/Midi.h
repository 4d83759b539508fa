// Standard MIDI Files read chunk by chunk and event by event: the one reader
// of the format behind the music's length, the real host's look at a
// track's channels, the content's music tests and the music tools. It reads
// what the file holds and says where it stops making sense; what to make of
// a cut file or an odd event is each caller's rule.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::midi {

// Big-endian numbers as the format writes them.
uint32_t Be32(const uint8_t* p);
uint16_t Be16(const uint8_t* p);
uint32_t Be24(const uint8_t* p);  // a tempo: microseconds per quarter note

constexpr uint32_t kTrackId = 0x4D54726B;  // "MTrk"

// The header chunk's numbers.
struct Header {
  uint16_t format = 0;
  uint16_t tracks = 0;    // track chunks announced
  uint16_t division = 0;  // ticks per quarter note, or SMPTE time (high bit set)
};

// A chunk after the header, in file order. A chunk whose length runs past
// the file's end holds the bytes that are there and is marked cut; no chunk
// follows it.
struct Chunk {
  uint32_t id = 0;
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  bool cut = false;
  bool IsTrack() const { return id == kTrackId; }
};

// The header and the chunks of a file; false when it is no Standard MIDI
// File (shorter than a header, no "MThd", a header length under 6 or past
// the file's end). Bytes after the last whole chunk header are not a chunk.
bool ReadChunks(const std::vector<uint8_t>& smf, Header& header, std::vector<Chunk>& chunks);

// One event of a track.
struct Event {
  uint64_t tick = 0;              // from the track's start
  uint8_t status = 0;             // 0xFF meta, 0xF0 or 0xF7 SysEx, 0x80..0xEF channel, else system
  uint8_t type = 0;               // a meta event's type
  const uint8_t* data = nullptr;  // the bytes after the status (for meta and SysEx: after the length)
  uint32_t size = 0;

  bool IsMeta(uint8_t t) const { return status == 0xFF && type == t; }
  bool IsEndOfTrack() const { return IsMeta(0x2F); }
  bool IsSysEx() const { return status == 0xF0 || status == 0xF7; }
  bool IsChannel() const { return status >= 0x80 && status < 0xF0; }
  int Kind() const { return status >> 4; }  // of a channel message: 0x8 note off .. 0xE pitch bend
  int Channel() const { return status & 0x0F; }
};

// What reading the next event gave.
enum class Read {
  Event,  // one more event
  End,    // the track's bytes are used up
  Cut,    // the next event cannot be read (runs past the track, a length
          // over four bytes, a data byte with no running status): stop here
};

// A track chunk's events one after the other. Running status applies to
// channel messages only: meta and SysEx events neither set nor clear it.
// System messages (0xF1..0xFE) have no place in a file; they come as events
// with their usual data length. Events after End of Track are read too.
class TrackReader {
 public:
  TrackReader(const uint8_t* begin, const uint8_t* end) : p_(begin), end_(end) {}
  explicit TrackReader(const Chunk& c) : TrackReader(c.begin, c.end) {}

  Read Next(Event& e);

 private:
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t tick_ = 0;
  uint8_t running_ = 0;
};

}  // namespace plat::midi
