// The settings screen, from the title (state 3) and from the battle menu (41).
#include <gtest/gtest.h>

#include <algorithm>

#include "ShellFixture.h"
#include "TextProbe.h"

using namespace shelltest;

namespace {

// The screen open from the title, driven by direct calls.
struct ShellSettings : ::testing::Test {
  ShellGame g;
  // No frames run in this fixture. The state is set by hand after OpenSettings, and a test can
  // replace it, as the battle case does with 41.
  void SetUp() override {
    g.form->FormCreate();
    g.form->OpenSettings();
    g.form->GameState = 3;
  }
  // The pointer on the item's label, as the last frame saw it, then a click.
  void ClickItem(int item) {
    // Indexed by item number, not by place on the screen: item 5 at y 310 lies above item 4 at y
    // 410. The item must be 0 to 5.
    static const int kLabelY[6] = {20, 210, 243, 276, 410, 310};  // 0: off every label
    g.host.MoveMouse(item == 0 ? 600 : 110, kLabelY[item]);
    // Set by hand because no frame runs here to work it out from the pointer. The pointer is moved
    // as well so that the two agree when the click is handled.
    g.form->HoverItem = item;
    g.form->Image1Click();
  }
  // Counts openings of whichever file, by the "open " prefix of the log text.
  size_t Opens() const {
    return size_t(std::count_if(g.host.Music.begin(), g.host.Music.end(),
                                [](const auto& m) { return m.what.rfind("open ", 0) == 0; }));
  }
};

TEST_F(ShellSettings, EachItemCyclesItsSetting) {
  TForm1& f = *g.form;
  ASSERT_EQ(f.MidiMode, 2);
  ClickItem(2);
  EXPECT_EQ(f.MidiMode, 0);
  ClickItem(2);
  EXPECT_EQ(f.MidiMode, 1);
  ClickItem(2);
  EXPECT_EQ(f.MidiMode, 2);
  // The mode is back at 2, where it began, yet the flag is set: it records that MUSIC was clicked,
  // not that the mode differs. The return to the battle depends on this.
  EXPECT_EQ(f.ScratchFlag, 1);

  ClickItem(3);
  EXPECT_EQ(f.SoundOn, 0);
  ClickItem(3);
  EXPECT_EQ(f.SoundOn, 1);
  ClickItem(5);
  EXPECT_EQ(f.AnimationOn, 0);
  ClickItem(5);
  EXPECT_EQ(f.AnimationOn, 1);

  ClickItem(1);
  EXPECT_EQ(f.FullScreen, 1);
  EXPECT_TRUE(g.host.InFullScreen());
  EXPECT_TRUE(g.host.Borderless());
  ClickItem(1);
  EXPECT_EQ(f.FullScreen, 0);
  EXPECT_FALSE(g.host.InFullScreen());
  EXPECT_FALSE(g.host.Borderless());

  // No item under the mouse: nothing changes, nothing is heard.
  ClickItem(0);
  EXPECT_EQ(f.GameState, 3);
  EXPECT_EQ(f.MidiMode, 2);
  EXPECT_TRUE(g.host.Sounds.empty());
  EXPECT_TRUE(g.host.Music.empty());  // MUSIC itself touches no music
}

TEST_F(ShellSettings, ScreenStaysWindowedWhenFullScreenIsUnavailable) {
  g.host.SetFullScreenAvailable(false);
  ClickItem(1);
  // The setting has to stay 0 along with the display, because FormDestroy writes this field to the
  // configuration file.
  EXPECT_EQ(g.form->FullScreen, 0);
  EXPECT_FALSE(g.host.InFullScreen());
}

TEST_F(ShellSettings, ReturnToTheTitleWithACancelSoundAndNoMusic) {
  g.form->PlayMusic("01");
  // Drops the entries made by PlayMusic, so the empty log at the end speaks only of the two
  // clicks. The mode is 0 by then, but the track must still be playing.
  g.host.Music.clear();
  ClickItem(2);  // 2 -> 0: from the title this waits for the next track
  ClickItem(4);
  EXPECT_EQ(g.form->GameState, 2);
  EXPECT_EQ(g.form->SettingsPicture, nullptr);
  ASSERT_EQ(g.host.Sounds.size(), 1u);
  EXPECT_EQ(g.host.Sounds[0].path, g.Path("snd\\cancel.wav"));
  EXPECT_TRUE(g.host.Sounds[0].sync);
  EXPECT_TRUE(g.host.Music.empty());
  EXPECT_TRUE(g.host.MidiPlaying());
}

// The mode steps 2 -> 0 -> 1 -> 2, and the file reopened is that of the mode reached. Starting at
// 1, three clicks go 1 -> 2 -> 0 -> 1 and so open the GM file again.
TEST_F(ShellSettings, ReturnToTheBattleRestartsItsMusicOnlyIfMusicWasClicked) {
  struct Case {
    int startMode, musicClicks;
    const char* reopened;  // nullptr = not reopened
    bool playingAfter;
  } cases[] = {
      {2, 0, nullptr, true},             // untouched
      {2, 1, nullptr, false},            // 2 -> 0: stopped
      {2, 2, "mus\\vl_11gm.mid", true},  // 2 -> 0 -> 1: the GM file
      {2, 3, "mus\\vl_11.mid", true},    // back to 2, yet restarted
      {1, 3, "mus\\vl_11gm.mid", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.startMode << ", " << c.musicClicks << " clicks");
    TForm1& f = *g.form;
    // Set before PlayMusic, which picks the file by the mode. The cases share one form, so each
    // sets up its own mode, track, flag, state and font and clears both logs.
    f.MidiMode = c.startMode;
    f.BattleMusicNo = 11;
    f.PlayMusic(std::to_string(f.BattleMusicNo));
    f.OpenSettings();
    f.ScratchFlag = 0;
    f.GameState = 41;
    // The settings screen's text size, so that the 14 expected after the return has to be put back
    // by the click on RETURN.
    f.BackBuffer.Canvas.FontSize = 20;
    // PlayMusic above has logged an opening of its own. Without this, Opens() would count it as a
    // restart.
    g.host.Music.clear();
    g.host.Sounds.clear();
    for (int i = 0; i < c.musicClicks; ++i) ClickItem(2);
    ClickItem(4);

    EXPECT_EQ(f.GameState, 5);
    EXPECT_EQ(f.ScratchFlag, 0);
    EXPECT_EQ(f.SettingsPicture, nullptr);
    EXPECT_EQ(f.BackBuffer.Canvas.FontSize, 14);
    EXPECT_EQ(f.BackBuffer.Canvas.Brush, plat::BrushStyle::Clear);
    EXPECT_EQ(f.BackBuffer.Canvas.FontColor, plat::clWhite);
    ASSERT_EQ(g.host.Sounds.size(), 1u);
    EXPECT_EQ(g.host.Sounds[0].path, g.Path("snd\\cancel.wav"));
    EXPECT_EQ(g.host.MidiPlaying(), c.playingAfter);
    if (c.reopened) {
      EXPECT_EQ(Opens(), 1u);
      EXPECT_EQ(g.host.OpenMidi, g.Path(c.reopened));
    } else {
      EXPECT_EQ(Opens(), 0u);
    }
    if (c.musicClicks == 0) {
      // Stricter than counting openings: with no click on MUSIC, the return must not send the
      // player any logged command at all.
      EXPECT_TRUE(g.host.Music.empty());
    }
  }
}

// The battle's track in the new mode cannot be opened: RETURN fails with
// the error and stays on the screen, and the next RETURN tries the track
// again (the click on MUSIC still counts) once the file is back.
TEST_F(ShellSettings, ReturnToTheBattleTriesItsMusicAgainAfterAFailedOpen) {
  TForm1& f = *g.form;
  f.MidiMode = 2;
  f.BattleMusicNo = 11;
  f.PlayMusic("11");
  f.OpenSettings();
  f.ScratchFlag = 0;
  f.GameState = 41;
  const fs::path gm = g.folder.dir / "mus" / "vl_11gm.mid";
  const std::vector<uint8_t> bytes = ReadBytes(gm);
  fs::remove(gm);
  ClickItem(2);
  ClickItem(2);  // 2 -> 0 -> 1: the GM file, now missing
  g.host.Music.clear();
  EXPECT_THROW(ClickItem(4), plat::Error);
  EXPECT_EQ(f.GameState, 41);
  EXPECT_EQ(f.ScratchFlag, 1);
  WriteBytes(gm, bytes);
  f.OpenSettings();  // the screen as it is still shown
  ClickItem(4);
  EXPECT_EQ(f.GameState, 5);
  EXPECT_EQ(f.ScratchFlag, 0);
  EXPECT_EQ(Opens(), 2u);
  EXPECT_EQ(g.host.OpenMidi, g.Path("mus\\vl_11gm.mid"));
  EXPECT_TRUE(g.host.MidiPlaying());
}

TEST(ShellSettingsScreen, LabelsAreTheHitBoxesAndTheirClicksAct) {
  ShellGame g;
  g.host.SetKeepFrames(true);
  g.StartToTitle();
  g.host.Click(320, 325);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 3; }, 5000));
  // Gives the new screen time to draw, so that the font measured below is the one its labels use.
  g.host.RunFor(140);

  Bitmap& bb = g.form->BackBuffer;
  // The widths and heights are measured with the canvas's current font. At another size the edge
  // points below would miss the real edges of the labels.
  ASSERT_EQ(bb.Canvas.FontSize, 20);
  const int wScreen = bb.TextWidth("SCREEN"), hScreen = bb.TextHeight("SCREEN");
  const int wReturn = bb.TextWidth("RETURN");
  // The right and bottom edges belong to a label: x = 100 + wScreen still hits, one pixel further
  // misses, and so does x = 99. The point at 330,210 lies on a value, which is no hit box.
  struct Point {
    int x, y, item;
  } points[] = {
      {100, 200, 1},
      {100 + wScreen, 200 + hScreen, 1},
      {101 + wScreen, 210, 0},
      {99, 210, 0},
      {110, 240, 2},
      {110, 270, 3},
      {110, 305, 5},
      {110, 405, 4},
      {100 + wReturn + 1, 405, 0},
      {330, 210, 0},
      {110, 380, 0},
  };
  for (const Point& p : points) {
    g.host.MoveMouse(p.x, p.y);
    // HoverItem follows the pointer only when a frame runs, so each move needs time for one.
    g.host.RunFor(140);
    EXPECT_EQ(g.form->HoverItem, p.item) << "at " << p.x << "," << p.y;
  }

  // The values in aqua, the hovered label on a red bar, the heading picture.
  g.host.MoveMouse(110, 270);
  g.host.RunFor(140);
  const plat::Bitmap& s = g.host.Presents.back().picture;
  // The sums count matching pixels, each comparison adding 0 or 1. The checks ask only for more
  // than 100, so they don't depend on the exact shape of the letters.
  int aqua = 0, red = 0;
  for (int y = 200; y < 330; ++y)
    for (int x = 320; x < 460; ++x) aqua += s.Pixel(x, y) == plat::clAqua;
  for (int y = 266; y < 290; ++y)
    for (int x = 100; x < 180; ++x) red += s.Pixel(x, y) == plat::clRed;
  EXPECT_GT(aqua, 100);
  EXPECT_GT(red, 100);
  EXPECT_EQ(s.Pixel(10, 50), testgame::kSettingsColour);  // inside the 200x100 heading
  EXPECT_EQ(s.Pixel(250, 50), plat::clBlack);             // beyond it

  g.host.Click(110, 270);  // SOUND
  g.host.RunFor(250);
  EXPECT_EQ(g.form->SoundOn, 0);
  g.host.Click(110, 405);  // RETURN, silent now
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 2; }, 5000));
  EXPECT_EQ(g.host.Sounds.size(), 1u);  // only the title's ok
}

TEST(ShellSettingsScreen, EachValueShowsItsOwnText) {
  struct Case {
    uint8_t fullScreen;
    int midiMode;
    uint8_t sound, animation;
    const char *screenText, *musicText, *soundText, *animationText;  // nullptr: nothing drawn
  } cases[] = {
      {0, 0, 0, 1, "WINDOW", "OFF", "OFF", "ON"},
      {1, 1, 1, 0, "FULL", "GM", "ON", "OFF"},
      {0, 2, 1, 1, "WINDOW", "88Pro", "ON", "ON"},
      {1, 3, 0, 0, "FULL", nullptr, "OFF", "OFF"},  // a mode the game never writes
  };
  ShellGame g;
  g.form->FormCreate();
  g.form->OpenSettings();
  g.form->GameState = 3;
  // Keeps the pointer off every label while the values are drawn.
  g.host.MoveMouse(600, 20);
  for (const Case& c : cases) {
    TForm1& f = *g.form;
    SCOPED_TRACE(c.screenText + std::string(" / ") + (c.musicText ? c.musicText : "-"));
    f.FullScreen = c.fullScreen;
    f.MidiMode = c.midiMode;
    f.SoundOn = c.sound;
    f.AnimationOn = c.animation;
    f.DrawSettings();
    const Bitmap& bb = f.BackBuffer;
    // DrawnAt is compared with an empty string, so a failure prints whatever it returned instead.
    EXPECT_EQ(textprobe::DrawnAt(bb, 320, 200, c.screenText, plat::clAqua, 20), "");
    EXPECT_EQ(textprobe::DrawnAt(bb, 320, 266, c.soundText, plat::clAqua, 20), "");
    EXPECT_EQ(textprobe::DrawnAt(bb, 320, 300, c.animationText, plat::clAqua, 20), "");
    if (c.musicText) {
      EXPECT_EQ(textprobe::DrawnAt(bb, 320, 233, c.musicText, plat::clAqua, 20), "");
    } else {
      // Scans the place of the MUSIC value and stops short of the SOUND value at y 266. The case
      // before drew "88Pro" here in the same buffer, so this also shows that a redraw wipes the
      // old text.
      for (int y = 233; y < 260; ++y)
        for (int x = 320; x < 420; ++x) ASSERT_NE(bb.Pixel(x, y), plat::clAqua) << x << "," << y;
    }
  }
}

TEST(ShellSettingsScreen, FromTheBattleMenuItIsDrawnAndAnswersTheMouse) {
  ShellGame g;
  g.host.SetKeepFrames(true);
  TForm1& f = *g.form;
  f.FormCreate();
  f.OpenSettings();
  f.ScratchFlag = 0;
  f.GameState = 41;
  // Differs from the 20 expected below, so the frame has to set the size itself.
  f.BackBuffer.Canvas.FontSize = 14;  // the battle's text style
  g.host.MoveMouse(110, 275);         // SOUND
  // One frame both presents the picture checked below and sets HoverItem, which Image1Click then
  // acts on.
  f.FrameLoop();
  const Bitmap& s = g.host.Presents.back().picture;
  EXPECT_EQ(textprobe::DrawnAt(s, 100, 200, "SCREEN", plat::clWhite, 20), "");
  EXPECT_EQ(textprobe::DrawnAt(s, 320, 266, "ON", plat::clAqua, 20), "");
  EXPECT_EQ(s.Pixel(10, 50), testgame::kSettingsColour);
  EXPECT_EQ(f.HoverItem, 3);
  f.Image1Click();
  EXPECT_EQ(f.SoundOn, 0);
  // Changing a setting doesn't leave the screen, nor turn the battle's state 41 into the title's
  // 3.
  EXPECT_EQ(f.GameState, 41);
}

// The right button's release steps back through the battle's states; in a
// story scene it ends the skipping; elsewhere it does nothing.
TEST(ShellMouse, RightButtonReleaseRowsByState) {
  // States 5 and 40 lead to each other without a sound; 6, 8 and 9 step back with one. The
  // remaining rows keep their state and stay silent.
  struct Case {
    int state, next;
    bool cancel;
  } cases[] = {{5, 40, false}, {6, 5, true},  {8, 7, true},    {9, 8, true},    {40, 5, false},
               {2, 2, false},  {3, 3, false}, {10, 10, false}, {42, 42, false}, {52, 52, false}};
  ShellGame g;
  TForm1& f = *g.form;
  f.FormCreate();
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    g.host.Sounds.clear();
    f.GameState = c.state;
    // Raised for every row, so the 0 expected in state 9 must come from the release itself.
    f.ChoiceFlag = 1;
    f.Image1MouseUp(plat::MouseButton::Right);
    EXPECT_EQ(f.GameState, c.next);
    EXPECT_EQ(g.host.Sounds.size(), c.cancel ? 1u : 0u);
    if (c.state == 9) {
      EXPECT_EQ(f.ChoiceFlag, 0);
    }
    f.Image1MouseUp(plat::MouseButton::Left);  // only the right button counts
    EXPECT_EQ(f.GameState, c.next);
  }
}

}  // namespace
