// The reading comforts of story scenes: the text speed, auto mode (pages
// that turn by themselves), and the race that goes only through pages read
// before, with the file that remembers them across games: its writes
// killed at every byte, and damaged copies of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "support/FileFaults.h"
#include "support/GameFolder.h"

namespace {

// One run of the game on a folder shared between runs: the headless host
// and a main window with the player's defaults (or the designed game),
// stopped before the window goes.
struct Session {
  plat::HeadlessHost host;
  std::unique_ptr<TForm1> form;
  Session(const std::string& exeDir, bool playerDefaults = true) {
    host.SetExeDir(exeDir);
    form = std::make_unique<TForm1>(host);
    Form1 = form.get();
    form->PlayerDefaults = playerDefaults;
    form->FormCreate();
    host.SetSink(form.get());
  }
  ~Session() {
    host.Stop();
    Form1 = nullptr;
    form.reset();
  }
  // Scene 01 on the game thread, parked at its first host call.
  void StartScene() {
    TForm1* f = form.get();
    host.Start([f] {
      f->GameState = gs::Story;
      f->ScenarioNo = 0;
      f->RunScenario();
    });
  }
  // Runs until page `n` (from 1) waits for its click.
  bool PageWaits(size_t n, uint32_t maxMs = 20000) {
    TForm1* f = form.get();
    if (!host.RunUntil([f, n] { return f->PageHistory.size() == n && f->WaitingForClick == 1; }, maxMs)) return false;
    host.RunFor(1);
    return true;
  }
  void ClickPage() {
    host.Click(320, 240);
    TForm1* f = form.get();
    ASSERT_TRUE(host.RunUntil([f] { return f->WaitingForClick == 0; }, 5000));
  }
  size_t Pages() const { return form->PageHistory.size(); }
  // Ctrl held from the scene's start: true when the race stops at page n
  // (it waits there, and still two seconds on).
  // Ctrl held from the scene's start to its end: true when it ended.
  bool RaceToTheEnd() {
    host.KeyDown(plat::Key::Race);
    StartScene();
    host.RunUntil(nullptr, 10000);
    EXPECT_EQ(host.BodyError(), "");
    return host.Finished() && form->GameState == gs::SaveBeforeStory;
  }
  bool RaceStopsAt(size_t n) {
    host.KeyDown(plat::Key::Race);
    StartScene();
    if (!PageWaits(n)) return false;
    host.RunFor(2000);
    return Pages() == n && form->WaitingForClick == 1;
  }
};

class StoryReadingTest : public ::testing::Test {
 protected:
  testgame::TempGameFolder folder{"velmora-reading"};
  void SetUp() override {
    ASSERT_TRUE(folder.Ok() && testgame::WriteMinimalGame(folder.ExeDir()));
    WriteScript({"p1;", "p2;", "p3;", "p4;", "!"});
  }
  void WriteScript(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += plat::ToSjis(l) + "\r\n";
    ASSERT_TRUE(plat::WriteFile(folder.ExeDir() + "sx\\snr_01.sx", std::vector<uint8_t>(all.begin(), all.end())));
  }
  std::string ReadFilePath() {
    Session s(folder.ExeDir());
    return s.form->ReadPagesPath();
  }
  std::vector<uint8_t> ReadFileBytes() {
    std::vector<uint8_t> v;
    plat::ReadFile(ReadFilePath(), v);
    return v;
  }
  // Reads the first `pages` pages of scene 01 with a click each, then
  // closes the window on the next one.
  void ReadHalf(int pages) {
    Session s(folder.ExeDir());
    s.StartScene();
    for (int n = 1; n <= pages; ++n) {
      ASSERT_TRUE(s.PageWaits(size_t(n)));
      s.ClickPage();
    }
    ASSERT_TRUE(s.PageWaits(size_t(pages + 1)));
    s.host.CloseWindow();
    s.host.RunUntil(nullptr, 5000);
    ASSERT_TRUE(s.host.Finished()) << s.host.BodyError();
  }
};

// ---------------------------------------------------------------- skipping read text only

TEST_F(StoryReadingTest, HeldCtrlRacesThroughReadPagesAndStopsAtTheFirstNewOne) {
  ReadHalf(2);  // pages 1 and 2 read, page 3 seen but never clicked
  // A new game, as any later one: what was read is still known.
  Session s(folder.ExeDir());
  // Held all along, yet page 3 waits: it was never read.
  ASSERT_TRUE(s.RaceStopsAt(3));
  EXPECT_EQ(s.form->Skipping, 1);
  EXPECT_EQ(s.host.GetCursor(), plat::crClick);
  // A click reads it; page 4 is new as well.
  s.ClickPage();
  ASSERT_TRUE(s.PageWaits(4));
  s.host.RunFor(3000);
  EXPECT_EQ(s.Pages(), 4u);
  s.ClickPage();
  s.host.RunUntil(nullptr, 10000);
  EXPECT_TRUE(s.host.Finished()) << s.host.BodyError();
  EXPECT_EQ(s.form->GameState, gs::SaveBeforeStory);
}

TEST_F(StoryReadingTest, TheRaceGoesThroughEveryPageWithSkipUnreadAndInTheDesignedGame) {
  ReadHalf(1);
  struct Case {
    const char* what;
    bool playerDefaults;
    bool skipUnread;
  } cases[] = {{"skip unread text too", true, true}, {"the designed game", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s(folder.ExeDir(), c.playerDefaults);
    s.form->Options.SkipUnread = c.skipUnread;
    EXPECT_TRUE(s.RaceToTheEnd());
  }
}

TEST_F(StoryReadingTest, WithoutAnyPageReadTheRaceStopsAtOnceAndTheDesignedGameKeepsNoFile) {
  {
    Session s(folder.ExeDir(), false);  // the designed game: every page races, nothing is kept
    ASSERT_TRUE(s.RaceToTheEnd());
  }
  EXPECT_FALSE(std::filesystem::exists(plat::MapPath(ReadFilePath())));
  Session s(folder.ExeDir());
  EXPECT_TRUE(s.RaceStopsAt(1));
}

// ---------------------------------------------------------------- the read file

using testgame::FileSizeLimit;

TEST_F(StoryReadingTest, TheReadFileKilledAtAnyByteOfItsWriteIsTheOldOrTheNewOne) {
  Session s(folder.ExeDir());
  TForm1& f = *s.form;
  const std::string path = f.ReadPagesPath();
  f.MarkPageRead(1, 0);
  ASSERT_TRUE(f.SaveReadPages());
  std::vector<uint8_t> oldFile, newFile;
  ASSERT_TRUE(plat::ReadFile(path, oldFile));
  f.MarkPageRead(1, 9);
  f.MarkPageRead(7, 30);
  ASSERT_TRUE(f.SaveReadPages());
  ASSERT_TRUE(plat::ReadFile(path, newFile));
  ASSERT_NE(oldFile, newFile);

  for (rlim_t k = 0; k <= newFile.size(); ++k) {
    SCOPED_TRACE("killed at byte " + std::to_string(k));
    ASSERT_TRUE(plat::WriteFile(path, oldFile));
    const int status = testgame::WriteKilledAt(k, [&f] { return f.SaveReadPages(); });
    ASSERT_NE(status, -1);
    // What the next start finds, once it has cleared the killed write's
    // temporary file.
    plat::RemoveStaleTemporaries(path);
    std::vector<uint8_t> now;
    ASSERT_TRUE(plat::ReadFile(path, now));
    if (k < newFile.size()) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
      EXPECT_EQ(now, oldFile);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(now, newFile);
    }
  }
  // The new file reads as it was written.
  Session next(folder.ExeDir());
  next.form->LoadReadPages();
  EXPECT_TRUE(next.host.MessageBoxes.empty());
  EXPECT_TRUE(next.form->PageRead(1, 0));
  EXPECT_TRUE(next.form->PageRead(1, 9));
  EXPECT_TRUE(next.form->PageRead(7, 30));
  EXPECT_FALSE(next.form->PageRead(1, 1));
  EXPECT_FALSE(next.form->PageRead(7, 29));
  EXPECT_FALSE(next.form->PageRead(2, 0));
}

TEST_F(StoryReadingTest, AReadFileThatCannotBeWrittenCostsNothingButItsPages) {
  Session s(folder.ExeDir());
  TForm1& f = *s.form;
  f.MarkPageRead(1, 0);
  ASSERT_TRUE(f.SaveReadPages());
  std::vector<uint8_t> before;
  ASSERT_TRUE(plat::ReadFile(f.ReadPagesPath(), before));
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  f.MarkPageRead(1, 5);
  for (rlim_t k = 0; k < before.size(); k += 7) {
    FileSizeLimit limit(k);
    EXPECT_FALSE(f.SaveReadPages());
  }
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(ReadFileBytes(), before);
  EXPECT_TRUE(s.host.MessageBoxes.empty());
}

TEST_F(StoryReadingTest, ADamagedReadFileIsIgnoredWithAMessageAndTheSceneGoesOn) {
  {
    Session s(folder.ExeDir());
    s.form->MarkPageRead(1, 0);
    s.form->MarkPageRead(1, 1);
    ASSERT_TRUE(s.form->SaveReadPages());
  }
  const std::vector<uint8_t> good = ReadFileBytes();
  ASSERT_GT(good.size(), 20u);
  auto flipped = [&](size_t at) {
    std::vector<uint8_t> v = good;
    v[at] ^= 0x01;
    return v;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
  const std::string text(good.begin(), good.end());
  std::string noSum = text.substr(0, text.rfind("sum "));
  std::string otherVersion = text;
  otherVersion.replace(0, 14, "velmora-read 9");
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut short after its first line", cut(15)},
      {"cut short in its sum", cut(good.size() - 3)},
      {"a bit flipped in a page's bytes", flipped(17)},
      {"a bit flipped in its sum", flipped(good.size() - 2)},
      {"without its sum", std::vector<uint8_t>(noSum.begin(), noSum.end())},
      {"of another version", std::vector<uint8_t>(otherVersion.begin(), otherVersion.end())},
      {"not text at all", std::vector<uint8_t>(64, 0xFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(plat::WriteFile(ReadFilePath(), c.bytes));
    Session s(folder.ExeDir());
    // The player is told once; nothing counts as read, so the race stops
    // at the first page, and the scene goes on.
    ASSERT_TRUE(s.RaceStopsAt(1));
    ASSERT_EQ(s.host.MessageBoxes.size(), 1u);
    EXPECT_NE(s.host.MessageBoxes[0].find("velmora.read"), std::string::npos) << s.host.MessageBoxes[0];
    s.ClickPage();
    ASSERT_TRUE(s.PageWaits(2));
  }
  // The page read since is kept in a whole file again.
  Session s(folder.ExeDir());
  s.form->LoadReadPages();
  EXPECT_TRUE(s.host.MessageBoxes.empty());
  EXPECT_TRUE(s.form->PageRead(1, 0));
  EXPECT_FALSE(s.form->PageRead(1, 1));
}

// ---------------------------------------------------------------- text speed

TEST_F(StoryReadingTest, TextSpeedPacesTheLinesOrShowsThePageAtOnce) {
  WriteScript({"one", "two", "three", "four;", "!"});
  struct Case {
    int speed;
    uint32_t minMs, maxMs;  // from the page's start to its wait
    size_t presents;        // of the page
  } cases[] = {{0, 99, 99, 4}, {1, 1, 98, 4}, {2, 0, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("TextSpeed=" + std::to_string(c.speed));
    Session s(folder.ExeDir());
    s.form->Options.TextSpeed = c.speed;
    const size_t before = s.host.Presents.size();
    const uint32_t start = s.host.Now();
    s.StartScene();
    ASSERT_TRUE(s.PageWaits(1));
    EXPECT_EQ(s.host.Presents.size() - before, c.presents);
    const uint32_t took = s.host.Presents.back().time - start;
    EXPECT_GE(took, c.minMs);
    EXPECT_LE(took, c.maxMs);
  }
}

// ---------------------------------------------------------------- auto mode

// How long page 1 waits, from the auto key to its turning by itself.
uint32_t AutoTurn(const std::string& exeDir, int autoSpeed) {
  Session s(exeDir);
  s.form->Options.AutoSpeed = autoSpeed;
  s.StartScene();
  EXPECT_TRUE(s.PageWaits(1));
  const uint32_t pressed = s.host.Now();
  s.host.PressKey(plat::Key::Auto);
  TForm1* f = s.form.get();
  EXPECT_TRUE(s.host.RunUntil([f] { return f->WaitingForClick == 0; }, 60000));
  EXPECT_EQ(s.host.PendingEvents(), 0u);  // no click did it
  return s.host.Now() - pressed;
}

TEST_F(StoryReadingTest, AutoModeTurnsAPageAfterAPauseThatGrowsWithItsLengthAndPace) {
  WriteScript({"あい;", "p2;", "!"});
  const uint32_t shortSlow = AutoTurn(folder.ExeDir(), 0), shortNormal = AutoTurn(folder.ExeDir(), 1),
                 shortFast = AutoTurn(folder.ExeDir(), 2);
  WriteScript({"あいうえおかきくけこさしすせそたちつてと;", "p2;", "!"});
  const uint32_t longNormal = AutoTurn(folder.ExeDir(), 1);
  // Time to read even the shortest page, and less the faster the pace.
  EXPECT_GE(shortFast, 500u);
  EXPECT_GT(shortNormal, shortFast);
  EXPECT_GT(shortSlow, shortNormal);
  // Eighteen more characters: a good while longer.
  EXPECT_GT(longNormal, shortNormal + 18 * 40);
  EXPECT_LT(shortSlow, 5000u);
}

TEST_F(StoryReadingTest, AutoModeShowsItsMarkGoesOnPageAfterPageAndStopsOnAClickOrAKey) {
  const char* stops[] = {"a click", "a key"};
  for (const char* stop : stops) {
    SCOPED_TRACE(stop);
    Session s(folder.ExeDir());
    s.host.SetKeepFrames(true);
    s.StartScene();
    ASSERT_TRUE(s.PageWaits(1));
    const plat::Bitmap without = s.host.Screen();
    s.host.PressKey(plat::Key::Auto);
    s.host.RunFor(50);
    const plat::Bitmap with = s.host.Screen();
    // The mark: in the panel's top right corner only, the text untouched.
    int changed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (with.Pixel(x, y) != without.Pixel(x, y)) {
          ++changed;
          EXPECT_TRUE(x >= 560 && y >= 352 && y < 368) << x << "," << y;
        }
    EXPECT_GT(changed, 0);
    // Pages 2 and 3 turn by themselves too.
    ASSERT_TRUE(s.PageWaits(3, 20000));
    EXPECT_TRUE(s.form->AutoMode);
    if (std::string(stop) == "a click")
      s.host.Click(320, 240);
    else
      s.host.PressKey(plat::Key::Down);
    s.host.RunFor(200);
    EXPECT_FALSE(s.form->AutoMode);
    // The mark is gone, and no page turns by itself any more.
    EXPECT_EQ(s.host.Screen().Pixel(600, 358), without.Pixel(600, 358));
    const size_t pages = s.Pages();
    s.host.RunFor(20000);
    EXPECT_EQ(s.Pages(), pages);
    EXPECT_EQ(s.form->WaitingForClick, 1);
  }
}

}  // namespace
