// Taking turns back and retrying a lost battle, played with the scripted
// mouse and keys on the headless host: what comes back is the whole battle
// as the test saw it then (units, grids, the party roster, the random
// generator), and the same moves from there give the same battle again.
#include "BattleMoves.h"

namespace {

class BattleRewindTest : public BattleMovesFixture {
 protected:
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
  const SeenBattle begin = LookAt(*form);
  const int leon = Slot(5, 5);
  const int level = form->Units[leon].Level;
  Strike(5, 5, 6, 5);
  ASSERT_EQ(form->Units[leon].Level, level + 1) << "the blow raised a level";
  ASSERT_EQ(form->EnemyAlive, 1);
  const SeenBattle after = LookAt(*form);

  Rewind();
  EXPECT_EQ(form->GameState, 5);
  EXPECT_EQ(Difference(LookAt(*form), begin), "");
  EXPECT_EQ(form->Roster[0].Level, level);

  Strike(5, 5, 6, 5);
  EXPECT_EQ(Difference(LookAt(*form), after), "");
}

TEST_F(BattleRewindTest, ARewindAcrossTheEnemiesPhaseBringsBackTheFallenAndTheLevel) {
  StartDuel(true);
  const SeenBattle begin = LookAt(*form);
  const int riina = Slot(2, 9);
  Strike(5, 5, 6, 5);
  EndTurn();
  ASSERT_TRUE(WaitState(5, 400));
  ASSERT_EQ(form->Units[riina].Alive, 0) << "the enemy felled リィナ";
  ASSERT_EQ(form->PlayerAlive, 1);

  // Nothing done in this turn yet: one press goes back to the turn before,
  // and a short banner over the map says so.
  Rewind();
  EXPECT_EQ(Difference(LookAt(*form), begin), "");
  EXPECT_EQ(form->BackBuffer.Pixel(4, 170), plat::clBlack);
  EXPECT_EQ(form->BackBuffer.Pixel(4, 100), battlepics::MapColour(3));
  // At the battle's start there is nothing further back.
  Rewind();
  EXPECT_EQ(Difference(LookAt(*form), begin), "");
  // The banner goes after a while.
  RunFrames(30);
  EXPECT_EQ(form->BackBuffer.Pixel(4, 170), battlepics::MapColour(3));
}

TEST_F(BattleRewindTest, WithoutTheOptionTheKeyChangesNothing) {
  StartDuel(false);
  Strike(5, 5, 6, 5);
  const SeenBattle after = LookAt(*form);
  Rewind();
  EXPECT_EQ(Difference(LookAt(*form), after), "");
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
  const SeenBattle begin = LookAt(*form);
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
      EXPECT_EQ(Difference(LookAt(*form), begin), "");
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
