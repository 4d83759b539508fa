// The suspended battle: kept when the game closes in a battle (or leaves
// it for the title), offered by the load screen, played on from there to
// the same end as the battle that was never suspended; refused, and left
// alone, when the file is damaged or of another kind. Its write, stopped
// at any byte, keeps the old file whole.
#include <filesystem>

#include "BattleMoves.h"
#include "support/FileFaults.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a, 64 bits, as the file's last 8 bytes hold it.
uint64_t Fnv(const std::vector<uint8_t>& b, size_t n) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
  return h;
}

class BattleSuspendTest : public BattleMovesFixture {
 protected:
  std::string SuspendFile() const { return Dir() + "/data/mpgo00.sus"; }
  std::vector<uint8_t> SuspendBytes() {
    std::vector<uint8_t> v;
    plat::ReadFile(ExeDir() + "data\\mpgo00.sus", v, 64u << 20);
    return v;
  }
  bool ClickAt(int x, int y, int next) {
    host.MoveMouse(x, y);
    RunFrames(2);
    host.Click(x, y);
    return FramesUntil([&] { return form->GameState == next; }, 60);
  }
  // Ends every turn until the battle is lost: the enemies do the rest.
  void EndTurnsUntilLost() {
    for (int turn = 0; turn < 40 && form->GameState != 2; ++turn) {
      ASSERT_TRUE(FramesUntil([&] { return form->GameState == 5 || form->GameState == 2; }, 600));
      if (form->GameState == 2) return;
      EndTurn();
    }
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 2; }, 600));
  }

  // Battle 1: レオン and リィナ against two enemies; both party units gain
  // a level with their first blow (the random generator draws the gains).
  void StartBattleOne() {
    WriteBattleAssets();
    StageFiles s;
    s.Put(5, 5, 0);
    s.Put(6, 5, 8);
    s.Put(5, 7, 1);
    s.Put(6, 7, 9);
    WriteStage(1, s);
    ASSERT_TRUE(StartBattle(1));
    form->Options.Suspend = true;
    form->Units[Slot(5, 5)].Exp = 99;
    form->Units[Slot(5, 7)].Exp = 99;
    ASSERT_TRUE(WaitState(5, 40));
  }
  // The battle menu's title question, answered yes.
  void LeaveForTheTitle() {
    OpenBattleMenu();
    ASSERT_TRUE(ClickTile(9, 6, 42));
    ASSERT_TRUE(ClickTile(9, 5, 2, 100));
  }
  // From the title: "読出", then the load screen's offer of the battle.
  void ResumeFromTitle() {
    ASSERT_TRUE(ClickAt(320, 290, 52));
    ASSERT_TRUE(ClickAt(40, 250, 5));
  }
};

// One battle played to its end twice from the same point: once straight
// on after the suspend file was written, once resumed from that file.
TEST_F(BattleSuspendTest, AResumedBattleEndsAsTheOneNeverSuspended) {
  StartBattleOne();
  Strike(5, 5, 6, 5);
  const SeenBattle mid = LookAt(*form);
  ASSERT_TRUE(form->SuspendBattle());
  ASSERT_TRUE(fs::exists(SuspendFile()));
  Strike(5, 7, 6, 7);
  EndTurnsUntilLost();
  const SeenBattle straight = LookAt(*form);

  ResumeFromTitle();
  EXPECT_EQ(LookAt(*form), mid);
  EXPECT_FALSE(fs::exists(SuspendFile())) << "resuming takes the file away";
  Strike(5, 7, 6, 7);
  EndTurnsUntilLost();
  EXPECT_EQ(LookAt(*form), straight);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

// Kept in the enemies' phase: resumed, that phase is played again from its
// start, and the battle ends as the one that went straight on.
TEST_F(BattleSuspendTest, KeptInTheEnemiesPhaseItGoesOnFromThatPhase) {
  StartBattleOne();
  Strike(5, 5, 6, 5);
  EndTurn();
  const SeenBattle ended = LookAt(*form);
  ASSERT_TRUE(WaitState(13, 40));
  ASSERT_TRUE(FramesUntil([&] { return form->GameState == 14; }, 100)) << "an enemy strikes";
  ASSERT_TRUE(form->SuspendBattle());
  EndTurnsUntilLost();
  const SeenBattle straight = LookAt(*form);

  ASSERT_TRUE(ClickAt(320, 290, 52));
  ASSERT_TRUE(ClickAt(40, 250, 31));
  EXPECT_EQ(Difference(LookAt(*form), ended), "");
  EndTurnsUntilLost();
  EXPECT_EQ(Difference(LookAt(*form), straight), "");
}

// The title question's yes, and the window's close button, keep the battle.
TEST_F(BattleSuspendTest, LeavingForTheTitleOrClosingTheWindowKeepsTheBattle) {
  StartBattleOne();
  Strike(5, 5, 6, 5);
  const SeenBattle mid = LookAt(*form);
  LeaveForTheTitle();
  ASSERT_TRUE(fs::exists(SuspendFile()));

  ResumeFromTitle();
  EXPECT_EQ(LookAt(*form), mid);
  host.CloseWindow();
  ASSERT_TRUE(host.RunUntil([&] { return host.Finished(); }, 5000));
  EXPECT_FALSE(fs::exists(SuspendFile()));
  form->FormDestroy();  // as the program does once its window has closed
  EXPECT_TRUE(fs::exists(SuspendFile()));
}

// What the load screen refuses, each left as it was: the game says it
// cannot open it and stays on the load screen.
TEST_F(BattleSuspendTest, ADamagedOrForeignFileIsRefusedAndLeftAlone) {
  StartBattleOne();
  ASSERT_TRUE(form->SuspendBattle());
  const std::vector<uint8_t> good = SuspendBytes();
  ASSERT_GT(good.size(), 1000u);
  // With its sum made right again: a file no running battle writes.
  auto resummed = [](std::vector<uint8_t> b) {
    const uint64_t h = Fnv(b, b.size() - 8);
    for (int i = 0; i < 8; ++i) b[b.size() - 8 + size_t(i)] = uint8_t(h >> (8 * i));
    return b;
  };
  std::vector<uint8_t> flipped = good, foreign = good, cut(good.begin(), good.end() - 100);
  flipped[good.size() - 9] ^= 0x10;  // a field no check of the battle looks at
  foreign[3] = 'X';
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a byte changed", flipped},
      {"cut short", cut},
      {"another kind of file", resummed(foreign)},
      {"empty", {}},
  };
  LeaveForTheTitle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("data\\mpgo00.sus", c.bytes);
    ASSERT_TRUE(ClickAt(320, 290, 52));
    host.MessageBoxes.clear();
    host.MoveMouse(40, 250);
    RunFrames(2);
    host.Click(40, 250);
    RunFrames(3);
    EXPECT_EQ(form->GameState, 52);
    ASSERT_FALSE(host.MessageBoxes.empty());
    EXPECT_EQ(host.MessageBoxes.back(), TForm1::SJ("ひらけんがな"));
    EXPECT_EQ(SuspendBytes(), c.bytes);
    ASSERT_TRUE(ClickAt(130, 212, 2));  // いいえ
  }
}

// Stopped at any byte: a write that fails keeps the old file and says so;
// a process killed in the middle (sampled through the file, every byte of
// its first and last 64) leaves the old file or the new one, whole.
TEST_F(BattleSuspendTest, AWriteStoppedAtAnyByteLeavesTheOldFileOrTheNew) {
  StartBattleOne();
  ASSERT_TRUE(form->SuspendBattle());
  const std::vector<uint8_t> oldFile = SuspendBytes();
  Strike(5, 5, 6, 5);
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  size_t size = 0;
  for (rlim_t k = 0;; ++k) {
    host.MessageBoxes.clear();
    bool ok = false;
    {
      testgame::FileSizeLimit limit(k);
      ok = form->SuspendBattle();
    }
    if (ok) {
      size = size_t(k);
      break;
    }
    ASSERT_EQ(SuspendBytes(), oldFile) << "stopped after " << k << " bytes";
    ASSERT_EQ(host.MessageBoxes.size(), 1u);
    ASSERT_EQ(host.MessageBoxes[0], TForm1::SJ("かけんがな"));
    ASSERT_LT(k, 64u << 20);
  }
  sigaction(SIGXFSZ, &before, nullptr);
  const std::vector<uint8_t> newFile = SuspendBytes();
  ASSERT_EQ(newFile.size(), size);
  ASSERT_NE(newFile, oldFile);

  const std::string path = ExeDir() + "data\\mpgo00.sus";
  for (size_t k = 0; k <= size; k += (k < 64 || k + 64 >= size) ? 1 : 509) {
    SCOPED_TRACE("killed at byte " + std::to_string(k));
    ASSERT_TRUE(plat::WriteFile(path, oldFile));
    const int status =
        testgame::WriteKilledAt(k, [&] { return plat::WriteFileAtomic(path, newFile, plat::Links::Follow); });
    ASSERT_NE(status, -1);
    if (k < size) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    }
    EXPECT_EQ(SuspendBytes(), k < size ? oldFile : newFile);
    plat::RemoveStaleTemporaries(path);
  }
}

}  // namespace

namespace {

// A battle kept in Japanese and resumed after the game turned to English
// shows the English names, lines and shouts: the file holds them as they
// were, the tables give them anew.
TEST_F(BattleSuspendTest, ABattleKeptInOneLanguageResumesInTheLanguageNowChosen) {
  StartBattleOne();
  const int leon = Slot(5, 5), enemy = Slot(6, 5);
  const int hp = form->Units[enemy].Hp;
  LeaveForTheTitle();
  ASSERT_TRUE(fs::exists(SuspendFile()));
  form->Options.Language = 1;
  form->RenameInLanguage();
  ResumeFromTitle();
  EXPECT_EQ(form->Units[leon].Name, "Leon");
  EXPECT_EQ(form->Units[leon].Line[0], "Heh, just a scratch!");
  EXPECT_EQ(form->Units[enemy].Name, "Bandit");
  EXPECT_EQ(form->Units[enemy].Hp, hp);
  EXPECT_EQ(form->Skills[4].Name, "Sweep");
  EXPECT_EQ(form->Skills[4].Shout, "Here I come!");
}

}  // namespace
