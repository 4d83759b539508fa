// The frame loop, the logo, the title menu and the mouse routing.
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/Resources.h"

using namespace shelltest;

namespace {

// ------------------------------------------------------------------ logo

TEST(ShellLogo, ThirtyOneFramesAFrameApartThenOneSecondThenTheTitle) {
  // The settings are made before StartToTitle, because that call runs the logo and the first title
  // frame in one go and returns only once 32 pictures have been presented.
  ShellGame g;
  g.host.SetKeepFrames(true);
  g.StartToTitle();
  const auto& p = g.host.Presents;
  ASSERT_GE(p.size(), 32u);
  // Frame i is due at 66 * i: frame 1 at 66, frame 30 at 1980. The logo frames end at 31 * 66 =
  // 2046, and the one-second hold puts the first title frame at 3046.
  for (size_t i = 0; i < 31; ++i) EXPECT_EQ(p[i].time, 66u * i) << "logo frame " << i;
  EXPECT_EQ(p[31].time, 31u * 66u + 1000u);

  // Revealed from the left, 10 pixels a frame, at (170, 215) on black.
  const plat::Bitmap logo = res::Logo();
  // Compares the whole screen, so stray pixels outside the strip fail too, and the first mismatch
  // is named. With w = 0 no pixel counts as inside and the screen must be entirely black.
  auto revealed = [&](const plat::Bitmap& screen, int w) {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool in = x >= 170 && x < 170 + w && y >= 215 && y < 265;
        const plat::TColor want = in ? logo.Pixel(x - 170, y - 215) : plat::clBlack;
        if (screen.Pixel(x, y) != want) return testing::AssertionFailure() << "at " << x << "," << y;
      }
    return testing::AssertionSuccess();
  };
  EXPECT_TRUE(revealed(p[0].picture, 0));
  EXPECT_TRUE(revealed(p[15].picture, 150));
  EXPECT_TRUE(revealed(p[30].picture, 300));
  EXPECT_EQ(p[31].picture.Pixel(5, 5), testgame::kTitleColour);
}

TEST(ShellLogo, ClicksDuringTheLogoDoNothing) {
  ShellGame g;
  g.host.MoveMouse(320, 370);  // over "quit" the whole time
  // The input is queued with its times before the game starts. The logo frames last until 2046 and
  // the hold until 3046, so 500, 1200 and 1300 fall among the frames and 2500 falls in the hold.
  g.host.ClickAt(320, 370, 500);
  g.host.DoubleClick(320, 370);
  g.host.RightDownAt(1200);
  g.host.RightUpAt(1300);
  g.host.ClickAt(320, 250, 2500);  // during the last second
  g.StartToTitle();
  EXPECT_EQ(g.form->GameState, 2);
  // A click kept back and delivered to the menu would show up here: at (320, 370) it would quit
  // and finish the host, and at (320, 250) it would start a new game with a sound.
  EXPECT_FALSE(g.host.Finished());
  EXPECT_TRUE(g.host.Sounds.empty());
  EXPECT_EQ(g.form->Skipping, 0);
}

TEST(ShellLogo, MissingTitlePictureIsReportedAndRetried) {
  ShellGame g;
  // The picture has to be gone before Start, since the game first needs it when the logo ends.
  fs::remove(g.folder.dir / "lc/title.lc");
  g.Start();
  ASSERT_TRUE(g.host.RunUntil([&] { return !g.host.MessageBoxes.empty(); }, 10000));
  EXPECT_NE(g.host.MessageBoxes[0].find("title.lc"), std::string::npos) << g.host.MessageBoxes[0];
  EXPECT_EQ(g.form->GameState, 1);
  // The next frame shows the logo again and tries again.
  ASSERT_TRUE(g.host.RunUntil([&] { return g.host.MessageBoxes.size() >= 2; }, 10000));
  EXPECT_EQ(g.form->GameState, 1);
  // Two rounds of 31 logo frames make 62, so the second message came after a complete second logo
  // and not from an immediate retry.
  EXPECT_GE(g.host.Presents.size(), 62u);
}

// ------------------------------------------------------------------ title

TEST(ShellTitle, HoverFollowsTheFixedHitBoxes) {
  // Each item is 24 rows high with a gap of 16 rows below it: 240 to 263, 280 to 303, 320 to 343,
  // 360 to 383. Columns 297 and 348 still hit, while 296 and 349 miss. The last points lie outside
  // the 640 pixel wide picture and must give 0, not the item of their row.
  ShellGame g;
  g.StartToTitle();
  struct Point {
    int x, y, item;
  } points[] = {
      {297, 240, 1}, {348, 263, 1}, {320, 250, 1}, {296, 250, 0}, {349, 250, 0}, {320, 239, 0},
      {320, 264, 0}, {320, 270, 0}, {320, 280, 2}, {320, 303, 2}, {300, 320, 3}, {340, 343, 3},
      {320, 360, 4}, {320, 383, 4}, {320, 384, 0}, {10, 10, 0},   {-5, 250, 0},  {700, 250, 0},
  };
  for (const Point& p : points) {
    g.host.MoveMouse(p.x, p.y);
    // 140 ms is a little more than two 66 ms frames, so at least one full frame sees the new mouse
    // position before the check.
    g.host.RunFor(140);
    EXPECT_EQ(g.form->HoverItem, p.item) << "at " << p.x << "," << p.y;
  }
}

TEST(ShellTitle, TheHoveredItemShowsOnARedBar) {
  ShellGame g;
  g.host.SetKeepFrames(true);
  g.StartToTitle();
  // Counts the pure red pixels in the 24 rows of the item that starts at top. The check below asks
  // for more than 200 and not an exact number, because the item's text covers part of the bar.
  auto redIn = [&](int top) {
    const plat::Bitmap& s = g.host.Presents.back().picture;
    int n = 0;
    for (int y = top; y < top + 24; ++y)
      for (int x = 250; x < 400; ++x) n += s.Pixel(x, y) == plat::clRed;
    return n;
  };
  g.host.MoveMouse(320, 290);
  g.host.RunFor(140);
  EXPECT_GT(redIn(280), 200);
  EXPECT_EQ(redIn(240) + redIn(320) + redIn(360), 0);
  // Row 270 lies in the gap between the first item, which ends at 263, and the second, which
  // starts at 280, so the bar must vanish and not stay on the last item.
  g.host.MoveMouse(320, 270);
  g.host.RunFor(140);
  EXPECT_EQ(redIn(240) + redIn(280) + redIn(320) + redIn(360), 0);
}

TEST(ShellTitle, ClicksOffTheItemsDoNothing) {
  ShellGame g;
  g.StartToTitle();
  // The points are the gap below the first item, one pixel left of the items, one pixel right of
  // them, and a spot far away. The list's type is deduced from the first entry, which is why only
  // that one spells out std::pair.
  for (auto [x, y] : {std::pair{320, 270}, {296, 250}, {349, 370}, {100, 100}}) {
    g.host.Click(x, y);
    g.host.RunFor(250);
    EXPECT_EQ(g.form->GameState, 2) << x << "," << y;
  }
  EXPECT_TRUE(g.host.Sounds.empty());
}

TEST(ShellTitle, SettingsItemPlaysTheSoundToItsEndFirst) {
  ShellGame g;
  g.StartToTitle();
  // The time is taken from the moment the click lands, not from when it is queued, so the lead is
  // added before Click is called.
  const uint32_t clickAt = g.host.Now() + g.host.ClickLead();
  g.host.Click(320, 325);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 3; }, 5000));
  EXPECT_GE(g.host.Now() - clickAt, testgame::kOkSoundMs);  // as long as ok.wav lasts
  ASSERT_EQ(g.host.Sounds.size(), 1u);
  EXPECT_EQ(g.host.Sounds[0].path, g.Path("snd\\ok.wav"));
  EXPECT_TRUE(g.host.Sounds[0].sync);
  EXPECT_NE(g.form->SettingsPicture, nullptr);
}

TEST(ShellTitle, WithSoundsOffItemsActAtOnceAndSilently) {
  ShellGame g;
  // The third byte is the sound switch: 0 here, 1 in the file that the quit test reads back. It
  // must be written before the start, when the game loads its settings.
  WriteBytes(g.folder.Config(), {0, 2, 0, 1});
  g.StartToTitle();
  // The difference from this time is compared as a signed number below, so a result slightly
  // before clickAt counts as a small negative value and does not wrap to about four billion.
  const uint32_t clickAt = g.host.Now() + g.host.ClickLead();
  g.host.Click(320, 325);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 3; }, 5000));
  // Handled at the first frame boundary after the click, and at once.
  EXPECT_LE(int32_t(g.host.Now() - clickAt), 66);
  EXPECT_TRUE(g.host.Sounds.empty());
}

TEST(ShellTitle, LoadItemOpensTheLoadScreen) {
  ShellGame g;
  g.StartToTitle();
  g.host.Click(320, 290);
  // Waiting for any change from 2, and not for 52 itself, lets a wrong screen show its number in
  // the next check instead of a bare timeout.
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState != 2; }, 5000));
  EXPECT_EQ(g.form->GameState, 52);
  ASSERT_EQ(g.host.Sounds.size(), 1u);
  EXPECT_EQ(g.host.Sounds[0].path, g.Path("snd\\ok.wav"));
}

TEST(ShellTitle, QuitEndsTheLoopAndSavesTheSettings) {
  ShellGame g;
  g.StartToTitle();
  g.host.Click(320, 370);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.host.Finished(); }, 5000));
  EXPECT_EQ(g.host.BodyError(), "");
  ASSERT_EQ(g.host.Sounds.size(), 1u);
  // Read only after the host has finished, so FormDestroy has run and the file is complete.
  EXPECT_EQ(ReadBytes(g.folder.Config()), (std::vector<uint8_t>{0, 2, 1, 1}));
}

TEST(ShellTitle, NewGameResetsTheCountersAndStartsTheStory) {
  ShellGame g;
  g.StartToTitle();
  // These values, and the roster values below, all differ from those of a new game, so each check
  // after the click proves a real reset. The window may be changed directly because the game is
  // parked between runs.
  g.form->ChapterNo = g.form->StageNo = 7;
  // A party that has played a whole game before: levels, experience, skills.
  g.form->Roster[3].Level = 30;
  g.form->Roster[3].Exp = 77;
  g.form->Roster[6].SkillCount = 4;
  g.form->Roster[7].HpMax = 250;
  g.host.Click(320, 250);
  // The folder has no scripts: the story stops with a message naming the
  // first one, and the game is back on a title menu that answers the mouse.
  ASSERT_TRUE(g.host.RunUntil([&] { return !g.host.MessageBoxes.empty(); }, 10000));
  EXPECT_NE(g.host.MessageBoxes[0].find("snr_01"), std::string::npos) << g.host.MessageBoxes[0];
  ASSERT_FALSE(g.host.Sounds.empty());
  EXPECT_EQ(g.host.Sounds[0].path, g.Path("snd\\ok.wav"));
  EXPECT_EQ(g.form->ChapterNo, 0);
  EXPECT_EQ(g.form->StageNo, 0);
  EXPECT_EQ(g.form->Roster[3].Level, 5);
  EXPECT_EQ(g.form->Roster[3].Exp, 0);
  EXPECT_EQ(g.form->Roster[6].SkillCount, 3);
  EXPECT_EQ(g.form->Roster[7].HpMax, 60);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 2; }, 1000));
  g.host.MoveMouse(320, 290);
  g.host.RunFor(140);
  EXPECT_EQ(g.form->HoverItem, 2);
  // Still one message after more frames: the failed story is given up, not tried again on each
  // frame as the missing title picture is.
  EXPECT_EQ(g.host.MessageBoxes.size(), 1u);
}

TEST(ShellTitle, ItemsAreCentredOnTheWindowsOuterWidth) {
  ShellGame g;
  // The frame adds 6 pixels to the width. Centring on 646 instead of 640 moves the text by 6 / 2 =
  // 3 pixels, the difference checked below.
  g.host.SetFrame(6, 25);
  g.form->FormCreate();
  g.form->InitTitle();
  // Redraws the title and scans column by column from the left, so the result is the left edge of
  // the first item's white text, or -1 if it has none.
  auto leftmostWhite = [&] {
    g.form->DrawTitle();
    for (int x = 0; x < 640; ++x)
      for (int y = 240; y < 264; ++y)
        if (g.form->BackBuffer.Pixel(x, y) == plat::clWhite) return x;
    return -1;
  };
  const int windowed = leftmostWhite();  // window 646 wide
  ASSERT_TRUE(g.form->SetDisplayMode(640, 480));
  g.form->ApplyFullScreenWindow();
  const int full = leftmostWhite();  // window 640 wide
  ASSERT_GE(full, 0);
  EXPECT_EQ(windowed - full, 3);
  const int w = g.form->BackBuffer.TextWidth(TForm1::SJ("開始"));
  EXPECT_NEAR(full, (640 - w) / 2, 3);  // within the glyph's side bearing
}

TEST(ShellTitle, BackFromTheBattleMenuStopsTheMusicAndShowsTheMenu) {
  ShellGame g;
  g.form->FormCreate();
  g.form->PlayMusic("11");
  g.form->GameState = 42;
  // A size other than the title's 20, so the check below shows that the return to the title sets
  // the font again.
  g.form->BackBuffer.Canvas.FontSize = 14;
  g.form->ReturnToTitleFromBattle();
  EXPECT_EQ(g.form->GameState, 2);
  EXPECT_FALSE(g.host.MidiPlaying());
  EXPECT_NE(g.form->TitlePicture, nullptr);
  EXPECT_EQ(g.form->BackBuffer.Canvas.FontSize, 20);
  EXPECT_EQ(g.form->BackBuffer.Canvas.Brush, plat::BrushStyle::Clear);
}

// ------------------------------------------------------------ frame loop

// The headless host with a clock the test moves itself, for frames run
// straight from the test.
struct ClockHost : plat::HeadlessHost {
  uint32_t t = 1000;
  // Together with waitStep and SleepUntil this is what moves the clock. Reading the tick count
  // leaves it alone, so the times in the tests are exact.
  uint32_t handlerCost = 0;  // added while the frame reads the mouse
  std::vector<uint32_t> sleeps, repaints;
  int tickReads = 0, waits = 0;
  uint32_t waitStep = 30;  // how far one wait for messages moves the clock
  uint32_t GetTickCount() override {
    ++tickReads;
    return t;
  }
  void WaitAndProcessMessages(uint32_t) override {
    ++waits;
    t += waitStep;
  }
  // The signed difference leaves the clock alone for a deadline already passed and still holds
  // across the wrap: from 0xFFFFFFF0 to 50 is 66, not a large negative step.
  void SleepUntil(uint32_t d) override {
    sleeps.push_back(d);
    if (int32_t(d - t) > 0) t = d;
  }
  // The cost is added before the position is returned, so a frame that reads the mouse seems to
  // take that long before it draws.
  void GetCursorPos(int& x, int& y) override {
    t += handlerCost;
    plat::HeadlessHost::GetCursorPos(x, y);
  }
  void Repaint() override {
    repaints.push_back(t);
    plat::HeadlessHost::Repaint();
  }
};

// The host is never started here: the tests call FrameLoop and PumpUntil themselves, on their own
// thread, with the clock at 1000.
struct ShellFrames : ::testing::Test {
  BasicShellGame<ClockHost> g;
  void SetUp() override {
    g.form->FormCreate();
    g.form->InitTitle();  // state 2: the title menu
    ASSERT_EQ(g.form->GameState, 2);
  }
};

TEST_F(ShellFrames, FramesArePacedTo66MsFromTheirStart) {
  for (int i = 0; i < 3; ++i) g.form->FrameLoop();
  EXPECT_EQ(g.host.repaints, (std::vector<uint32_t>{1000, 1066, 1132}));
  EXPECT_EQ(g.host.sleeps, (std::vector<uint32_t>{1066, 1132, 1198}));
}

TEST_F(ShellFrames, ClearedPresentFrameSkipsExactlyOneCopy) {
  g.form->FrameLoop();
  // The frames start at 1000, 1066, 1132 and 1198. The one at 1066 is not copied and sets the flag
  // back to 1 itself, so only 1066 is missing from the repaints.
  g.form->PresentFrame = 0;
  g.form->FrameLoop();
  EXPECT_EQ(g.form->PresentFrame, 1);
  g.form->FrameLoop();
  g.form->FrameLoop();
  EXPECT_EQ(g.host.repaints, (std::vector<uint32_t>{1000, 1132, 1198}));
  EXPECT_EQ(g.host.sleeps.size(), 4u);  // the skipped frame is still a full frame
}

TEST_F(ShellFrames, ASlowFrameIsFollowedAtOnce) {
  // The first frame starts at 1000 and draws at 1100, past its deadline of 1066, so the sleep
  // returns at once and the next frame starts at 1100.
  g.host.handlerCost = 100;
  for (int i = 0; i < 3; ++i) g.form->FrameLoop();
  // Each frame starts where the last one's drawing ended: no waiting.
  EXPECT_EQ(g.host.repaints, (std::vector<uint32_t>{1100, 1200, 1300}));
  EXPECT_EQ(g.host.t, 1300u);
}

TEST_F(ShellFrames, TheTickCountMayWrapAround) {
  // This is 16 ticks before the wrap, so 66 later the count reads 50. Comparing the two as plain
  // unsigned numbers would take the deadline for long past.
  g.host.t = 0xFFFFFFF0u;
  g.form->FrameLoop();
  EXPECT_EQ(g.host.sleeps.back(), 0xFFFFFFF0u + 66u);  // 50 after the wrap
  EXPECT_EQ(g.host.t, 50u);
}

TEST_F(ShellFrames, PumpUntilWaitsForMessagesUntilTheDeadline) {
  g.host.tickReads = 0;
  g.form->PumpUntil(g.host.t - 5);  // already passed: one look at the clock
  EXPECT_EQ(g.host.tickReads, 1);
  EXPECT_EQ(g.host.waits, 0);

  // The clock stands at 1000 and the deadline at 1100. Three waits reach 1090, the fourth 1120:
  // the deadline may be overrun by part of a wait but is never cut short.
  g.form->PumpUntil(g.host.t + 100);
  EXPECT_EQ(g.host.waits, 4);  // 30, 60, 90, 120
  EXPECT_EQ(g.host.t, 1120u);

  g.host.t = 0xFFFFFFF0u;  // a deadline beyond the wrap of the tick count
  g.host.waits = 0;
  // The deadline wraps to 24. The first wait brings the clock to 14, the second to 44, which ends
  // the loop.
  g.form->PumpUntil(0xFFFFFFF0u + 40u);
  EXPECT_EQ(g.host.waits, 2);
}

// -------------------------------------------------- abandoned handlers

TEST(ShellAbandoned, AStorySceneOrBattleSetUpThatFailedReturnsToTheTitle) {
  // Only states 4 and 99 go back to the title, and only when the outermost handler was abandoned.
  // An inner one leaves the state to the handler around it, and the other states stay as they are.
  struct Case {
    int state;
    bool outermost;
    int after;
  } cases[] = {{4, true, 2}, {99, true, 2}, {4, false, 4}, {99, false, 99}, {5, true, 5}, {2, true, 2}, {52, true, 52}};
  for (const Case& c : cases) {
    ShellGame g;
    g.form->FormCreate();
    // Music, a pending wait and a special cursor are set up first, so the checks can tell whether
    // the return to the title cleared them.
    g.form->PlayMusic("01");
    g.form->GameState = c.state;
    g.form->WaitingForClick = 1;
    g.host.SetCursor(plat::crClick);
    g.form->HandlerAbandoned(c.outermost);
    EXPECT_EQ(g.form->GameState, c.after) << "state " << c.state;
    const bool toTitle = c.after != c.state;
    EXPECT_EQ(g.host.MidiPlaying(), !toTitle) << "state " << c.state;
    if (toTitle) {
      EXPECT_NE(g.form->TitlePicture, nullptr);
      EXPECT_EQ(g.form->WaitingForClick, 0);
      EXPECT_EQ(g.host.GetCursor(), plat::crArrow);
    }
  }
}

TEST(ShellAbandoned, WithoutATitlePictureTheLogoTriesAgain) {
  ShellGame g;
  g.form->FormCreate();
  fs::remove(g.folder.dir / "lc/title.lc");
  g.form->GameState = 4;
  // The return to the title fails on the missing picture, so the state falls back to 1, the logo,
  // with one message and no error thrown at the caller.
  g.form->HandlerAbandoned(true);
  EXPECT_EQ(g.form->GameState, 1);
  ASSERT_EQ(g.host.MessageBoxes.size(), 1u);
  EXPECT_NE(g.host.MessageBoxes[0].find("title.lc"), std::string::npos);
}

// ------------------------------------------------------------ mouse routing

TEST(ShellMouse, StoryWaitsAndSkippingFollowTheButtons) {
  enum Ev { Click, Dbl, RightDown, RightUp, MiddleDown, MiddleUp, LeftDown };
  struct Case {
    const char* name;
    int state;
    Ev ev;
    // Values expected after the event. A right press leaves the wait at 1: it turns skipping on
    // but does not end the wait itself.
    int waitingAfter, skippingAfter, cursorAfter;
  } cases[] = {
      // starting from WaitingForClick 1, Skipping 0 (1 for the releases), cursor hidden
      {"click ends the wait", 4, Click, 0, 0, plat::crArrow},
      {"double click ends the wait", 4, Dbl, 0, 0, plat::crArrow},
      {"right press skips", 4, RightDown, 1, 1, plat::crSkip},
      {"right release stops skipping", 4, RightUp, 1, 0, plat::crArrow},
      {"middle button", 4, MiddleDown, 1, 0, plat::crNone},
      {"middle release", 4, MiddleUp, 1, 1, plat::crNone},
      {"left press", 4, LeftDown, 1, 0, plat::crNone},
      {"click on the logo", 1, Click, 1, 0, plat::crNone},
      {"click while busy", 99, Click, 1, 0, plat::crNone},
      {"double click on the title", 2, Dbl, 1, 0, plat::crNone},
      {"right press on the title", 2, RightDown, 1, 0, plat::crNone},
      {"right release while busy", 99, RightUp, 1, 1, plat::crNone},
  };
  for (const Case& c : cases) {
    ShellGame g;
    g.form->FormCreate();
    g.form->GameState = c.state;
    g.form->WaitingForClick = 1;
    // Releases start with skipping on, otherwise a release that stops it would look the same as
    // one that is ignored.
    g.form->Skipping = (c.ev == RightUp || c.ev == MiddleUp) ? 1 : 0;
    g.host.SetCursor(plat::crNone);
    switch (c.ev) {
      case Click: g.form->Image1Click(); break;
      case Dbl: g.form->Image1DblClick(); break;
      case RightDown: g.form->Image1MouseDown(plat::MouseButton::Right); break;
      case RightUp: g.form->Image1MouseUp(plat::MouseButton::Right); break;
      case MiddleDown: g.form->Image1MouseDown(plat::MouseButton::Middle); break;
      case MiddleUp: g.form->Image1MouseUp(plat::MouseButton::Middle); break;
      case LeftDown: g.form->Image1MouseDown(plat::MouseButton::Left); break;
    }
    EXPECT_EQ(g.form->WaitingForClick, c.waitingAfter) << c.name;
    EXPECT_EQ(g.form->Skipping, c.skippingAfter) << c.name;
    EXPECT_EQ(g.host.GetCursor(), c.cursorAfter) << c.name;
    // None of these events may change the screen by itself, whichever state it arrives in.
    EXPECT_EQ(g.form->GameState, c.state) << c.name;
  }
}

}  // namespace
