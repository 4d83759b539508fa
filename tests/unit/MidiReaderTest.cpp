// The MIDI reader that the game, the tools and the tests share: the public
// test files read chunk by chunk and event by event, and small built tracks
// for the places where a file stops making sense.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Midi.h"
#include "platform/Platform.h"

namespace {

using plat::midi::Read;
using Bytes = std::vector<uint8_t>;

// What the reader found in one track chunk.
struct TrackSeen {
  std::vector<int> pitches;  // note-ons with a velocity, in order
  uint64_t lastTick = 0;
  Read stop = Read::End;
  bool endOfTrack = false;
  std::vector<uint8_t> system;  // system message statuses (0xF1..0xFE)
};

TrackSeen ReadTrack(const plat::midi::Chunk& c) {
  TrackSeen t;
  plat::midi::TrackReader reader(c);
  plat::midi::Event e;
  while ((t.stop = reader.Next(e)) == Read::Event) {
    t.lastTick = e.tick;
    if (e.IsEndOfTrack()) t.endOfTrack = true;
    if (e.IsChannel() && e.Kind() == 0x9 && e.data[1] > 0) t.pitches.push_back(e.data[0]);
    if (e.status >= 0xF1 && e.status != 0xFF && e.status != 0xF7) t.system.push_back(e.status);
  }
  return t;
}

const std::vector<int> kScale = {60, 62, 64, 65, 67, 69, 71, 72};  // C major, C5 to C6

TEST(MidiReader, TheTestFilesTrackByTrack) {
  const std::string dir = std::string(VELMORA_SHARED_DIR) + "/testdata/midi";
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  struct Track {
    std::vector<int> pitches;
    uint64_t lastTick;
    Read stop;
    std::vector<uint8_t> system;
  };
  struct Case {
    const char* file;
    size_t chunks;  // all chunks, tracks or not
    bool cut;       // the last chunk runs past the file's end
    std::vector<Track> tracks;
  };
  // 96 ticks a quarter note; each scale note lasts one.
  const Case cases[] = {
      {"test-c-major-scale.mid", 1, false, {{kScale, 768, Read::End, {}}}},
      {"test-running-status-metaevent.mid", 1, false, {{kScale, 768, Read::End, {}}}},  // a text in the run
      {"test-running-status-sysex.mid", 1, false, {{kScale, 768, Read::End, {}}}},      // a SysEx in the run
      {"test-vlq-3-byte.mid", 1, false, {{kScale, 768, Read::End, {}}}},
      {"test-vlq-4-byte.mid", 1, false, {{kScale, 768, Read::End, {}}}},
      {"test-2-tracks-type-1.mid",
       2,
       false,
       {{kScale, 864, Read::End, {}}, {{61, 63, 65, 66, 68, 70, 72, 73}, 864, Read::End, {}}}},
      {"test-non-midi-track.mid", 2, false, {{kScale, 768, Read::End, {}}}},            // a "Junk" chunk first
      {"test-corrupt-file-extra-byte.mid", 1, false, {{kScale, 768, Read::End, {}}}},   // the byte after the chunk
      {"test-corrupt-file-missing-byte.mid", 1, true, {{kScale, 768, Read::Cut, {}}}},  // End of Track cut
      {"test-illegal-message-f1-xx.mid", 1, false, {{kScale, 768, Read::End, {0xF1}}}},
      {"test-empty.mid", 1, false, {{{}, 0, Read::End, {}}}},
  };
  for (const Case& c : cases) {
    Bytes bytes;
    ASSERT_TRUE(plat::ReadFile(dir + "/" + c.file, bytes)) << c.file;
    plat::midi::Header header;
    std::vector<plat::midi::Chunk> chunks;
    ASSERT_TRUE(plat::midi::ReadChunks(bytes, header, chunks)) << c.file;
    EXPECT_EQ(header.division, 96) << c.file;
    ASSERT_EQ(chunks.size(), c.chunks) << c.file;
    EXPECT_EQ(chunks.back().cut, c.cut) << c.file;
    size_t k = 0;
    for (const plat::midi::Chunk& chunk : chunks) {
      if (!chunk.IsTrack()) continue;
      ASSERT_LT(k, c.tracks.size()) << c.file;
      const Track& want = c.tracks[k++];
      const TrackSeen seen = ReadTrack(chunk);
      EXPECT_EQ(seen.pitches, want.pitches) << c.file << " track " << k;
      EXPECT_EQ(seen.lastTick, want.lastTick) << c.file << " track " << k;
      EXPECT_EQ(seen.stop, want.stop) << c.file << " track " << k;
      EXPECT_EQ(seen.endOfTrack, want.stop == Read::End) << c.file << " track " << k;
      EXPECT_EQ(seen.system, want.system) << c.file << " track " << k;
    }
    EXPECT_EQ(k, c.tracks.size()) << c.file;
  }
  for (const char* notMidi : {"test-empty-file.mid", "test-not-a-midi-file.mid"}) {
    Bytes bytes;
    ASSERT_TRUE(plat::ReadFile(dir + "/" + notMidi, bytes)) << notMidi;
    plat::midi::Header header;
    std::vector<plat::midi::Chunk> chunks;
    EXPECT_FALSE(plat::midi::ReadChunks(bytes, header, chunks)) << notMidi;
  }
}

// A header chunk of the given length: format 0, no track, 96 ticks a quarter
// note (the division is at bytes 12 and 13 whatever the length).
Bytes Header(uint8_t length) {
  Bytes h(size_t(8 + length), 0);
  const char id[] = "MThd";
  std::copy(id, id + 4, h.begin());
  h[7] = length;
  if (h.size() > 13) h[13] = 96;
  return h;
}

TEST(MidiReader, HeadersAndChunks) {
  plat::midi::Header h;
  std::vector<plat::midi::Chunk> chunks;
  EXPECT_FALSE(plat::midi::ReadChunks(Header(5), h, chunks)) << "a header length under 6";
  Bytes longHeader = Header(6);
  longHeader[7] = 7;
  EXPECT_FALSE(plat::midi::ReadChunks(longHeader, h, chunks)) << "a header length past the end";

  // A header of 8 bytes (two extra), a track of 4 bytes, an odd chunk, a track cut short, a stray byte.
  Bytes f = Header(8);
  f[11] = 2;
  f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00});
  f.insert(f.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 0x55});
  f.insert(f.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 9, 0x00, 0x90});
  ASSERT_TRUE(plat::midi::ReadChunks(f, h, chunks));
  EXPECT_EQ(h.tracks, 2);
  EXPECT_EQ(h.division, 96);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_TRUE(chunks[0].IsTrack());
  EXPECT_EQ(chunks[0].begin - f.data(), 24);
  EXPECT_EQ(chunks[0].end - chunks[0].begin, 4);
  EXPECT_FALSE(chunks[1].IsTrack());
  EXPECT_EQ(chunks[1].end - chunks[1].begin, 1);
  EXPECT_TRUE(chunks[2].cut);
  EXPECT_EQ(chunks[2].end, f.data() + f.size());
}

// Reads a built track to its end: the events' (tick, status, size) and how it stopped.
struct Walk {
  std::vector<std::tuple<uint64_t, int, uint32_t>> events;
  Read stop;
};

Walk WalkOf(const Bytes& track) {
  plat::midi::TrackReader reader(track.data(), track.data() + track.size());
  plat::midi::Event e;
  Walk w;
  while ((w.stop = reader.Next(e)) == Read::Event) w.events.emplace_back(e.tick, e.status, e.size);
  return w;
}

TEST(MidiReader, EventsAndWhereATrackStopsMakingSense) {
  using E = std::tuple<uint64_t, int, uint32_t>;
  struct Case {
    const char* name;
    Bytes track;
    std::vector<E> events;
    Read stop;
  };
  const Case cases[] = {
      {"running status through a meta and a SysEx event",
       {0x00, 0x90, 0x3C, 0x40, 0x10, 0xFF, 0x01, 0x01, 'x', 0x10, 0xF0, 0x01, 0xF7, 0x10, 0x3E, 0x40},
       {{0, 0x90, 2}, {16, 0xFF, 1}, {32, 0xF0, 1}, {48, 0x90, 2}},
       Read::End},
      {"a program change has one data byte",
       {0x00, 0xC3, 0x05, 0x81, 0x00, 0x06},
       {{0, 0xC3, 1}, {128, 0xC3, 1}},
       Read::End},
      {"events after End of Track are read too",
       {0x00, 0xFF, 0x2F, 0x00, 0x05, 0x90, 0x3C, 0x40},
       {{0, 0xFF, 0}, {5, 0x90, 2}},
       Read::End},
      {"system messages with their data",
       {0x00, 0xF2, 0x01, 0x02, 0x00, 0xF8, 0x00, 0xF3, 0x07},
       {{0, 0xF2, 2}, {0, 0xF8, 0}, {0, 0xF3, 1}},
       Read::End},
      {"a system message is no running status", {0x00, 0xF8, 0x00, 0x3C, 0x40}, {{0, 0xF8, 0}}, Read::Cut},
      {"a data byte with no status before it", {0x00, 0x3C, 0x40}, {}, Read::Cut},
      {"a delta time of five bytes", {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x40}, {}, Read::Cut},
      {"a delta time and nothing after it", {0x00, 0x90, 0x3C, 0x40, 0x00}, {{0, 0x90, 2}}, Read::Cut},
      {"a note cut short", {0x00, 0x90, 0x3C}, {}, Read::Cut},
      {"a meta event longer than the track", {0x00, 0xFF, 0x01, 0x05, 'a', 'b'}, {}, Read::Cut},
      {"a meta event without its type", {0x00, 0xFF}, {}, Read::Cut},
      {"an empty track", {}, {}, Read::End},
  };
  for (const Case& c : cases) {
    const Walk w = WalkOf(c.track);
    EXPECT_EQ(w.events, c.events) << c.name;
    EXPECT_EQ(w.stop, c.stop) << c.name;
  }
}

}  // namespace
