// The built game folder's music: every track comes in both sets, loops on a
// bar line with its two sets equally long, the GM set is plain GM while the
// 88Pro set is arranged for a GS module (not the GM file again), pads are
// held to the bar line, and the final battle is the fastest battle track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Midi.h"

namespace {

namespace fs = std::filesystem;

// Reads the built MIDI files with a small parser and checks musical rules on the result. ReadSmf
// flattens a file's tracks into one tick-ordered event list plus tempo, meter and track ends, and
// Tones, Notes and Bpm derive their answers from that. The fixture finds the track numbers by
// listing the GM files, and the tests load the GM file, its 88Pro partner or both through Load.
// Without a music folder the tests are skipped.
const fs::path kGame = VELMORA_GAME_DIR;

struct MidiEvent {
  uint32_t tick;
  uint8_t status;
  std::vector<uint8_t> data;  // the bytes after the status (for meta events: type, then the body)
};

// The defaults are what the MIDI standard assumes when a file sets neither: 120 beats a minute and
// 4/4. If a file sets tempo or meter repeatedly, the last one parsed stays.
struct Smf {
  int division = 0;
  std::vector<uint32_t> trackEnds;
  std::vector<MidiEvent> events;  // every track's, ordered by tick
  double usPerQuarter = 500000;
  int meterNum = 4, meterDen = 4;
  bool ok = false;
};

Smf ReadSmf(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Smf s;
  plat::midi::Header header;
  std::vector<plat::midi::Chunk> chunks;
  if (!plat::midi::ReadChunks(b, header, chunks)) return s;
  s.division = header.division;
  bool whole = true;  // every chunk there and every event read
  for (const plat::midi::Chunk& c : chunks) {
    whole = whole && !c.cut;
    if (!c.IsTrack()) continue;
    plat::midi::TrackReader reader(c);
    plat::midi::Event e;
    plat::midi::Read read;
    uint64_t tick = 0;
    while ((read = reader.Next(e)) == plat::midi::Read::Event) {
      tick = e.tick;
      MidiEvent m{uint32_t(e.tick), e.status, {}};
      if (e.status == 0xFF) m.data.push_back(e.type);
      m.data.insert(m.data.end(), e.data, e.data + e.size);
      if (e.IsMeta(0x51) && e.size == 3) s.usPerQuarter = plat::midi::Be24(e.data);
      if (e.IsMeta(0x58) && e.size >= 2) s.meterNum = e.data[0], s.meterDen = 1 << e.data[1];
      s.events.push_back(m);
    }
    whole = whole && read == plat::midi::Read::End;
    s.trackEnds.push_back(uint32_t(tick));
  }
  std::stable_sort(s.events.begin(), s.events.end(),
                   [](const MidiEvent& a, const MidiEvent& c) { return a.tick < c.tick; });
  s.ok = whole && !s.trackEnds.empty();
  return s;
}

double Bpm(const Smf& s) { return 60e6 / s.usPerQuarter; }

// The tones a file asks for: (channel, bank, program) at each program change.
std::set<std::tuple<int, int, int>> Tones(const Smf& s) {
  std::map<int, int> bank;
  std::set<std::tuple<int, int, int>> tones;
  for (const MidiEvent& e : s.events) {
    const int ch = e.status & 0x0F;
    // Controller 0 is bank select; a channel that never sent one counts as bank 0.
    if ((e.status & 0xF0) == 0xB0 && e.data[0] == 0) bank[ch] = e.data[1];
    if ((e.status & 0xF0) == 0xC0) tones.insert({ch, bank[ch], e.data[0]});
  }
  return tones;
}

// Every note-on: (tick, channel, pitch).
std::vector<std::tuple<uint32_t, int, int>> Notes(const Smf& s) {
  std::vector<std::tuple<uint32_t, int, int>> n;
  for (const MidiEvent& e : s.events)
    if ((e.status & 0xF0) == 0x90 && e.data[1] > 0) n.push_back({e.tick, e.status & 0x0F, e.data[0]});
  // Sorted so that two files compare by their notes, not by the order of their tracks.
  std::sort(n.begin(), n.end());
  return n;
}

class ContentMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame / "mus")) GTEST_SKIP() << "the game's content is not built in " << kGame;
    for (const auto& e : fs::directory_iterator(kGame / "mus")) {
      const std::string name = e.path().filename().string();
      // Matches names such as vl_01gm.mid, 11 characters long, and keeps the "01".
      if (name.size() == 11 && name.compare(0, 3, "vl_") == 0 && name.compare(5, 6, "gm.mid") == 0)
        tracks_.push_back(name.substr(3, 2));
    }
    // Directory iteration has no defined order.
    std::sort(tracks_.begin(), tracks_.end());
  }
  Smf Load(const std::string& track, bool gs) {
    Smf s = ReadSmf(kGame / "mus" / ("vl_" + track + (gs ? ".mid" : "gm.mid")));
    // This only records a failure, so tests that go on to index into the result assert ok
    // themselves.
    EXPECT_TRUE(s.ok) << track << (gs ? " 88Pro" : " GM");
    return s;
  }
  std::vector<std::string> tracks_;
};

TEST_F(ContentMusic, EveryTrackLoopsOnABarLineInBothSetsAlike) {
  const std::vector<std::string> named = {"01", "02", "03", "04", "05", "06", "07", "08", "11", "12", "13"};
  EXPECT_EQ(tracks_, named);
  for (const std::string& t : tracks_) {
    SCOPED_TRACE(t);
    const Smf gs = Load(t, true), gm = Load(t, false);
    ASSERT_TRUE(gs.ok && gm.ok);
    const uint32_t end = gm.trackEnds[0];
    for (const Smf* s : {&gs, &gm})
      for (uint32_t e : s->trackEnds) EXPECT_EQ(e, end) << "every part ends where the file ends";
    // Ticks in a bar: at 480 ticks a quarter, 4/4 gives 1920 and 6/8 gives 1440.
    const uint32_t bar = uint32_t(gm.division * 4 * gm.meterNum / gm.meterDen);
    EXPECT_EQ(end % bar, 0u);
    EXPECT_EQ(gs.usPerQuarter, gm.usPerQuarter);
    // For example, 57600 ticks at 480 a quarter are 120 quarters, which last 60 seconds at 500000
    // microseconds each.
    const double seconds = end / double(gm.division) * gm.usPerQuarter / 1e6;
    EXPECT_GE(seconds, 60);
    EXPECT_LE(seconds, 120);
  }
}

TEST_F(ContentMusic, GmSetIsPlainGmAnd88ProSetIsArrangedForGs) {
  // Both messages are listed without the leading 0xF0, which the parser keeps as the status, but
  // with the closing 0xF7.
  const std::vector<uint8_t> gmOn = {0x7E, 0x7F, 0x09, 0x01, 0xF7};
  const std::vector<uint8_t> gsReset = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
  std::set<int> kits;
  bool variation = false;
  for (const std::string& t : tracks_) {
    SCOPED_TRACE(t);
    const Smf gs = Load(t, true), gm = Load(t, false);
    ASSERT_TRUE(gs.ok && gm.ok);
    // the reset comes first, before any channel event
    auto firstSysex = [](const Smf& s) {
      for (const MidiEvent& e : s.events) {
        if (e.status == 0xF0) return e.data;
        // Meta events (0xFF) may come before the reset and are passed over; a channel event first
        // ends the search with an empty result, which fails the comparison.
        if (e.status < 0xF0) break;
      }
      return std::vector<uint8_t>{};
    };
    EXPECT_EQ(firstSysex(gm), gmOn);
    EXPECT_EQ(firstSysex(gs), gsReset);
    for (const MidiEvent& e : gm.events) {
      if ((e.status & 0xF0) == 0xB0) {
        EXPECT_NE(e.data[0], 0) << "bank select in the GM set";
        EXPECT_NE(e.data[0], 32) << "bank select in the GM set";
      }
      // Program change on channel index 9, the drum channel.
      if (e.status == 0xC9) {
        EXPECT_EQ(e.data[0], 0) << "a kit other than the standard one in the GM set";
      }
    }
    // not the GM file again: other instruments, and other notes
    const auto gsTones = Tones(gs), gmTones = Tones(gm);
    // Banks are dropped here, so a 88Pro file that merely adds bank selects to the GM programs
    // does not pass as different.
    auto programs = [](const std::set<std::tuple<int, int, int>>& tones) {
      std::set<std::pair<int, int>> p;
      for (const auto& [ch, bank, program] : tones) p.insert({ch, program});
      return p;
    };
    EXPECT_NE(programs(gsTones), programs(gmTones)) << "the 88Pro file plays the GM file's instruments";
    EXPECT_TRUE(Notes(gs) != Notes(gm)) << "the 88Pro file plays the GM file's notes";
    for (const auto& [ch, bank, program] : gsTones) {
      // Kits are gathered over all tracks, and the standard kit 0 does not count towards the three
      // required.
      if (ch == 9 && program != 0) kits.insert(program);
      variation |= ch != 9 && bank != 0;
    }
  }
  EXPECT_TRUE(variation) << "no variation tone in the 88Pro set";
  EXPECT_GE(kits.size(), 3u) << "GS drum kits in the 88Pro set";
}

// Each channel's notes as (on, off) ticks.
std::map<int, std::vector<std::pair<uint32_t, uint32_t>>> NotesByChannel(const Smf& s) {
  std::map<std::pair<int, int>, uint32_t> on;
  std::map<int, std::vector<std::pair<uint32_t, uint32_t>>> notes;
  for (const MidiEvent& e : s.events) {
    const int ch = e.status & 0x0F, kind = e.status & 0xF0;
    if (kind == 0x90 && e.data[1] > 0) on[{ch, e.data[0]}] = e.tick;
    if ((kind == 0x80 || (kind == 0x90 && e.data[1] == 0)) && on.count({ch, e.data[0]})) {
      notes[ch].push_back({on[{ch, e.data[0]}], e.tick});
      on.erase({ch, e.data[0]});
    }
  }
  return notes;
}

// Notes held for most of a bar that stop short of the next note's start
// (or run past it) by less than a quarter of a bar.
int HeldGaps(const std::vector<std::pair<uint32_t, uint32_t>>& notes, uint32_t bar) {
  std::vector<uint32_t> starts;
  starts.reserve(notes.size());
  for (auto [a, b] : notes) starts.push_back(a);
  std::sort(starts.begin(), starts.end());
  int gaps = 0;
  for (auto [a, b] : notes) {
    if (b - a < bar * 7 / 8) continue;
    const auto next = std::upper_bound(starts.begin(), starts.end(), a);
    if (next != starts.end() && *next > b - 1 && *next < b + bar / 4) gaps += *next != b;
  }
  return gaps;
}

TEST_F(ContentMusic, PadsAreHeldToTheNextChord) {
  // Ensembles, choirs and pads (GM programs 48-55 and 88-95) that hold a
  // chord for most of a bar run into the next one without a gap.
  for (const std::string& t : tracks_)
    for (const bool gs : {false, true}) {
      SCOPED_TRACE(t + (gs ? " 88Pro" : " GM"));
      const Smf s = Load(t, gs);
      const Smf gm = Load(t, false);  // the GM program names the part's kind
      std::set<int> pads;
      for (const auto& [ch, bank, program] : Tones(gm))
        if ((program >= 48 && program <= 55) || (program >= 88 && program <= 95)) pads.insert(ch);
      const uint32_t bar = uint32_t(s.division * 4 * s.meterNum / s.meterDen);
      auto notes = NotesByChannel(s);
      int gaps = 0;
      for (int ch : pads) gaps += HeldGaps(notes[ch], bar);
      EXPECT_EQ(gaps, 0) << "held chords that stop short of the next";
    }
}

TEST_F(ContentMusic, FinalBattleIsTheFastestBattleTrack) {
  for (const bool gs : {false, true}) {
    // Each set is compared within itself, and a tie with either other battle track fails.
    const double last = Bpm(Load("13", gs));
    EXPECT_GT(last, Bpm(Load("11", gs)));
    EXPECT_GT(last, Bpm(Load("12", gs)));
  }
}

}  // namespace
