// A Standard MIDI File read event by event for the channels whose default
// preset is never heard (see MidiScan.h).
#include "platform/sdl/MidiScan.h"

#include "platform/Midi.h"

namespace plat {

namespace {

// One track chunk read event by event; false when the chunk does not parse
// or holds something that keeps every default. A note on a channel that
// has no program of its own yet in this chunk sounds the default.
bool ScanTrack(const midi::Chunk& track, bool first, uint16_t& heard) {
  midi::TrackReader reader(track);
  midi::Event e;
  bool sent = false;        // a channel message came in this chunk
  uint16_t programmed = 0;  // channels with a program change so far
  for (;;) {
    const midi::Read read = reader.Next(e);
    if (read == midi::Read::End) return true;
    if (read == midi::Read::Cut) return false;
    if (e.status == 0xFF) continue;
    // A system exclusive message: only the set's reset, before anything else.
    if (e.IsSysEx()) {
      if (!first || e.tick != 0 || sent) return false;
      continue;
    }
    if (!e.IsChannel()) return false;
    sent = true;
    const uint16_t bit = uint16_t(1u << e.Channel());
    if (e.Kind() == 0xC) programmed |= bit;
    if (e.Kind() == 0x9 && e.data[1] != 0 && !(programmed & bit)) heard |= bit;
  }
}

}  // namespace

uint16_t UnheardDefaults(const std::vector<uint8_t>& smf) {
  midi::Header header;
  std::vector<midi::Chunk> chunks;
  if (!midi::ReadChunks(smf, header, chunks)) return 0;
  uint16_t heard = 0;  // channels on which a note sounds the default
  bool first = true;
  for (const midi::Chunk& c : chunks) {
    if (c.cut) return 0;
    if (!c.IsTrack()) continue;
    if (!ScanTrack(c, first, heard)) return 0;
    first = false;
  }
  return uint16_t(~heard);
}

}  // namespace plat
