// Taking turns back and retrying a lost battle, played with the scripted
// mouse and keys on the headless host: what comes back is the whole battle
// as the test saw it then (units, grids, the party roster, the random
// generator), and the same moves from there give the same battle again.
#include "BattleStage.h"

namespace {

// The battle as the test copies it from the game, with the fields every
// frame rewrites from the pointer and the clock set aside.
struct Seen {
  BattleState state;
  uint32_t random = 0;
};

Seen Look(const TForm1& f) {
  Seen s{f, f.Random.State};
  s.state.CursorTileX = s.state.CursorTileY = 0;
  s.state.SpriteFrame = 0;
  s.state.PhaseTimer = 0;
  s.state.ChoiceFlag = 0;
  s.state.CurrentUnit = 0;  // in the unit choice, the unit under the pointer
  s.state.DangerHeld = false;
  return s;
}

// Which part differs, for the failure message; empty when none.
std::string Difference(const Seen& a, const Seen& b) {
  if (a.random != b.random) return "the random generator";
  for (int i = 0; i < 30; ++i)
    if (!(a.state.Units[i] == b.state.Units[i])) return "unit slot " + std::to_string(i);
  for (int i = 0; i < 8; ++i)
    if (!(a.state.Roster[i] == b.state.Roster[i])) return "roster row " + std::to_string(i);
  if (!std::equal(a.state.KindGrid, a.state.KindGrid + GridCells, b.state.KindGrid) ||
      !std::equal(a.state.UnitGrid, a.state.UnitGrid + GridCells, b.state.UnitGrid))
    return "the unit grids";
  if (a.state.PlayerAlive != b.state.PlayerAlive || a.state.EnemyAlive != b.state.EnemyAlive) return "the counts";
  return a.state == b.state ? "" : "another battle field";
}

class BattleRewindTest : public BattleFixture {
 protected:
  bool ClickTile(int x, int y, int next, int maxFrames = 60) {
    host.Click(TileX(x), TileY(y));
    return FramesUntil([&] { return form->GameState == next; }, maxFrames);
  }
  bool WaitState(int state, int maxFrames = 400) {
    return FramesUntil([&] { return form->GameState == state; }, maxFrames);
  }
  int Slot(int x, int y) const { return form->UnitGrid[Cell(x, y)]; }

  // The unit on (x, y) strikes (ax, ay) with its first skill from where it
  // stands; back once the party picks again (or the battle has moved on).
  void Strike(int x, int y, int ax, int ay) {
    ASSERT_TRUE(ClickTile(x, y, 6));
    ASSERT_TRUE(ClickTile(x, y, 7));
    ASSERT_TRUE(ClickTile(9, 4, 8));
    ASSERT_TRUE(ClickTile(9, 3, 9));
    ASSERT_TRUE(ClickTile(ax, ay, 10));
    ASSERT_TRUE(WaitState(5, 100));
  }
  void EndTurn() {
    host.RightDown();
    host.RightUp();
    ASSERT_TRUE(WaitState(40, 30));
    ASSERT_TRUE(ClickTile(9, 4, 31));
  }
  void Rewind() {
    host.KeyDown(plat::Key::Rewind);
    host.KeyUp(plat::Key::Rewind);
    RunFrames(2);
  }

  // Battle 1: レオン beside an enemy of 1 hit point that his first blow
  // fells for a level; リィナ, on 1 hit point, beside an enemy that fells
  // her in the enemies' phase. Returns at the party's first pick.
  void StartDuel(bool rewind) {
    WriteBattleAssets();
    StageFiles s;
    s.Put(5, 5, 0);
    s.Put(6, 5, 8);
    s.Put(2, 9, 1);
    s.Put(3, 9, 9);
    WriteStage(1, s);
    ASSERT_TRUE(StartBattle(1));
    form->Options.Rewind = rewind;
    form->Units[Slot(5, 5)].Exp = 99;
    form->Units[Slot(6, 5)].Hp = 1;
    form->Units[Slot(2, 9)].Hp = 1;
    ASSERT_TRUE(WaitState(5, 40));
  }
};

TEST_F(BattleRewindTest, TheSameMovesAfterARewindGiveTheSameBattle) {
  StartDuel(true);
  const Seen begin = Look(*form);
  const int leon = Slot(5, 5);
  const int level = form->Units[leon].Level;
  Strike(5, 5, 6, 5);
  ASSERT_EQ(form->Units[leon].Level, level + 1) << "the blow raised a level";
  ASSERT_EQ(form->EnemyAlive, 1);
  const Seen after = Look(*form);

  Rewind();
  EXPECT_EQ(form->GameState, 5);
  EXPECT_EQ(Difference(Look(*form), begin), "");
  EXPECT_EQ(form->Roster[0].Level, level);

  Strike(5, 5, 6, 5);
  EXPECT_EQ(Difference(Look(*form), after), "");
}

TEST_F(BattleRewindTest, ARewindAcrossTheEnemiesPhaseBringsBackTheFallenAndTheLevel) {
  StartDuel(true);
  const Seen begin = Look(*form);
  const int riina = Slot(2, 9);
  Strike(5, 5, 6, 5);
  EndTurn();
  ASSERT_TRUE(WaitState(5, 400));
  ASSERT_EQ(form->Units[riina].Alive, 0) << "the enemy felled リィナ";
  ASSERT_EQ(form->PlayerAlive, 1);

  // Nothing done in this turn yet: one press goes back to the turn before,
  // and a short banner over the map says so.
  Rewind();
  EXPECT_EQ(Difference(Look(*form), begin), "");
  EXPECT_EQ(form->BackBuffer.Pixel(4, 170), plat::clBlack);
  EXPECT_EQ(form->BackBuffer.Pixel(4, 100), battlepics::MapColour(3));
  // At the battle's start there is nothing further back.
  Rewind();
  EXPECT_EQ(Difference(Look(*form), begin), "");
  // The banner goes after a while.
  RunFrames(30);
  EXPECT_EQ(form->BackBuffer.Pixel(4, 170), battlepics::MapColour(3));
}

TEST_F(BattleRewindTest, WithoutTheOptionTheKeyChangesNothing) {
  StartDuel(false);
  Strike(5, 5, 6, 5);
  const Seen after = Look(*form);
  Rewind();
  EXPECT_EQ(Difference(Look(*form), after), "");
}

// A defeat, then the retry: the battle as it began, the enemies' drawn
// statistics and the random generator included; then a second defeat and
// the way to the title.
TEST_F(BattleRewindTest, RetryAfterADefeatStartsTheBattleAsItBegan) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(5, 5, 0);
  s.Put(6, 5, 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  form->Options.RetryAfterDefeat = true;
  const Seen begin = Look(*form);
  const int leon = Slot(5, 5);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("defeat " + std::to_string(round + 1));
    ASSERT_TRUE(WaitState(5, 40));
    form->Units[leon].Hp = 1;
    EndTurn();
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 43; }, 200));
    host.MoveMouse(30, 210);
    RunFrames(2);
    if (round == 0) {
      host.Click(30, 210);  // もう一度
      ASSERT_TRUE(FramesUntil([&] { return form->GameState == 30; }, 20));
      EXPECT_EQ(Difference(Look(*form), begin), "");
    } else {
      host.MoveMouse(130, 210);
      RunFrames(2);
      host.Click(130, 210);  // タイトルへ
      ASSERT_TRUE(FramesUntil([&] { return form->GameState == 2; }, 20));
    }
  }
  EXPECT_TRUE(host.MessageBoxes.empty());
}

}  // namespace
