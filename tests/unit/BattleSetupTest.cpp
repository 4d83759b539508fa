// Battle set-up from the save screen: stage files, unit slots, pictures,
// music and the start picture's time on screen; and stages the game must
// refuse without crashing.
#include <algorithm>

#include "BattleStage.h"

namespace {

using namespace battlepics;

class BattleSetupTest : public BattleFixture {
 protected:
  bool MusicOpened(const std::string& file) {
    for (const auto& m : host.Music)
      if (m.what == "open " + ExeDir() + file) return true;
    return false;
  }
};

TEST_F(BattleSetupTest, SlotsFollowColumnsThenRowsWithFullHpAndSp) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(0, 5, 8);    // slot 0: leftmost column, whatever the side
  s.Put(1, 0, 0);    // slot 1
  s.Put(1, 3, 9);    // slot 2
  s.Put(4, 10, 2);   // slot 3
  s.Put(19, 10, 8);  // slot 4: the last cell of the file
  s.Wall(1, 0);      // terrain byte 11
  s.map = {"3", "3"};
  WriteStage(1, s);

  BootToSaveScreen(1);
  // Whatever the roster's current points, a battle starts with full ones.
  form->Roster[0].Hp = 1;
  form->Roster[0].Sp = 0;
  // Every other field comes from the roster as it is now, not from the table.
  {
    PDATA& r = form->Roster[0];
    r.HpGrowth = 11, r.SpGrowth = 12, r.AttackGrowth = 13, r.DefenceGrowth = 14;
    r.TargetPriority = 7, r.Level = 9, r.Exp = 45, r.Move = 5, r.SkillCount = 3;
    for (int k = 0; k < 4; ++k) r.SkillLevel[k] = 20 + k;
    for (int k = 0; k < 5; ++k) r.Line[k] = "line " + std::to_string(k);
  }
  form->BackBuffer.Canvas.FontSize = 20;  // as the save screen leaves it
  host.SetKeepFrames(true);
  const uint32_t clickedAt = host.Now();
  AnswerNo();
  ASSERT_TRUE(RunUntilState(30, 20000));
  const uint32_t startedAt = host.Now();

  EXPECT_EQ(form->StageNo, 1);
  EXPECT_EQ(form->UnitCount, 5);
  EXPECT_EQ(form->PlayerAlive, 2);
  EXPECT_EQ(form->EnemyAlive, 3);
  const int kinds[5] = {8, 0, 9, 2, 8};
  const int xs[5] = {0, 1, 1, 4, 19}, ys[5] = {5, 0, 3, 10, 10};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("slot " + std::to_string(i));
    const PDATA& u = form->Units[i];
    EXPECT_EQ(u.Kind, kinds[i]);
    EXPECT_EQ(u.X, xs[i]);
    EXPECT_EQ(u.Y, ys[i]);
    EXPECT_EQ(u.Alive, 1);
    EXPECT_EQ(u.Acted, 0);
    EXPECT_EQ(form->UnitGrid[Cell(xs[i], ys[i])], i);
    EXPECT_EQ(form->KindGrid[Cell(xs[i], ys[i])], kinds[i]);
    EXPECT_EQ(u.Hp, u.HpMax);
    EXPECT_EQ(u.Sp, u.SpMax);
  }
  for (int i = 5; i < 30; ++i) EXPECT_EQ(form->Units[i].Alive, 0) << "slot " << i;
  const PDATA& leon = form->Units[1];
  EXPECT_EQ(leon.HpMax, form->Roster[0].HpMax);
  EXPECT_EQ(leon.SpMax, form->Roster[0].SpMax);
  EXPECT_EQ(leon.Name, form->Roster[0].Name);
  EXPECT_EQ(leon.SkillCount, 3);
  EXPECT_EQ(leon.HpGrowth, 11);
  EXPECT_EQ(leon.SpGrowth, 12);
  EXPECT_EQ(leon.AttackGrowth, 13);
  EXPECT_EQ(leon.DefenceGrowth, 14);
  EXPECT_EQ(leon.TargetPriority, 7);
  EXPECT_EQ(leon.Level, 9);
  EXPECT_EQ(leon.Exp, 45);
  EXPECT_EQ(leon.Move, 5);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(leon.Skill[k], form->Roster[0].Skill[k]);
    EXPECT_EQ(leon.SkillLevel[k], 20 + k);
  }
  for (int k = 0; k < 5; ++k) EXPECT_EQ(leon.Line[k], "line " + std::to_string(k));
  EXPECT_EQ(form->Units[3].TargetPriority, form->Roster[2].TargetPriority);
  EXPECT_EQ(form->Units[3].Line[4], form->Roster[2].Line[4]);
  // The battle's text style.
  EXPECT_EQ(form->BackBuffer.Canvas.FontSize, 14);
  EXPECT_EQ(form->BackBuffer.Canvas.Brush, plat::BrushStyle::Clear);
  EXPECT_EQ(form->BackBuffer.Canvas.FontColor, plat::clWhite);
  EXPECT_EQ(form->TerrainGrid[Cell(1, 0)], 255);
  EXPECT_EQ(form->TerrainGrid[Cell(0, 0)], 1);
  EXPECT_EQ(CheckBattleInvariants(*form), "");

  // Map picture 3 from "3"; music "3" as written, no padding.
  EXPECT_EQ(form->MapPictureNo, 3);
  EXPECT_EQ(form->BattleMusicNo, 3);
  ASSERT_TRUE(form->MapPicture);
  EXPECT_EQ(form->MapPicture->Pixel(5, 5), MapColour(3));
  EXPECT_TRUE(MusicOpened("mus\\vl_3.mid"));
  EXPECT_FALSE(MusicOpened("mus\\vl_03.mid"));
  EXPECT_EQ(form->FaceSheet.Pixel(150, 250), FaceColour(1, 2));

  // The start picture went straight to the window and stayed 2 s at least.
  bool shown = false;
  for (const auto& p : host.Presents)
    if (p.time >= clickedAt && !p.picture.Empty() && p.picture.Pixel(320, 240) == kStartPicture) shown = true;
  EXPECT_TRUE(shown);
  EXPECT_GE(startedAt - clickedAt, 2000u);
  // The battle music starts when the start picture's 2 s are over, not before.
  const auto open =
      std::find_if(host.Music.begin(), host.Music.end(), [](const auto& m) { return m.what.rfind("open ", 0) == 0; });
  ASSERT_NE(open, host.Music.end());
  EXPECT_GE(open->time, clickedAt + host.ClickLead() + 2000u);
  EXPECT_LT(startedAt - clickedAt, 2600u);
  EXPECT_EQ(form->PhaseTimer, 640);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

TEST_F(BattleSetupTest, TenthStageReadsItsOwnFiles) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(2, 2, 1);
  s.Put(10, 4, 13);
  s.Put(11, 4, 15);
  s.map = {" +5", "12\t "};  // blanks around the numbers and a plus sign are allowed
  WriteStage(10, s);         // no other stage exists
  ASSERT_TRUE(StartBattle(10));
  EXPECT_EQ(form->StageNo, 10);
  EXPECT_EQ(form->UnitCount, 3);
  EXPECT_EQ(form->Units[0].Kind, 1);
  EXPECT_EQ(form->Units[1].Kind, 13);
  EXPECT_EQ(form->Units[2].Kind, 15);
  EXPECT_EQ(form->MapPicture->Pixel(0, 0), MapColour(5));
  EXPECT_TRUE(MusicOpened("mus\\vl_12.mid"));
  EXPECT_EQ(CheckBattleInvariants(*form), "");
}

TEST_F(BattleSetupTest, ThirtyUnitsFillEverySlot) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(0, 0, 0);
  s.Put(0, 1, 0);  // the same character twice is allowed: two units of one roster row
  for (int i = 0; i < 28; ++i) s.Put(5 + i / 11, i % 11, i % 2 ? 8 : 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  EXPECT_EQ(form->UnitCount, 30);
  EXPECT_EQ(form->PlayerAlive, 2);
  EXPECT_EQ(form->EnemyAlive, 28);
  EXPECT_EQ(form->Units[29].X, 7);
  EXPECT_EQ(form->Units[29].Y, 5);
  EXPECT_EQ(CheckBattleInvariants(*form), "");
}

// Every stage the game ships sets up: its files, its enemies' table rows
// and its pictures agree.
class ShippedStageTest : public BattleSetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedStageTest, SetsUp) {
  const int stage = GetParam();
  const std::string game = VELMORA_GAME_DIR;
  if (!std::filesystem::exists(game + "/data/mpgo12.hzk") || !std::filesystem::exists(game + "/lc/bf.lc"))
    GTEST_SKIP() << "no built game folder at " << game;
  host.SetExeDir(game + "\\");
  ASSERT_TRUE(StartBattle(stage));
  ASSERT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  EXPECT_EQ(form->StageNo, stage);
  EXPECT_GE(form->PlayerAlive, 1);
  EXPECT_GE(form->EnemyAlive, 1);
  EXPECT_EQ(CheckBattleInvariants(*form), "");
  for (int i = 0; i < form->UnitCount; ++i) {
    const PDATA& u = form->Units[i];
    EXPECT_GT(u.HpMax, 0) << "slot " << i;
    EXPECT_FALSE(u.Name.empty()) << "slot " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Game, ShippedStageTest, ::testing::Range(1, 13));

// A stage the game cannot play: the player gets a message naming the file,
// the game goes back to the title, and nothing of the battle was built.
struct BadStage {
  const char* name;
  const char* fileInMessage;  // part of the message box text
  void (*spoil)(StageFiles&);
  const char* removeFile;  // a file taken away after the stage is written
};

// Test names and failure reports name the case, the same in every build.
void PrintTo(const BadStage& c, std::ostream* os) { *os << c.name; }

class BadStageTest : public BattleSetupTest, public ::testing::WithParamInterface<BadStage> {};

void Good(StageFiles& s) {
  s.Put(0, 0, 0);
  s.Put(5, 5, 8);
}

const BadStage kBadStages[] = {
    {"MissingTerrain", "mpgo01.drm", Good, "data\\mpgo01.drm"},
    {"MissingDeployment", "mpgo01.hzk", Good, "data\\mpgo01.hzk"},
    {"MissingMapDescription", "mpgo01.aik", Good, "data\\mpgo01.aik"},
    {"ShortTerrain", "mpgo01.drm",
     [](StageFiles& s) {
       Good(s);
       s.terrain.resize(219);
     },
     nullptr},
    {"EmptyDeployment", "mpgo01.hzk", [](StageFiles& s) { s.deploy.clear(); }, nullptr},
    {"ShortDeployment", "mpgo01.hzk",
     [](StageFiles& s) {
       Good(s);
       s.deploy.resize(100);
     },
     nullptr},
    {"UndefinedCode18", "mpgo01.hzk",
     [](StageFiles& s) {
       Good(s);
       s.Put(3, 3, 18);
     },
     nullptr},
    {"UndefinedCode254", "mpgo01.hzk",
     [](StageFiles& s) {
       Good(s);
       s.Put(19, 10, 254);
     },
     nullptr},
    {"ThirtyOneUnits", "mpgo01.hzk",
     [](StageFiles& s) {
       s.Put(0, 0, 0);
       for (int i = 0; i < 30; ++i) s.Put(2 + i / 11, i % 11, 8);
     },
     nullptr},
    {"EnemyWithoutStatistics", "mpgo01.hzk",
     [](StageFiles& s) {
       Good(s);
       s.Put(7, 7, 12);
     },
     nullptr},
    {"NoPartyUnit", "mpgo01.hzk", [](StageFiles& s) { s.Put(5, 5, 8); }, nullptr},
    {"NoEnemy", "mpgo01.hzk", [](StageFiles& s) { s.Put(0, 0, 0); }, nullptr},
    {"OneLineMapDescription", "mpgo01.aik",
     [](StageFiles& s) {
       Good(s);
       s.map = {"3"};
     },
     nullptr},
    {"MapDescriptionNotANumber", "mpgo01.aik",
     [](StageFiles& s) {
       Good(s);
       s.map = {"3", "x1"};
     },
     nullptr},
    {"MissingMapPicture", "btl_mp07.lc",
     [](StageFiles& s) {
       Good(s);
       s.map = {"7", "3"};
     },
     nullptr},
    {"MissingStartPicture", "btlset.lc", Good, "lc\\btlset.lc"},
    {"MissingUnitSprites", "u.lc", Good, "lc\\u.lc"},
};

TEST_P(BadStageTest, RefusedWithAMessageAndBackToTheTitle) {
  const BadStage& c = GetParam();
  WriteBattleAssets();
  StageFiles s;
  c.spoil(s);
  WriteStage(1, s);
  if (c.removeFile) std::filesystem::remove(Real(c.removeFile));

  BootToSaveScreen(1);
  AnswerNo();
  ASSERT_TRUE(RunUntilState(2, 20000)) << "GameState " << form->GameState;
  ASSERT_EQ(host.MessageBoxes.size(), 1u);
  EXPECT_NE(host.MessageBoxes[0].find(c.fileInMessage), std::string::npos) << host.MessageBoxes[0];
  // Nothing of the battle was built: no stage advanced, no units placed.
  EXPECT_EQ(form->StageNo, 0);
  EXPECT_EQ(form->UnitCount, 0);
  EXPECT_FALSE(form->MapPicture);
  // The title keeps running.
  host.RunFor(500);
  EXPECT_EQ(form->GameState, 2);
}

INSTANTIATE_TEST_SUITE_P(Files, BadStageTest, ::testing::ValuesIn(kBadStages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
