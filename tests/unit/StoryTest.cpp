// Story scenes: the script commands, the end markers, the text pages with
// their layout, pacing, clicks and skipping, the keyboard and the text
// history, and the script errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GameFixture.h"
#include "platform/Replay.h"

namespace {

using plat::Bitmap;
using plat::RGB;
using plat::TColor;

const TColor kPanel = testgame::kPanelColour;  // lc\wk.lc of the minimal game
const TColor kBack1 = RGB(10, 20, 30);
const TColor kBack5 = RGB(200, 100, 50);

TColor FaceColour(int column, int row) { return RGB(column * 40 + 1, row * 15 + 1, 9); }

bool SamePixels(const Bitmap& a, const Bitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Pixels(), a.Pixels() + size_t(a.Width()) * size_t(a.Height()), b.Pixels());
}

class StoryTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    WriteMinimalAssets();
    WritePicture("lc\\vl_bk01.lc", 640, 480, kBack1);
    WritePicture("lc\\vl_bk5.lc", 640, 480, kBack5);
    // Face sheet: 4 columns x 13 rows of 100x100 cells, each its own colour.
    Bitmap faces(400, 1300);
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 4; ++c) faces.FillRect(c * 100, r * 100, c * 100 + 100, r * 100 + 100, FaceColour(c, r));
    WriteBitmap("lc\\nf.lc", faces);
    form->FormCreate();  // on the test thread: the picture, tables, settings
    host.SetSink(form.get());
    form->GameState = 4;
  }

  // Script 01 played on the game thread; the game parks at its first host call.
  void StartScene(const std::vector<std::string>& lines) {
    WriteText("sx\\snr_01.sx", lines);
    TForm1* f = form.get();
    host.Start([f] {
      f->GameState = 4;
      f->RunScenario();
    });
  }
  // Runs until a page waits for its click; false when the scene ended first.
  // (The game parks at the start of a host call, so it is let on for a
  // moment: the page's last line reaches the screen and the wait begins.)
  bool NextWait(uint32_t maxMs = 60000) {
    TForm1* f = form.get();
    if (!host.RunUntil([f] { return f->WaitingForClick == 1; }, maxMs)) return false;
    host.RunFor(1);
    return true;
  }
  // Clicks the waiting page and runs until the click has been taken.
  void ClickPage() {
    host.Click(320, 240);
    TForm1* f = form.get();
    ASSERT_TRUE(host.RunUntil([f] { return f->WaitingForClick == 0; }, 5000));
    host.RunFor(1);
  }
  // Plays the rest of the scene, clicking every page; returns the pages seen.
  int PlayToEnd() {
    int pages = 0;
    while (NextWait()) {
      ++pages;
      ClickPage();
    }
    EXPECT_TRUE(host.Finished()) << host.BodyError();
    EXPECT_EQ(host.BodyError(), "");
    return pages;
  }
  // Plays script 01 on the test thread itself (no page may wait).
  void RunDirect(const std::vector<std::string>& lines) {
    WriteText("sx\\snr_01.sx", lines);
    form->GameState = 4;
    form->RunScenario();
  }
  int LineHeight() { return form->BackBuffer.TextHeight(plat::ToSjis("あ")); }
  // A key press, then a moment for the game to take it.
  void Press(plat::Key k) {
    host.PressKey(k);
    host.RunFor(50);
  }
};

// ---------------------------------------------------------------- commands

TEST_F(StoryTest, BackgroundLinesPaintTheSceneArea) {
  StartScene({"$01", "first;", "$00", "second;", "$5", "third;", "!"});
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->BackBuffer.Pixel(0, 0), kBack1);
  EXPECT_EQ(form->BackBuffer.Pixel(639, 351), kBack1);
  EXPECT_EQ(form->BackBuffer.Pixel(5, 470), kPanel);
  ClickPage();
  ASSERT_TRUE(NextWait());  // "00": black, the message window kept
  EXPECT_EQ(form->BackBuffer.Pixel(0, 0), plat::clBlack);
  EXPECT_EQ(form->BackBuffer.Pixel(639, 351), plat::clBlack);
  EXPECT_EQ(form->BackBuffer.Pixel(5, 470), kPanel);
  EXPECT_EQ(form->BackBuffer.Canvas.Brush, plat::BrushStyle::Clear);
  EXPECT_EQ(form->BackBuffer.Canvas.FontColor, plat::clWhite);
  ClickPage();
  ASSERT_TRUE(NextWait());  // "5" names vl_bk5.lc, not vl_bk05.lc
  EXPECT_EQ(form->BackBuffer.Pixel(320, 200), kBack5);
  ClickPage();
  PlayToEnd();
  EXPECT_EQ(form->BackgroundPicture, nullptr);  // released with the scene
}

TEST_F(StoryTest, FaceLinesPickTheirCell) {
  StartScene({"before;", "#0,1", "a;", "#12,3", "b;", "!"});
  ASSERT_TRUE(NextWait());  // no "#" yet: the panel's own face box
  EXPECT_EQ(form->BackBuffer.Pixel(10, 366), kPanel);
  ClickPage();
  ASSERT_TRUE(NextWait());  // column 1, row 0: source (100, 0)
  EXPECT_EQ(form->BackBuffer.Pixel(10, 366), FaceColour(1, 0));
  EXPECT_EQ(form->BackBuffer.Pixel(109, 465), FaceColour(1, 0));
  EXPECT_EQ(form->BackBuffer.Pixel(110, 466), kPanel);
  ClickPage();
  ASSERT_TRUE(NextWait());  // column 3, row 12: source (300, 1200)
  EXPECT_EQ(form->BackBuffer.Pixel(10, 366), FaceColour(3, 12));
  EXPECT_EQ(form->BackBuffer.Pixel(109, 465), FaceColour(3, 12));
  ClickPage();
  PlayToEnd();
}

TEST_F(StoryTest, MusicLinesReadTwoDigits) {
  WriteMidi("mus\\vl_07.mid", 60000);
  WriteMidi("mus\\vl_07gm.mid", 60000);
  StartScene({"*07", "a;", "*071", "b;", "*00", "c;", "!"});
  ASSERT_TRUE(NextWait());
  const std::string track = form->MusicFileName("07");
  EXPECT_EQ(host.OpenMidi, track);
  EXPECT_TRUE(host.MidiPlaying());
  ClickPage();
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(host.OpenMidi, track);  // "071" plays 07 again
  EXPECT_TRUE(host.MidiPlaying());
  ClickPage();
  ASSERT_TRUE(NextWait());
  EXPECT_FALSE(host.MidiPlaying());
  ClickPage();
  PlayToEnd();
}

TEST_F(StoryTest, SoundLinesPlayFromTheGameFolderAndWait) {
  WriteWave("snd\\door.wav", 300);
  const std::string absolute = ExeDir() + "snd\\door.wav";
  form->Skipping = 1;  // the right button held: sounds still take their time
  RunDirect({"@snd\\door.wav", "@" + absolute, "!"});
  ASSERT_GE(host.Sounds.size(), 2u);
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(host.Sounds[k].path, absolute);
    EXPECT_TRUE(host.Sounds[k].sync);
    EXPECT_TRUE(host.Sounds[k].played);
  }
  EXPECT_EQ(host.Sounds[1].time - host.Sounds[0].time, 300u);  // the script waited
  EXPECT_EQ(host.Now() - host.Sounds[1].time, 300u + 256u);    // and again, then the shutter
}

TEST_F(StoryTest, TransitionLinesRunTheirTransition) {
  // Frames and time of each line, followed by the 16 steps (256 ms) of the
  // shutter that closes a scene ending in "!".
  struct Case {
    std::string line;
    size_t frames;
    uint32_t ms;
    bool presentsFirst;
  };
  const Case cases[] = {
      {"}", 9, 587, true},   {"{", 8, 587, false}, {")", 9, 1000, true},  {"(", 8, 1000, false}, {">", 17, 256, true},
      {"<", 16, 256, false}, {"]", 17, 256, true}, {"[", 16, 256, false}, {"'", 10, 297, true},  {"^", 9, 297, false},
  };
  host.SetKeepFrames(true);
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + c.line);
    form->ScenarioNo = 0;
    form->BackBuffer.FillRect(0, 0, 640, 480, RGB(1, 2, 3));
    host.Presents.clear();
    const uint32_t start = host.Now();
    RunDirect({"$01", c.line, "!"});
    EXPECT_EQ(host.Presents.size(), c.frames + 16);
    EXPECT_EQ(host.Now() - start, c.ms + 256);
    // The message window is drawn first in every case.
    EXPECT_EQ(form->GameState, 51);
    if (c.presentsFirst) {
      EXPECT_EQ(host.Presents[0].picture.Pixel(0, 0), kBack1);
      EXPECT_EQ(host.Presents[0].picture.Pixel(5, 470), kPanel);
    }
    // Only the dissolve to black leaves BackBuffer black.
    EXPECT_EQ(form->BackBuffer.Pixel(0, 0), c.line == "'" ? plat::clBlack : kBack1);
    EXPECT_EQ(form->BackBuffer.Pixel(5, 470), c.line == "'" ? plat::clBlack : kPanel);
  }
}

TEST_F(StoryTest, ChapterCardStaysFourSecondsOrItsSoundsLength) {
  const TColor kCard = RGB(90, 60, 30), kTitle = RGB(250, 240, 200);
  WritePicture("lc\\sub_00.lc", 640, 480, kCard);
  WritePicture("lc\\sub_01.lc", 400, 100, kTitle);
  // Holding the right button races through pages only: the card keeps its time.
  for (auto [gong, skipping] : {std::pair{1500u, 0}, {5000u, 0}, {1500u, 1}}) {
    SCOPED_TRACE("gong of " + std::to_string(gong) + " ms" + (skipping ? ", skipping" : ""));
    WriteWave("snd\\sub.wav", gong);
    form->ScenarioNo = 0;
    form->ChapterNo = 0;
    form->Skipping = uint8_t(skipping);
    host.Presents.clear();
    const uint32_t start = host.Now();
    RunDirect({"~", "!"});
    EXPECT_EQ(form->ChapterNo, 1);
    // Black, fade in (587), the gong, the rest of the 4 s, fade out (587).
    const uint32_t held = std::max<uint32_t>(4000, 587 + gong);
    EXPECT_EQ(host.Now() - start, held + 587 + 256);
    EXPECT_EQ(host.Presents.size(), 1u + 8 + 8 + 16);
    ASSERT_FALSE(host.Sounds.empty());
    EXPECT_EQ(host.Sounds.back().path, ExeDir() + "snd\\sub.wav");
    // BackBuffer keeps the card; the title's top-left 380x85 at (0, 120).
    EXPECT_EQ(form->BackBuffer.Pixel(0, 0), kCard);
    EXPECT_EQ(form->BackBuffer.Pixel(0, 120), kTitle);
    EXPECT_EQ(form->BackBuffer.Pixel(379, 204), kTitle);
    EXPECT_EQ(form->BackBuffer.Pixel(380, 120), kCard);
    EXPECT_EQ(form->BackBuffer.Pixel(0, 205), kCard);
    EXPECT_EQ(form->BackBuffer.Canvas.Brush, plat::BrushStyle::Clear);
  }
}

// ---------------------------------------------------------------- end markers

struct MarkerCase {
  const char* what;
  std::vector<std::string> lines;
  int pages;
  int state;  // 0 = the game was closed
};

// Test names and failure reports name the case, the same in every build.
void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.what; }

class StoryMarkers : public StoryTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(StoryMarkers, CountOnlyAfterACommandOrAPage) {
  const MarkerCase& c = GetParam();
  StartScene(c.lines);
  EXPECT_EQ(PlayToEnd(), c.pages);
  if (c.state == 0) {
    EXPECT_TRUE(host.Terminated());
    EXPECT_EQ(form->BackBuffer.Pixel(5, 470), plat::clBlack);  // dissolved
  } else {
    EXPECT_EQ(form->GameState, c.state);
    EXPECT_NE(form->SaveLoadPicture, nullptr);
    EXPECT_TRUE(
        std::all_of(host.Screen().Pixels(), host.Screen().Pixels() + 640 * 480, [](uint32_t p) { return p == 0; }));
  }
  EXPECT_EQ(form->Skipping, 0);
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
}

INSTANTIATE_TEST_SUITE_P(StoryScripts, StoryMarkers,
                         ::testing::Values(MarkerCase{"a first line \"!\" is a page", {"!", "x;", "+"}, 1, 50},
                                           MarkerCase{"\"! \" is text", {"a;", "! ", "b;", "!"}, 2, 51},
                                           MarkerCase{"markers inside a page are text", {"a", "!", "$99;", "|"}, 1, 0},
                                           MarkerCase{"after a command", {"*00", "+"}, 0, 50}));

TEST_F(StoryTest, ABattleFollowsAfterTheStrips) {
  host.SetKeepFrames(true);
  host.Screen().FillRect(0, 0, 640, 480, kBack5);
  RunDirect({"*00", "+"});
  EXPECT_EQ(form->GameState, 50);
  ASSERT_EQ(host.Presents.size(), 16u);
  // First strip step: columns 0..19 and 620..639 black.
  const Bitmap& first = host.Presents[0].picture;
  EXPECT_EQ(first.Pixel(19, 100), plat::clBlack);
  EXPECT_EQ(first.Pixel(620, 100), plat::clBlack);
  EXPECT_NE(first.Pixel(20, 100), plat::clBlack);
  EXPECT_EQ(form->BackBuffer.Canvas.FontSize, 20);  // the save screen's font
}

// ---------------------------------------------------------------- text pages

TEST_F(StoryTest, AOneLinePageDrawsWithoutItsSemicolonAndWaits) {
  StartScene({"$01", "hello;", "!"});
  ASSERT_TRUE(NextWait());
  Bitmap want(640, 480);
  want.FillRect(0, 0, 640, 352, kBack1);
  want.FillRect(0, 352, 640, 480, kPanel);
  want.Canvas.FontSize = 14;
  want.Canvas.FontColor = plat::clWhite;
  want.Canvas.Brush = plat::BrushStyle::Clear;
  want.TextOut(145, 369, "hello");
  EXPECT_TRUE(SamePixels(form->BackBuffer, want));
  EXPECT_TRUE(SamePixels(host.Screen(), want));
  EXPECT_EQ(host.GetCursor(), plat::crClick);
  EXPECT_EQ(form->GameState, 4);
  host.RunFor(5000);  // nothing but a click ends it
  EXPECT_EQ(form->WaitingForClick, 1);
  ClickPage();
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
  PlayToEnd();
  EXPECT_EQ(form->GameState, 51);
}

TEST_F(StoryTest, CentringPrefixesMoveTheRestOfThePage) {
  Bitmap& b = form->BackBuffer;
  b.Canvas.FontSize = 14;
  const int h = LineHeight();
  StartScene({"&mid", "next;", "first", "%second", "third;", "a", "", "b;", "!"});
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->TextX, 141 + (489 - b.TextWidth("mid")) / 2);
  EXPECT_EQ(form->TextY, 366 + (102 - b.TextHeight("mid")) / 2 + b.TextHeight("mid") + 5);
  ClickPage();
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->TextX, 141 + (489 - b.TextWidth("second")) / 2);
  EXPECT_EQ(form->TextY, 369 + 2 * (h + 5));
  ClickPage();
  ASSERT_TRUE(NextWait());  // a blank line is a line of its own
  EXPECT_EQ(form->TextX, 145);
  EXPECT_EQ(form->TextY, 369 + 2 * (h + 5));
  ClickPage();
  PlayToEnd();
}

// From a fresh tick count, and from one that wraps around half-way down the page.
class StoryPaceTest : public StoryTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(StoryPaceTest, LinesReachTheScreenThirtyThreeMillisecondsApart) {
  host.SetNow(GetParam());
  StartScene({"one", "two", "three", "four;", "!"});
  ASSERT_TRUE(NextWait());
  const size_t n = host.Presents.size();
  ASSERT_GE(n, 4u);
  const uint32_t t0 = host.Presents[n - 4].time;
  EXPECT_EQ(host.Presents[n - 3].time - t0, 33u);
  EXPECT_EQ(host.Presents[n - 2].time - t0, 66u);
  EXPECT_EQ(host.Presents[n - 1].time - t0, 66u);  // the last line comes at once
  ClickPage();
  PlayToEnd();
}

INSTANTIATE_TEST_SUITE_P(Clock, StoryPaceTest, ::testing::Values(0u, 0xFFFFFFFFu - 40u));

TEST_F(StoryTest, HoldingTheRightButtonRacesThroughPagesButNotTransitions) {
  host.RightDown();
  StartScene({"a", "b", "c;", "d;", "}", "e;", "!"});
  host.RunUntil(nullptr, 60000);
  ASSERT_TRUE(host.Finished()) << "pages must end without clicks";
  // Pages took no time (a look at the messages costs the test host 1 ms);
  // the fade and the closing shutter kept theirs.
  EXPECT_GE(host.Now(), 587u + 256u);
  EXPECT_LE(host.Now(), 587u + 256u + 3u);
  for (const auto& c : host.CursorChanges) EXPECT_NE(c.cursor, plat::crClick);
  EXPECT_EQ(form->GameState, 51);
  EXPECT_EQ(form->Skipping, 0);
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
}

TEST_F(StoryTest, ATapOfTheRightButtonLeavesThePageWaiting) {
  StartScene({"a;", "b;", "!"});
  ASSERT_TRUE(NextWait());
  const size_t changes = host.CursorChanges.size();
  host.RightDown();
  host.RightUp();
  host.RunFor(100);
  // Pressed and released within one look at the messages: the page still
  // waits, and the wait has put its CLICK cursor back over the arrow.
  EXPECT_EQ(form->WaitingForClick, 1);
  EXPECT_EQ(form->TextY, 369);
  EXPECT_EQ(host.GetCursor(), plat::crClick);
  ASSERT_EQ(host.CursorChanges.size() - changes, 3u);
  EXPECT_EQ(host.CursorChanges[changes].cursor, plat::crSkip);
  EXPECT_EQ(host.CursorChanges[changes + 1].cursor, plat::crArrow);
  EXPECT_EQ(host.CursorChanges[changes + 2].cursor, plat::crClick);
  EXPECT_EQ(PlayToEnd(), 2);
}

TEST_F(StoryTest, ADoubleClickEndsTheWaitingPage) {
  StartScene({"a;", "b;", "!"});
  ASSERT_TRUE(NextWait());
  host.DoubleClick(320, 240);
  TForm1* f = form.get();
  ASSERT_TRUE(host.RunUntil([f] { return f->WaitingForClick == 0; }, 5000));
  ASSERT_TRUE(NextWait());
  host.RunFor(1000);
  EXPECT_EQ(form->WaitingForClick, 1);  // page b waits for a click of its own
  ClickPage();
  PlayToEnd();
  EXPECT_EQ(form->GameState, 51);
}

TEST_F(StoryTest, ADoubleClicksSecondEventEndsTheNextPageWhenItAlreadyWaits) {
  StartScene({"a;", "b;", "c;", "!"});
  ASSERT_TRUE(NextWait());
  ClickPage();  // the double click's first event ends page a
  ASSERT_TRUE(NextWait());
  host.SetCursor(plat::crClick);
  form->Image1DblClick();  // its second event finds page b already waiting
  EXPECT_EQ(form->WaitingForClick, 0);
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(PlayToEnd(), 1);  // only page c is left
}

TEST_F(StoryTest, TheEndOfASceneStopsItsMusic) {
  WriteMidi("mus\\vl_01.mid", 60000);
  WriteMidi("mus\\vl_01gm.mid", 60000);
  for (const char* marker : {"!", "+"}) {
    SCOPED_TRACE(marker);
    form->ScenarioNo = 0;
    host.Music.clear();
    RunDirect({"*01", marker});
    EXPECT_FALSE(host.MidiPlaying());
    EXPECT_TRUE(std::any_of(host.Music.begin(), host.Music.end(), [](const auto& m) { return m.what == "stop"; }));
  }
}

TEST_F(StoryTest, ClosingTheWindowDuringAWaitEndsTheScene) {
  WriteMidi("mus\\vl_01.mid", 60000);
  WriteMidi("mus\\vl_01gm.mid", 60000);
  StartScene({"*01", "$01", "a;", "b;", "!"});
  ASSERT_TRUE(NextWait());
  host.SetKeepFrames(true);
  const size_t from = host.Presents.size();
  host.CloseWindow();
  host.RunUntil(nullptr, 10000);
  ASSERT_TRUE(host.Finished());
  EXPECT_EQ(host.BodyError(), "");
  EXPECT_EQ(form->GameState, 4);
  EXPECT_FALSE(host.MidiPlaying());
  EXPECT_EQ(host.Presents.size() - from, 9u);  // the dissolve to black
  EXPECT_TRUE(
      std::all_of(form->BackBuffer.Pixels(), form->BackBuffer.Pixels() + 640 * 480, [](uint32_t p) { return p == 0; }));
  EXPECT_EQ(form->SaveLoadPicture, nullptr);
}

// ---------------------------------------------------------------- wrapping

TEST_F(StoryTest, LongLinesWrapBeforeTheCharacterThatReaches470Pixels) {
  Bitmap& b = form->BackBuffer;
  b.Canvas.FontSize = 14;
  const std::string wide = plat::ToSjis("あ");
  const int w = b.TextWidth(wide), h = LineHeight();
  ASSERT_GT(w, 0);
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  if (b.TextWidth(repeat(wide, 30)) != 30 * w) GTEST_SKIP() << "the font is not monospaced here";
  const int perLine = (469 / w) + 0;  // whole characters that stay below 470
  ASSERT_LT(perLine * w, 470);
  ASSERT_GE((perLine + 1) * w, 470);

  struct Case {
    const char* what;
    std::string line;
    std::string rest;
    int cuts;
  };
  const int half = b.TextWidth("a");
  const int perLineAfterA = (469 - half) / w;
  // Narrow letters, then wide characters, so that a prefix measures exactly
  // 470 pixels: the character with which it reaches 470 starts the next line.
  int exactWide = -1, exactNarrow = 0;
  for (int k = 1; k * w <= 470 && exactWide < 0; ++k)
    if ((470 - k * w) % half == 0 &&
        b.TextWidth(std::string(size_t((470 - k * w) / half), 'a') + repeat(wide, k)) == 470)
      exactWide = k, exactNarrow = (470 - k * w) / half;
  if (exactWide < 0) GTEST_SKIP() << "no prefix of exactly 470 pixels with this font";
  const std::string exact = std::string(size_t(exactNarrow), 'a') + repeat(wide, exactWide);
  const Case cases[] = {
      {"a prefix of exactly 470 pixels", exact + repeat(wide, 3), repeat(wide, 4), 1},
      {"sixty wide characters", repeat(wide, 60), repeat(wide, 60 - 2 * perLine), 2},
      // One narrow letter first: a cut by byte count would split a character.
      {"a narrow letter first", "a" + repeat(wide, 59), repeat(wide, 59 - perLineAfterA - perLine), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->TextX = 145;
    form->TextY = 369;
    const std::string rest = form->WrapLine(c.line);
    EXPECT_EQ(rest, c.rest);
    EXPECT_EQ(form->TextY, 369 + c.cuts * (h + 5));
    EXPECT_LE(b.TextWidth(rest), 470);
  }

  // The same through a page: three lines, the last one waiting.
  StartScene({repeat(plat::FromSjis(wide), 60) + ";", "!"});
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->TextY, 369 + 2 * (h + 5));
  ClickPage();
  PlayToEnd();
}

// ---------------------------------------------------------------- errors

TEST_F(StoryTest, BrokenScriptsNameTheFileAndTheLine) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* where;
  };
  const Case cases[] = {
      {"face row not a number", {"#a,1", "x;", "!"}, "line 1"},
      {"face line too short", {"x;", "#1", "!"}, "line 2"},
      {"face column not a digit", {"x;", "#1,y", "!"}, "line 2"},
      {"face row with a sign", {"x;", "#-1,0", "!"}, "line 2"},
      {"page without a semicolon", {"first", "second"}, "line 1"},
      {"no end marker after a page", {"x;"}, "line 1"},
      {"no end marker after a command", {"x;", "*00"}, "line 2"},
      {"empty script", {}, "line 1"},
  };
  host.RightDown();  // pages end at once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->ScenarioNo = 0;
    try {
      RunDirect(c.lines);
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("snr_01.sx"), std::string::npos) << m;
      EXPECT_NE(m.find(c.where), std::string::npos) << m;
    }
    EXPECT_EQ(form->BackgroundPicture, nullptr);
  }
}

TEST_F(StoryTest, AMissingScriptOrPictureIsAnErrorNamingIt) {
  form->ScenarioNo = 4;  // snr_05.sx does not exist
  try {
    form->RunScenario();
    ADD_FAILURE() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("snr_05.sx"), std::string::npos) << e.what();
  }
  form->ScenarioNo = 0;
  try {
    RunDirect({"$42", "!"});
    ADD_FAILURE() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("vl_bk42.lc"), std::string::npos) << e.what();
  }
}

// ---------------------------------------------------------------- shipped scripts

TEST_F(StoryTest, ShippedScriptsPlayToTheirEndMarkers) {
  const std::string game = VELMORA_GAME_DIR;
  if (!std::filesystem::exists(game + "/sx/snr_01.sx")) GTEST_SKIP() << "no built game content in " << game;
  form->ExeDir = game + "\\";
  form->PanelFrame.LoadFromFile(form->ExeDir + "lc\\wk.lc");
  int n = 1;
  for (;; ++n) {
    const std::string nn = TForm1::ZeroPad(std::to_string(n), 2);
    if (!std::filesystem::exists(game + "/sx/snr_" + nn + ".sx")) break;
    SCOPED_TRACE("script " + nn);
    form->ScenarioNo = n - 1;
    form->GameState = 4;
    host.RightDown();  // race through the pages (each scene ends with the button up)
    try {
      form->RunScenario();
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      break;
    }
    EXPECT_EQ(form->ScenarioNo, n);
    if (host.Terminated()) break;  // "|": the end of the game
    EXPECT_TRUE(form->GameState == 50 || form->GameState == 51) << form->GameState;
  }
  EXPECT_TRUE(host.Terminated()) << "the last script ends the game";
  EXPECT_FALSE(std::filesystem::exists(game + "/sx/snr_" + TForm1::ZeroPad(std::to_string(n + 1), 2) + ".sx"))
      << "a script after the one that ends the game";
  EXPECT_TRUE(host.MessageBoxes.empty());
}

// ---------------------------------------------------------------- keys and history

bool SameRows(const Bitmap& a, const Bitmap& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (!std::equal(a.Row(y), a.Row(y) + 640, b.Row(y))) return false;
  return true;
}

TEST_F(StoryTest, EnterAndSpaceEndAPagesWaitAndCtrlRacesThroughPages) {
  StartScene({"a;", "b;", "c", "d;", "e;", "f;", "!"});
  ASSERT_TRUE(NextWait());
  Press(plat::Key::Confirm);  // Enter and Space are one key to the game
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->PageHistory.size(), 2u);
  Press(plat::Key::Cancel);  // a right click: the page still waits
  EXPECT_EQ(form->WaitingForClick, 1);
  EXPECT_EQ(form->PageHistory.size(), 2u);
  // Ctrl held: pages go by without a key, as with the right button held.
  const uint32_t before = host.Now();
  host.KeyDown(plat::Key::Race);
  ASSERT_TRUE(host.RunUntil([&] { return form->PageHistory.size() == 5u; }, 5000));
  EXPECT_LT(host.Now() - before, 200u);
  EXPECT_EQ(host.GetCursor(), plat::crSkip);
  host.KeyUp(plat::Key::Race);
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->Skipping, 0);
  Press(plat::Key::Confirm);
  host.RunUntil(nullptr, 10000);
  EXPECT_TRUE(host.Finished()) << host.BodyError();
  EXPECT_EQ(form->GameState, 51);
}

// Wheel up and Page Up step back through the earlier pages, wheel down and
// Page Down forward; each shows the page's own text and face in the panel
// exactly as it was, over the picture dimmed to half. A click (or a step
// past the newest) puts the waiting page back pixel for pixel, and the page
// still waits.
struct HistoryKeys {
  plat::Key back, forward;
};
void PrintTo(const HistoryKeys& k, std::ostream* os) {
  *os << plat::KeyName(k.back) << "/" << plat::KeyName(k.forward);
}

class StoryHistoryTest : public StoryTest, public ::testing::WithParamInterface<HistoryKeys> {};

TEST_P(StoryHistoryTest, ShowsEarlierPagesAndPutsTheWaitingOneBack) {
  const HistoryKeys keys = GetParam();
  {
    StartScene({"$5", "#0,1", "first page;", "#3,2", "second", "page;", "#5,0", "third page, the one that waits;",
                "last;", "!"});
    std::vector<Bitmap> pages;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(NextWait());
      pages.push_back(host.Screen());
      if (i < 2) Press(plat::Key::Confirm);
    }
    const int textX = form->TextX, textY = form->TextY;
    const TFaceCell face = form->FaceCell;

    Press(keys.back);
    const Bitmap second = host.Screen();
    EXPECT_TRUE(SameRows(second, pages[1], 352, 480)) << "the second page's panel";
    EXPECT_EQ(second.Pixel(320, 100), (kBack5 >> 1) & 0x7F7F7F) << "the picture dimmed";
    Press(keys.back);
    EXPECT_TRUE(SameRows(host.Screen(), pages[0], 352, 480)) << "the first page's panel";
    Press(keys.back);  // there is nothing before the first
    EXPECT_TRUE(SameRows(host.Screen(), pages[0], 352, 480));
    Press(keys.forward);
    EXPECT_TRUE(SameRows(host.Screen(), pages[1], 352, 480));
    Press(keys.forward);
    EXPECT_TRUE(SameRows(host.Screen(), pages[2], 0, 480)) << "past the newest: the waiting page";
    Press(keys.back);
    host.Click(320, 240);  // a click returns and does not end the wait
    host.RunFor(200);
    EXPECT_TRUE(SameRows(host.Screen(), pages[2], 0, 480));
    EXPECT_EQ(form->WaitingForClick, 1);
    EXPECT_EQ(form->TextX, textX);
    EXPECT_EQ(form->TextY, textY);
    EXPECT_EQ(form->FaceCell.Row, face.Row);
    EXPECT_EQ(form->FaceCell.Column, face.Column);
    EXPECT_EQ(form->PageHistory.size(), 3u);

    Press(plat::Key::Confirm);
    ASSERT_TRUE(NextWait());
    EXPECT_EQ(form->PageHistory.size(), 4u);
  }
}
INSTANTIATE_TEST_SUITE_P(Keys, StoryHistoryTest,
                         ::testing::Values(HistoryKeys{plat::Key::WheelUp, plat::Key::WheelDown},
                                           HistoryKeys{plat::Key::PageUp, plat::Key::PageDown}));

TEST_F(StoryTest, HistoryWaitsForAPageToWaitAndEndsWithTheScene) {
  StartScene({"only page;", "!"});
  ASSERT_TRUE(NextWait());
  Press(plat::Key::WheelUp);  // no earlier page
  EXPECT_EQ(form->HistoryBack, 0);
  Press(plat::Key::Confirm);
  host.RunUntil(nullptr, 10000);
  EXPECT_TRUE(form->PageHistory.empty());
  Press(plat::Key::WheelUp);  // the save screen: nothing
  EXPECT_EQ(form->HistoryBack, 0);
}

}  // namespace
