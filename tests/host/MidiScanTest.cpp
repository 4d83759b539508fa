// The channels whose default preset a track never sounds (UnheardDefaults):
// small files built here, each showing one rule of the scan.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/MidiScan.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Chunk(const char* id, const Bytes& body) {
  Bytes c(id, id + 4);
  const uint32_t n = uint32_t(body.size());
  for (int s = 24; s >= 0; s -= 8) c.push_back(uint8_t(n >> s));
  c.insert(c.end(), body.begin(), body.end());
  return c;
}

// A format 1 file, 96 ticks a beat, of the given chunks (each a track's
// events without the end of track, which is added, or a whole chunk).
Bytes File(const std::vector<Bytes>& tracks, bool endOfTrack = true) {
  Bytes f = Chunk("MThd", {0, 1, 0, uint8_t(tracks.size()), 0, 96});
  for (Bytes t : tracks) {
    if (endOfTrack) t.insert(t.end(), {0x00, 0xFF, 0x2F, 0x00});
    const Bytes c = Chunk("MTrk", t);
    f.insert(f.end(), c.begin(), c.end());
  }
  return f;
}

const Bytes kReset = {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7};  // at tick 0
const Bytes kTempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const Bytes& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

constexpr uint16_t kAll = 0xFFFF;
constexpr uint16_t Without(std::initializer_list<int> channels) {
  uint16_t m = kAll;
  for (int c : channels) m = uint16_t(m & ~(1u << c));
  return m;
}

struct Case {
  const char* name;
  Bytes file;
  uint16_t unheard;
};

TEST(MidiScan, UnheardDefaults) {
  const Bytes programmedNote = {0x00, 0xC0, 0x30, 0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00};
  const Bytes defaultNote1 = {0x00, 0x91, 0x3C, 0x64};
  const Bytes drumNote = {0x00, 0x99, 0x24, 0x64};
  Bytes bad = File({programmedNote});
  const std::vector<Case> cases = {
      {"a reset, then a program before every note", File({Cat({kReset, kTempo}), programmedNote}), kAll},
      {"a note with no program of its own", File({kReset, Cat({programmedNote, defaultNote1})}), Without({1})},
      {"the drum channel's default kit", File({kReset, drumNote}), Without({9})},
      {"a note before its program change", File({{0x00, 0x91, 0x3C, 0x64, 0x10, 0xC1, 0x05, 0x00, 0x91, 0x3E, 0x64}}),
       Without({1})},
      {"a program in another chunk does not count", File({{0x00, 0xC2, 0x05}, {0x00, 0x92, 0x3C, 0x64}}), Without({2})},
      {"a note on of velocity 0 sounds nothing", File({{0x00, 0x93, 0x3C, 0x00}}), kAll},
      {"running status after the program", File({{0x00, 0xC4, 0x05, 0x00, 0x94, 0x3C, 0x64, 0x10, 0x3E, 0x64}}), kAll},
      {"running status on an unprogrammed channel", File({{0x00, 0x95, 0x3C, 0x00, 0x10, 0x3E, 0x64}}), Without({5})},
      {"a reset in a later chunk brings the defaults back", File({kTempo, Cat({kReset, programmedNote})}), 0},
      {"a reset after tick 0", File({{0x10, 0xF0, 0x01, 0xF7}, programmedNote}), 0},
      {"a reset after a channel message", File({Cat({{0x00, 0xC0, 0x30}, kReset})}), 0},
      {"running status with no status before it", File({{0x00, 0x3C, 0x64}}), 0},
      {"a system common message", File({{0x00, 0xF2, 0x00, 0x00}}), 0},
      {"a meta event longer than its chunk", File({{0x00, 0xFF, 0x01, 0x7F, 0x41}}, false), 0},
      {"a channel message cut by the chunk's end", File({{0x00, 0x90, 0x3C}}, false), 0},
      {"a delta time running past the chunk", File({{0x81, 0x82}}, false), 0},
      {"not a MIDI file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 0, 96}, 0},
      {"a header longer than the file", Bytes{'M', 'T', 'h', 'd', 0, 0, 1, 0, 0, 1, 0, 1, 0, 96}, 0},
      {"a header of 6 bytes and nothing else", Chunk("MThd", {0, 1, 0, 0, 0, 96}), kAll},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::UnheardDefaults(c.file), c.unheard) << c.name;

  // A chunk whose length runs past the file's end.
  bad[14 + 6] = 0x7F;  // the first track chunk's length: its third byte
  EXPECT_EQ(plat::UnheardDefaults(bad), 0) << "a chunk longer than the file";
  // A chunk of another kind is skipped and is not the first track chunk.
  Bytes other = Cat({Chunk("MThd", {0, 1, 0, 2, 0, 96}), Chunk("XFIH", {1, 2, 3}),
                     Chunk("MTrk", Cat({kReset, programmedNote, {0x00, 0xFF, 0x2F, 0x00}}))});
  EXPECT_EQ(plat::UnheardDefaults(other), kAll) << "an unknown chunk before the first track";
}

}  // namespace
