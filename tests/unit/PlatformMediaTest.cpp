// Lengths of MIDI files (real-world test files, corrupt and empty ones
// included) and of wave files.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/MediaInfo.h"
#include "platform/Platform.h"

namespace {

std::string MidiDir() {
  const std::string d = std::string(VELMORA_SHARED_DIR) + "/testdata/midi";
  return std::filesystem::is_directory(d) ? d : std::string();
}

}  // namespace

TEST(MidiLength, RealFilesEndAtTheirLastEvent) {
  const std::string dir = MidiDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  struct {
    const char* file;
    uint32_t ms;
  } cases[] = {
      {"test-c-major-scale.mid", 4000},    // eight quarter notes at 120 bpm
      {"test-2-tracks-type-1.mid", 4500},  // longest of two tracks
      {"test-2-tracks-type-0.mid", 4500},
      {"test-silence-end-of-track.mid", 5000},  // End of Track after a silence counts
      {"test-running-status-metaevent.mid", 4000},
      {"test-vlq-4-byte.mid", 4000},
      {"test-smpte-offset.mid", 4000},
      {"test-corrupt-file-extra-byte.mid", 4000},    // tolerated
      {"test-corrupt-file-missing-byte.mid", 4000},  // read up to what is there
      {"test-empty-file.mid", 0},
      {"test-empty.mid", 0},
      {"test-not-a-midi-file.mid", 0},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadFile(dir + "/" + c.file, bytes)) << c.file;
    EXPECT_EQ(plat::MidiLengthMs(bytes), c.ms) << c.file;
  }
}

TEST(MidiLength, EveryTestFileParsesAndEveryCutOfOneDoesToo) {
  const std::string dir = MidiDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".mid") continue;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadFile(e.path().string(), bytes));
    plat::MidiLengthMs(bytes);  // must not crash or hang
  }
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::ReadFile(dir + "/test-c-major-scale.mid", bytes));
  uint32_t previous = 0;
  for (size_t n = 0; n <= bytes.size(); ++n) {
    const uint32_t ms = plat::MidiLengthMs(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    EXPECT_GE(ms, previous) << n;  // a longer prefix never reads as shorter
    previous = ms;
  }
  EXPECT_EQ(previous, 4000u);
}

TEST(MidiLength, TempoChangesAndSmpteDivision) {
  // 480 ticks per quarter: 480 ticks at 120 bpm (500 ms), then tempo 60 bpm
  // for 960 ticks (2000 ms).
  std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60,
                                100,  0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // at 480: 1000000 us
                                0x87, 0x40, 0x80, 60,   0,                             // +960
                                0x00, 0xFF, 0x2F, 0x00};
  auto smf = [&](uint8_t divHi, uint8_t divLo) {
    std::vector<uint8_t> v;
    for (uint8_t b : std::initializer_list<uint8_t>{'M', 'T', 'h', 'd', 0,   0,   0,   6, 0, 0, 0,
                                                    1,   0,   0,   'M', 'T', 'r', 'k', 0, 0, 0, 0})
      v.push_back(b);
    v[12] = divHi;
    v[13] = divLo;
    v[21] = uint8_t(track.size());
    for (uint8_t b : track) v.push_back(b);
    return v;
  };
  EXPECT_EQ(plat::MidiLengthMs(smf(0x01, 0xE0)), 2500u);
  // Bytes after End of Track in the same chunk are not events: a note 960
  // ticks later there must not lengthen the track.
  for (uint8_t b : {0x87, 0x40, 0x90, 60, 100}) track.push_back(b);
  EXPECT_EQ(plat::MidiLengthMs(smf(0x01, 0xE0)), 2500u);
  track.resize(track.size() - 5);
  // SMPTE 25 fps x 40 ticks per frame = 1000 ticks a second; tempo is ignored
  EXPECT_EQ(plat::MidiLengthMs(smf(uint8_t(-25), 40)), 1440u);
  EXPECT_EQ(plat::MidiLengthMs(GameFixture::MidiBytes(1234)), 1234u);
}

// The music player's verdict on the test collection, as FluidSynth gives
// it: both hosts open exactly these files and refuse the rest.
TEST(MidiPlayable, TheTestFilesThePlayerRefuses) {
  const std::string dir = MidiDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  const std::set<std::string> refused = {
      "test-corrupt-file-missing-byte.mid",
      "test-empty-file.mid",
      "test-non-midi-track.mid",  // an unknown chunk: the player reads length after length from it
      "test-not-a-midi-file.mid",
      "test-running-status-metaevent.mid",  // a data byte after a meta event
      "test-running-status-sysex.mid",      // ... and after a SysEx: the running status is the meta/SysEx byte
  };
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".mid") continue;
    const std::string name = e.path().filename().string();
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadFile(e.path().string(), bytes));
    // System messages (F1..FE) are no events to the player.
    const bool refuse = refused.count(name) || name.rfind("test-illegal-message-", 0) == 0;
    EXPECT_EQ(plat::MidiPlayable(bytes), !refuse) << name;
    ++files;
  }
  EXPECT_GT(files, 50);
}

TEST(MidiPlayable, CutFilesBadMetaLengthsTrackCountsAndEndlessChunks) {
  const std::vector<uint8_t> whole = GameFixture::MidiBytes(500);
  ASSERT_TRUE(plat::MidiPlayable(whole));
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(plat::MidiPlayable(std::vector<uint8_t>(whole.begin(), whole.begin() + long(n)))) << n;

  // `tracks` MTrk chunks under a header that announces `count` (the
  // player reads the high byte as 65536 and the low one as a signed char).
  auto smf = [](int tracks, const std::vector<uint8_t>& track, uint8_t divHi = 0, int count = -1) {
    if (count < 0) count = tracks;
    std::vector<uint8_t> v = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, uint8_t(count >> 8), uint8_t(count), divHi, 96};
    for (int t = 0; t < tracks; ++t) {
      for (uint8_t b : {uint8_t('M'), uint8_t('T'), uint8_t('r'), uint8_t('k'), uint8_t(0), uint8_t(0), uint8_t(0),
                        uint8_t(track.size())})
        v.push_back(b);
      v.insert(v.end(), track.begin(), track.end());
    }
    return v;
  };
  const std::vector<uint8_t> eot = {0x00, 0xFF, 0x2F, 0x00};
  EXPECT_TRUE(plat::MidiPlayable(smf(0, eot)));
  EXPECT_TRUE(plat::MidiPlayable(smf(127, eot)));
  EXPECT_TRUE(plat::MidiPlayable(smf(129, eot)));             // a count of 129 reads as negative: no track read
  EXPECT_FALSE(plat::MidiPlayable(smf(129, eot, 0, 0x100)));  // 65536 announced: the 129th does not fit
  EXPECT_FALSE(plat::MidiPlayable(smf(2, eot, 0, 3)));        // a track missing
  EXPECT_FALSE(plat::MidiPlayable(smf(1, eot, 0xE7)));        // SMPTE time
  EXPECT_FALSE(plat::MidiPlayable(smf(1, {0x00, 0xFF, 0x2F, 0x01, 0x00})));              // End of Track with data
  EXPECT_FALSE(plat::MidiPlayable(smf(1, {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1})));        // short tempo
  EXPECT_FALSE(plat::MidiPlayable(smf(1, {0x00, 0xF1, 0x00, 0x00, 0xFF, 0x2F, 0x00})));  // a system message
  EXPECT_TRUE(plat::MidiPlayable(smf(1, {0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xFF, 0x2F, 0x00})));  // text

  // A chunk that is no track, whose length (-4) leads back to itself: the
  // player's parse would never end.
  std::vector<uint8_t> loop = smf(0, eot);
  loop[11] = 1;
  for (uint8_t b : {uint8_t('X'), uint8_t('X'), uint8_t('X'), uint8_t('X'), uint8_t(0xFF), uint8_t(0xFF), uint8_t(0xFF),
                    uint8_t(0xFC)})
    loop.push_back(b);
  bool endless = false;
  EXPECT_FALSE(plat::MidiPlayable(loop, &endless));
  EXPECT_TRUE(endless);
  EXPECT_FALSE(
      plat::MidiPlayable(whole.size() > 20 ? std::vector<uint8_t>(whole.begin(), whole.end() - 1) : whole, &endless));
  EXPECT_FALSE(endless);
}

// Chunk lengths beyond the end of the file are what a reader that trusts
// them allocates: cut to what is there, the length read stays the same.
TEST(FitRiffChunks, LengthsBeyondTheEndAreCutAndWholeFilesStayAsTheyAre) {
  const std::vector<uint8_t> whole = GameFixture::WaveBytes(750);
  std::vector<uint8_t> same = whole;
  plat::FitRiffChunks(same);
  EXPECT_EQ(same, whole);

  std::vector<uint8_t> cut(whole.begin(), whole.begin() + 44 + 800);
  uint32_t before = 0, after = 0;
  ASSERT_TRUE(plat::WaveLengthMs(cut, before));
  plat::FitRiffChunks(cut);
  ASSERT_TRUE(plat::WaveLengthMs(cut, after));
  EXPECT_EQ(after, before);
  auto le32 = [&cut](size_t at) {
    return uint32_t(cut[at]) | uint32_t(cut[at + 1]) << 8 | uint32_t(cut[at + 2]) << 16 | uint32_t(cut[at + 3]) << 24;
  };
  EXPECT_EQ(le32(4), cut.size() - 8);  // RIFF
  EXPECT_EQ(le32(40), 800u);           // data

  std::vector<uint8_t> huge = whole;
  huge[40] = huge[41] = huge[42] = huge[43] = 0xE8;  // a data chunk of 3.9 GB in a file of 6 KB
  plat::FitRiffChunks(huge);
  EXPECT_EQ(uint32_t(huge[40]) | uint32_t(huge[41]) << 8 | uint32_t(huge[42]) << 16 | uint32_t(huge[43]) << 24,
            huge.size() - 44);

  std::vector<uint8_t> other = {'M', 'T', 'h', 'd', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  const std::vector<uint8_t> copy = other;
  plat::FitRiffChunks(other);
  EXPECT_EQ(other, copy);
}

TEST(WaveLength, FromTheHeader) {
  uint32_t ms = 1;
  EXPECT_TRUE(plat::WaveLengthMs(GameFixture::WaveBytes(750), ms));
  EXPECT_EQ(ms, 750u);
  std::vector<uint8_t> cut = GameFixture::WaveBytes(750);
  cut.resize(44 + 800);  // cut after 100 ms of data
  EXPECT_TRUE(plat::WaveLengthMs(cut, ms));
  EXPECT_EQ(ms, 100u);
  std::vector<uint8_t> noFormat = GameFixture::WaveBytes(10);
  noFormat[12] = 'X';  // "fmt " chunk renamed
  EXPECT_FALSE(plat::WaveLengthMs(noFormat, ms));
  EXPECT_FALSE(plat::WaveLengthMs({}, ms));
  EXPECT_FALSE(plat::WaveLengthMs({'R', 'I', 'F', 'F'}, ms));
}
