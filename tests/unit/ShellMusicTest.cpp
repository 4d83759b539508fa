// Background music and sound effects.
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"

using namespace shelltest;

namespace {

// Matches the whole text, so "play" and "play notify" are counted apart. An entry stamped exactly
// at from counts too, and from = 0 takes in the whole log.
size_t Count(const plat::HeadlessHost& h, const std::string& what, uint32_t from = 0) {
  return size_t(
      std::count_if(h.Music.begin(), h.Music.end(), [&](const auto& m) { return m.what == what && m.time >= from; }));
}

// Mode 1 puts "gm" before the extension, while modes 0 and 2 give the plain name. The track text
// goes in as it is: "5" is not padded to "05".
TEST(ShellMusic, FileNameByTrackTextAndMode) {
  struct Case {
    int mode;
    const char* track;
    const char* file;
  } cases[] = {
      {1, "03", "mus\\vl_03gm.mid"}, {2, "03", "mus\\vl_03.mid"}, {2, "5", "mus\\vl_5.mid"},
      {1, "5", "mus\\vl_5gm.mid"},   {2, "11", "mus\\vl_11.mid"}, {0, "07", "mus\\vl_07.mid"},
  };
  ShellGame g;
  g.form->FormCreate();
  for (const Case& c : cases) {
    g.form->MidiMode = c.mode;
    EXPECT_EQ(g.form->MusicFileName(c.track), g.Path(c.file)) << c.mode << " " << c.track;
  }
}

TEST(ShellMusic, PlayOpensTheModesFileAndMusicOffLeavesAPlayingTrack) {
  ShellGame g;
  g.form->FormCreate();
  g.form->MidiMode = 1;
  g.form->PlayMusic("01");
  EXPECT_EQ(g.host.OpenMidi, g.Path("mus\\vl_01gm.mid"));
  EXPECT_TRUE(g.host.MidiPlaying());
  EXPECT_TRUE(g.form->MusicNotify);

  // With the log emptied here, the check for an empty log covers the second PlayMusic alone: in
  // mode 0 it must neither open the new file nor stop the old one.
  g.host.Music.clear();
  g.form->MidiMode = 0;
  g.form->PlayMusic("02");
  EXPECT_TRUE(g.host.Music.empty());
  EXPECT_TRUE(g.host.MidiPlaying());
  EXPECT_EQ(g.host.OpenMidi, g.Path("mus\\vl_01gm.mid"));
}

TEST(ShellMusic, MissingTrackRaisesAnError) {
  ShellGame g;
  g.form->FormCreate();
  EXPECT_THROW(g.form->PlayMusic("42"), plat::Error);
}

// The title menu idles while the track plays; the track lasts one second.
struct ShellLooping : ::testing::Test {
  ShellGame g;
  void SetUp() override { g.StartToTitle(); }
};

TEST_F(ShellLooping, TrackLoopsOnItsCompletionNoticeUntilStopped) {
  const uint32_t t0 = g.host.Now();
  g.form->PlayMusic("01");
  g.host.RunFor(3500);
  // In 3.5 seconds a one-second track ends about three times. The first start plus a restart after
  // each end makes the four "play notify" entries.
  EXPECT_GE(Count(g.host, "notify ok", t0), 3u);
  EXPECT_GE(Count(g.host, "play notify", t0), 4u);
  EXPECT_TRUE(g.host.MidiPlaying());

  g.form->StopMusic();
  EXPECT_FALSE(g.host.MidiPlaying());
  // Taken after the stop, so the plays counted from t1 could only come from the late notice or
  // from the 3 seconds that follow.
  const uint32_t t1 = g.host.Now();
  // A success notice that was already on its way does not bring it back.
  g.form->MPNotify(true);
  g.host.RunFor(3000);
  EXPECT_EQ(Count(g.host, "play notify", t1), 0u);
  EXPECT_EQ(Count(g.host, "play", t1), 0u);
  EXPECT_FALSE(g.host.MidiPlaying());
}

TEST_F(ShellLooping, AnotherTrackReplacesTheFirstForGood) {
  g.form->PlayMusic("01");
  g.host.RunFor(500);
  // Taken before the switch: the new track's opening is counted, while the first track's, 500 ms
  // earlier, is not.
  const uint32_t t1 = g.host.Now();
  g.form->PlayMusic("02");
  g.host.RunFor(2600);
  EXPECT_EQ(g.host.OpenMidi, g.Path("mus\\vl_02.mid"));
  // Exactly one opening although the track ends twice in 2.6 seconds: looping replays the open
  // file and does not open it again.
  EXPECT_EQ(Count(g.host, "open " + g.Path("mus\\vl_02.mid"), t1), 1u);
  EXPECT_EQ(Count(g.host, "open " + g.Path("mus\\vl_01.mid"), t1), 0u);
  // The second track loops on its own notices (one second each).
  EXPECT_GE(Count(g.host, "notify ok", t1), 2u);
  EXPECT_TRUE(g.host.MidiPlaying());
}

TEST_F(ShellLooping, PlayingTheSameTrackAgainStartsItFromTheBeginning) {
  g.form->PlayMusic("01");
  // Stopping at 700 ms tells the outcomes apart: a track that merely went on would end about 300
  // ms after t1, a restarted one after 1000 ms.
  g.host.RunFor(700);
  const uint32_t t1 = g.host.Now();
  g.form->PlayMusic("01");
  // From the restart it takes the whole second to reach its end.
  ASSERT_TRUE(g.host.RunUntil([&] { return Count(g.host, "notify ok", t1) > 0; }, 3000));
  EXPECT_GE(g.host.Now() - t1, 1000u);
}

TEST(ShellSound, EffectsFollowTheSoundSetting) {
  struct Case {
    uint8_t soundOn;
    bool sync;
    size_t heard;
  } cases[] = {{1, true, 1}, {1, false, 1}, {0, true, 0}, {0, false, 0}};
  for (const Case& c : cases) {
    ShellGame g;
    g.form->FormCreate();
    g.form->SoundOn = c.soundOn;
    const std::string ok = g.Path("snd\\ok.wav");
    if (c.sync)
      g.form->PlaySoundSync(ok);
    else
      g.form->PlaySoundAsync(ok);
    // Has to be an ASSERT, since the checks below index Sounds[0].
    ASSERT_EQ(g.host.Sounds.size(), c.heard) << "sound " << int(c.soundOn) << " sync " << c.sync;
    if (c.heard) {
      EXPECT_EQ(g.host.Sounds[0].path, ok);
      EXPECT_EQ(g.host.Sounds[0].sync, c.sync);
      EXPECT_TRUE(g.host.Sounds[0].played);
    }
  }
}

TEST(ShellSound, MissingWaveIsSilent) {
  ShellGame g;
  g.form->FormCreate();
  g.form->PlaySoundSync(g.Path("snd\\none.wav"));
  g.form->PlaySoundAsync(g.Path("snd\\none.wav"));
  // Both calls still reach the host and are logged. The missing file shows only in played, with no
  // exception and no message box, unlike a missing music track.
  ASSERT_EQ(g.host.Sounds.size(), 2u);
  EXPECT_FALSE(g.host.Sounds[0].played);
  EXPECT_TRUE(g.host.MessageBoxes.empty());
}

}  // namespace
