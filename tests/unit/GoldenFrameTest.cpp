// Golden frames: key screens of the shipped game, driven headless by
// scripted mouse events on a fixed clock and seed, compared pixel for pixel
// with the PNGs in tests/golden/ (one per test, named after it).
//
// A frame that differs fails the test and is written, with a picture of the
// differences, to golden-failures/ in the build folder. When the change is
// intended, tools/update-golden.sh rewrites the PNGs (it runs these tests
// with VELMORA_UPDATE_GOLDEN=1, which writes every frame that changed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PngFile.h"

namespace fs = std::filesystem;

namespace {

// The party of the prepared save, one row per roster entry in the file's
// order: HpMax, HpGrowth, SpMax, SpGrowth, Attack, AttackGrowth, Defence,
// DefenceGrowth, SkillCount, Level, Exp. Everyone is one point short of a
// level, so the first blow struck brings a level-up; the first one's comes
// with a new skill (its third opens at level 8).
constexpr uint8_t kParty[8][11] = {
    {48, 5, 20, 5, 30, 3, 18, 3, 2, 7, 99}, {36, 6, 14, 5, 25, 4, 18, 4, 2, 3, 99},
    {52, 8, 10, 4, 34, 6, 28, 6, 2, 4, 99}, {58, 10, 18, 4, 35, 6, 30, 6, 2, 5, 99},
    {54, 8, 20, 5, 38, 6, 30, 6, 2, 6, 99}, {34, 5, 14, 5, 23, 3, 12, 3, 2, 3, 99},
    {72, 8, 32, 6, 46, 8, 42, 6, 2, 8, 99}, {62, 6, 40, 6, 44, 6, 44, 6, 2, 10, 99},
};

// A save made on the screen before the first battle: "a battle follows",
// one chapter card and one scenario seen, no battle set up yet.
std::vector<uint8_t> PreparedSave() {
  std::vector<uint8_t> v = {1, 1, 1, 0};
  for (const auto& row : kParty) v.insert(v.end(), std::begin(row), std::end(row));
  return v;
}

std::string Hex(plat::TColor c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", unsigned(c & 0xFFFFFF));
  return buf;
}

bool UpdateRequested() {
  const char* v = std::getenv("VELMORA_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}

const char* const kUpdateHint =
    "If the change is intended, run tools/update-golden.sh and commit the new tests/golden/*.png.";

}  // namespace

class GoldenFrames : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
#ifndef VELMORA_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#endif
    if (!CopyShippedGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
    // The clock the game seeds its random numbers with, and the tick count.
    host.SetCurrentTimeSeconds(1700000000);
    host.SetNow(0);
  }

  // ---- driving

  void Settle() { host.RunFor(200); }
  void Hover(int x, int y) {
    host.MoveMouse(x, y);
    Settle();
  }
  // Hovers first, as a hand does, so the frame has seen the item.
  void ClickAt(int x, int y) {
    Hover(x, y);
    host.Click(x, y);
    host.RunUntil([this] { return host.PendingEvents() == 0; }, 5000);
    Settle();
  }
  static int Centre(int tile) { return tile * 32 + 16; }

  // The page waiting for its click shows a face and more than one line at
  // the left margin (not a centred caption): where the last line was drawn.
  bool SpeechWithFace() const {
    return form->FaceCell.Row >= 0 && form->FaceCell.Column >= 0 && form->TextX == 145 && form->TextY > 369;
  }

  void BootToTitle() {
    Boot();
    ASSERT_TRUE(RunUntilState(2, 60000)) << "no title menu; state " << form->GameState;
  }

  // The game in English from its start (velmora.ini says so).
  void InEnglish() { WriteText("data\\velmora.ini", {"Language=en"}); }

  void ShowTitle() {
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    Hover(320, 250);
    ASSERT_EQ(form->HoverItem, 1);
  }

  void ShowSettings() {
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    ClickAt(320, 330);
    ASSERT_EQ(form->GameState, 3) << "no settings screen";
    Hover(110, 275);
    ASSERT_EQ(form->HoverItem, 3);
  }

  // The prompt the game opens after the first scene, opened over the title.
  void ShowSavePrompt() {
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    form->ScenarioNo = 1;
    form->OpenSaveScreen();
    form->GameState = 51;
    Hover(30, 210);
    ASSERT_EQ(form->HoverItem, 1);
  }

  // From the title's "読出" and the load screen's "はい" into the player
  // phase of the battle the prepared save resumes with.
  void StartBattle() {
    WriteBytes("data\\mpgo00.onp", PreparedSave());
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    ClickAt(320, 290);
    ASSERT_EQ(form->GameState, 52) << "no load screen";
    ClickAt(30, 210);
    ASSERT_TRUE(RunUntilState(5, 60000)) << "no player phase; state " << form->GameState;
    Settle();
    ASSERT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  }

  // The first party unit whose first skill strikes one tile (or a line
  // stopped by the first unit) next to it and can be paid for.
  int Attacker() const {
    for (int i = 0; i < form->UnitCount; ++i) {
      const PDATA& u = form->Units[i];
      if (!u.Alive || u.Kind >= 8 || u.SkillCount < 1) continue;
      const ADATA& s = form->Skills[u.Skill[0]];
      if (s.Power > 0 && (s.Reach == 0 || s.Reach == 2 || s.Reach == 5) && s.Range >= 1 && u.Sp >= s.Cost) return i;
    }
    return -1;
  }

  // The enemy with the most hit points is set down on a free tile beside
  // unit u, so the attack needs no move whatever the stage's layout.
  // Returns the enemy's slot, or -1.
  int EnemyBeside(int u, int& tx, int& ty) {
    TForm1& f = *form;
    int e = -1;
    for (int i = 0; i < f.UnitCount; ++i)
      if (f.Units[i].Alive && f.Units[i].Kind >= 8 && (e < 0 || f.Units[i].Hp > f.Units[e].Hp)) e = i;
    if (e < 0) return -1;
    const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int x = f.Units[u].X + dx[k], y = f.Units[u].Y + dy[k];
      if (!OnMap(x, y) || f.TerrainGrid[Cell(x, y)] == 255 || f.KindGrid[Cell(x, y)] != Nothing) continue;
      PDATA& en = f.Units[e];
      f.KindGrid[Cell(en.X, en.Y)] = Nothing;
      f.UnitGrid[Cell(en.X, en.Y)] = Nothing;
      en.X = x, en.Y = y;
      f.KindGrid[Cell(x, y)] = uint8_t(en.Kind);
      f.UnitGrid[Cell(x, y)] = uint8_t(e);
      tx = x, ty = y;
      return e;
    }
    return -1;
  }

  // Picks unit u, stays on its tile, chooses its first skill and leaves the
  // mouse over the target tile (state 9).
  void AimFirstSkill(int u, int tx, int ty) {
    const PDATA& me = form->Units[u];
    ClickAt(Centre(me.X), Centre(me.Y));
    ASSERT_EQ(form->GameState, 6) << "unit " << u << " was not picked";
    ClickAt(Centre(me.X), Centre(me.Y));
    ASSERT_EQ(form->GameState, 7) << "no action menu";
    ClickAt(288, 144);
    ASSERT_EQ(form->GameState, 8) << "no skill list";
    ClickAt(300, Centre(3));
    ASSERT_EQ(form->GameState, 9) << "the first skill was not chosen";
    Hover(Centre(tx), Centre(ty));
  }

  // The first page of the new game's story that shows a face beside lines
  // of speech.
  void ShowStoryPageWithFace() {
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    ClickAt(320, 250);
    auto waiting = [this] { return form->GameState == 4 && form->WaitingForClick == 1; };
    for (int page = 0; page < 60; ++page) {
      ASSERT_TRUE(host.RunUntil(waiting, 120000)) << "no story page waits for a click; state " << form->GameState;
      if (SpeechWithFace()) break;
      host.Click(380, 420);
      host.RunUntil([this] { return host.PendingEvents() == 0; }, 5000);
    }
    ASSERT_TRUE(SpeechWithFace()) << "no page of speech with a face in the first 60 pages";
  }

  void ShowStatusPanel() {
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    const int u = Attacker();
    ASSERT_GE(u, 0) << "no party unit can strike";
    Hover(Centre(form->Units[u].X), Centre(form->Units[u].Y));
    ASSERT_EQ(form->CurrentUnit, u);
  }

  void ShowLevelUp() {
    ASSERT_NO_FATAL_FAILURE(StartBattle());
    const int u = Attacker();
    ASSERT_GE(u, 0) << "no party unit can strike";
    int tx = 0, ty = 0;
    ASSERT_GE(EnemyBeside(u, tx, ty), 0) << "no enemy can be set beside unit " << u;
    ASSERT_NO_FATAL_FAILURE(AimFirstSkill(u, tx, ty));
    host.Click(Centre(tx), Centre(ty));
    ASSERT_TRUE(RunUntilState(12, 60000)) << "no level-up; state " << form->GameState << ", exp " << form->Units[u].Exp;
    // The frame that moved to 12 was drawn in the state before; the next one shows the message.
    const size_t shown = host.Presents.size() + 2;
    ASSERT_TRUE(host.RunUntil([&] { return host.Presents.size() >= shown; }, 5000));
    ASSERT_EQ(form->GameState, 12);
  }

  // The options screen from the title, on page `page` (0..2), the mouse on
  // its first row (or on nothing on the keys page).
  void ShowOptions(int page) {
    ASSERT_NO_FATAL_FAILURE(BootToTitle());
    host.PressKey(plat::Key::Options);
    Settle();
    ASSERT_EQ(form->GameState, gs::TitleOptions) << "no options screen";
    if (page > 0) ClickAt(60 + 170 * page + 10, 70);
    ASSERT_EQ(form->OptionsPage, page);
    Hover(page < 2 ? 70 : 620, page < 2 ? 110 : 470);
  }

  // ---- comparing

  // The screen as it stands now against tests/golden/<test name>.png.
  void ExpectFrame() {
#ifdef VELMORA_HAVE_PNG
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string golden = std::string(VELMORA_GOLDEN_DIR) + "/" + name + ".png";
    const plat::Bitmap& actual = host.Screen();
    plat::Bitmap expected;
    const bool have = pngfile::Read(golden, expected);

    int differing = 0, firstX = -1, firstY = -1;
    int left = actual.Width(), top = actual.Height(), right = -1, bottom = -1;
    plat::Bitmap diff(actual.Width(), actual.Height());
    const bool sameSize = have && expected.Width() == actual.Width() && expected.Height() == actual.Height();
    if (sameSize) {
      for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
          const plat::TColor a = actual.Pixel(x, y) & 0xFFFFFF, e = expected.Pixel(x, y) & 0xFFFFFF;
          if (a != e) {
            if (differing++ == 0) firstX = x, firstY = y;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
          } else {
            // The frame dimmed to a third in grey, so the differences stand out.
            const int grey = (int((e >> 16) & 255) + int((e >> 8) & 255) + int(e & 255)) / 9;
            diff.SetPixel(x, y, plat::RGB(grey, grey, grey));
          }
        }
      if (differing == 0) return;
      // A yellow box 3 pixels outside the differences, which are magenta.
      const plat::TColor yellow = plat::RGB(255, 255, 0), magenta = plat::RGB(255, 0, 255);
      const int x0 = std::max(left - 3, 0), x1 = std::min(right + 3, diff.Width() - 1);
      const int y0 = std::max(top - 3, 0), y1 = std::min(bottom + 3, diff.Height() - 1);
      for (int x = x0; x <= x1; ++x) diff.SetPixel(x, y0, yellow), diff.SetPixel(x, y1, yellow);
      for (int y = y0; y <= y1; ++y) diff.SetPixel(x0, y, yellow), diff.SetPixel(x1, y, yellow);
      for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
          if ((actual.Pixel(x, y) & 0xFFFFFF) != (expected.Pixel(x, y) & 0xFFFFFF)) diff.SetPixel(x, y, magenta);
    }

    if (UpdateRequested()) {
      ASSERT_TRUE(pngfile::Write(golden, actual)) << "cannot write " << golden;
      std::printf("golden frame written: %s\n", golden.c_str());
      return;
    }

    const fs::path out = fs::path(VELMORA_GOLDEN_OUT);
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string actualPath = (out / (name + ".actual.png")).string();
    const std::string diffPath = (out / (name + ".diff.png")).string();
    pngfile::Write(actualPath, actual);
    if (!have) {
      ADD_FAILURE() << "no golden frame " << golden << "; the frame drawn is in " << actualPath << ". " << kUpdateHint;
    } else if (!sameSize) {
      ADD_FAILURE() << "the frame is " << actual.Width() << "x" << actual.Height() << ", the golden frame " << golden
                    << " is " << expected.Width() << "x" << expected.Height() << "; the frame drawn is in "
                    << actualPath << ". " << kUpdateHint;
    } else {
      pngfile::Write(diffPath, diff);
      ADD_FAILURE() << differing << (differing == 1 ? " pixel differs" : " pixels differ") << " from " << golden
                    << ", the first at (" << firstX << ", " << firstY << "): expected "
                    << Hex(expected.Pixel(firstX, firstY)) << ", drawn " << Hex(actual.Pixel(firstX, firstY))
                    << ".\n  frame drawn: " << actualPath
                    << "\n  differences (magenta in a yellow box, on the golden frame dimmed): " << diffPath << "\n"
                    << kUpdateHint;
    }
#endif
  }
};

// The title menu with the mouse on "開始" (the red bar under the hover).
TEST_F(GoldenFrames, Title) {
  ASSERT_NO_FATAL_FAILURE(ShowTitle());
  ExpectFrame();
}

// The settings screen from the title, the mouse on "SOUND": the default
// values in aqua and the hovered label on red.
TEST_F(GoldenFrames, Settings) {
  ASSERT_NO_FATAL_FAILURE(ShowSettings());
  ExpectFrame();
}

// The save prompt before a story scene, the mouse on "はい".
TEST_F(GoldenFrames, SavePrompt) {
  ASSERT_NO_FATAL_FAILURE(ShowSavePrompt());
  ExpectFrame();
}

// The same three screens in English: the pictures of lc_en/ under the
// same items.
TEST_F(GoldenFrames, EnglishTitle) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowTitle());
  ExpectFrame();
}

TEST_F(GoldenFrames, EnglishSettings) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowSettings());
  ExpectFrame();
}

TEST_F(GoldenFrames, EnglishSavePrompt) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowSavePrompt());
  ExpectFrame();
}

// The first page of the new game's story that shows a face beside lines
// of speech: the scene's picture, the message panel with the face and the
// page's text.
TEST_F(GoldenFrames, StoryPage) {
  ASSERT_NO_FATAL_FAILURE(ShowStoryPageWithFace());
  ExpectFrame();
}

// The same page of the English story, wrapped by words.
TEST_F(GoldenFrames, StoryPageEnglish) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowStoryPageWithFace());
  ExpectFrame();
}

// The battle map after a unit is picked: its movement marks, the mouse on
// a marked tile (the unit shown there) and the status panel kept.
TEST_F(GoldenFrames, BattleMoveMarks) {
  ASSERT_NO_FATAL_FAILURE(StartBattle());
  const int u = Attacker();
  ASSERT_GE(u, 0) << "no party unit can strike";
  const PDATA& me = form->Units[u];
  ClickAt(Centre(me.X), Centre(me.Y));
  ASSERT_EQ(form->GameState, 6) << "unit " << u << " was not picked";
  // The marked tile farthest from the unit, the first of them in map order.
  int bx = -1, by = -1, best = 0;
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      const int d = std::abs(x - me.X) + std::abs(y - me.Y);
      if (form->ReachGrid[Cell(x, y)] == 1 && d > best) best = d, bx = x, by = y;
    }
  ASSERT_GE(bx, 0) << "unit " << u << " cannot move";
  Hover(Centre(bx), Centre(by));
  ExpectFrame();
}

// The status panel of a party unit under the mouse in the player phase.
TEST_F(GoldenFrames, StatusPanel) {
  ASSERT_NO_FATAL_FAILURE(ShowStatusPanel());
  ExpectFrame();
}

// ... in English: the labels and the unit's name.
TEST_F(GoldenFrames, StatusPanelEnglish) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowStatusPanel());
  ExpectFrame();
}

// The battle scene of a party unit's first skill, at its middle frame.
TEST_F(GoldenFrames, BattleScene) {
  ASSERT_NO_FATAL_FAILURE(StartBattle());
  ASSERT_EQ(form->AnimationOn, 1);
  const int u = Attacker();
  ASSERT_GE(u, 0) << "no party unit can strike";
  int tx = 0, ty = 0;
  ASSERT_GE(EnemyBeside(u, tx, ty), 0) << "no enemy can be set beside unit " << u;
  ASSERT_NO_FATAL_FAILURE(AimFirstSkill(u, tx, ty));
  const int frames = form->Skills[form->Units[u].Skill[0]].Frames;
  ASSERT_GE(frames, 1);
  host.Click(Centre(tx), Centre(ty));
  // The click handler runs the scene: from its delivery on, every present is one of its frames.
  ASSERT_TRUE(host.RunUntil([this] { return host.PendingEvents() == 0; }, 5000));
  const size_t first = host.Presents.size();
  const size_t middle = first + size_t((frames + 1) / 2);
  ASSERT_TRUE(host.RunUntil([&] { return host.Presents.size() >= middle; }, 60000));
  ASSERT_EQ(form->GameState, 9) << "the scene ended before its middle frame";
  ExpectFrame();
}

// The level-up message after the first blow struck in the battle.
TEST_F(GoldenFrames, LevelUp) {
  ASSERT_NO_FATAL_FAILURE(ShowLevelUp());
  ExpectFrame();
}

// ... in English, the new skill's line with it.
TEST_F(GoldenFrames, LevelUpEnglish) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowLevelUp());
  ExpectFrame();
}

// The options screen's first page, the mouse on its first row, and its keys
// page, in Japanese and in English.
TEST_F(GoldenFrames, OptionsScreen) {
  ASSERT_NO_FATAL_FAILURE(ShowOptions(0));
  ExpectFrame();
}

TEST_F(GoldenFrames, OptionsScreenEnglish) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowOptions(0));
  ExpectFrame();
}

TEST_F(GoldenFrames, OptionsKeys) {
  ASSERT_NO_FATAL_FAILURE(ShowOptions(2));
  ExpectFrame();
}

TEST_F(GoldenFrames, OptionsKeysEnglish) {
  InEnglish();
  ASSERT_NO_FATAL_FAILURE(ShowOptions(2));
  ExpectFrame();
}

// With the hit-point bars on: a bar under every unit, by how hurt it is,
// and the mark on a unit down to a quarter.
TEST_F(GoldenFrames, BattleHitPointBars) {
  WriteText("data\\velmora.ini", {"HitPointBars=1"});
  ASSERT_NO_FATAL_FAILURE(StartBattle());
  ASSERT_TRUE(form->Options.HitPointBars);
  // One party unit at half its hit points, one at a quarter, one enemy at one.
  int party = 0;
  for (int i = 0; i < form->UnitCount; ++i) {
    PDATA& u = form->Units[i];
    if (!u.Alive) continue;
    if (u.Kind < 8 && party == 0) u.Hp = u.HpMax / 2;
    if (u.Kind < 8 && party == 1) u.Hp = u.HpMax / 4;
    if (u.Kind >= 8 && u.Hp > 1) {
      u.Hp = 1;
      break;
    }
    party += u.Kind < 8;
  }
  Hover(620, 20);
  ExpectFrame();
}

// With the goal shown: the battle's win and lose conditions under its
// first party banner, half-way across.
TEST_F(GoldenFrames, BattleGoalAtStart) {
  WriteText("data\\velmora.ini", {"GoalLine=1"});
  WriteBytes("data\\mpgo00.onp", PreparedSave());
  ASSERT_NO_FATAL_FAILURE(BootToTitle());
  ClickAt(320, 290);
  ASSERT_EQ(form->GameState, 52) << "no load screen";
  Hover(30, 210);
  host.Click(30, 210);
  ASSERT_TRUE(host.RunUntil([this] { return form->GameState == 30 && form->PhaseTimer <= 250; }, 60000))
      << "no party banner; state " << form->GameState;
  ExpectFrame();
}

// ... and in the battle menu's panel.
TEST_F(GoldenFrames, BattleGoalInMenu) {
  WriteText("data\\velmora.ini", {"GoalLine=1"});
  ASSERT_NO_FATAL_FAILURE(StartBattle());
  host.RightDown();
  host.RightUp();
  host.RunUntil([this] { return host.PendingEvents() == 0; }, 5000);
  Settle();
  ASSERT_EQ(form->GameState, 40) << "no battle menu";
  ExpectFrame();
}
