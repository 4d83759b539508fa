// Whole battles on the headless host, from the save screen to their end,
// played with the scripted mouse; the battle's invariants are checked after
// every frame.
#include "BattleStage.h"

namespace {

using namespace battlepics;

class BattlePlayTest : public BattleFixture {
 protected:
  // A left click on tile (x, y) (the mouse moves there at once, the click
  // follows after a frame has seen it); true once GameState is `next`.
  bool ClickTile(int x, int y, int next, int maxFrames = 60) {
    host.Click(TileX(x), TileY(y));
    return FramesUntil([&] { return form->GameState == next; }, maxFrames);
  }
  bool RightClick(int next) {
    host.RightDown();
    host.RightUp();
    return FramesUntil([&] { return form->GameState == next; }, 30);
  }
  bool WaitState(int state, int maxFrames = 400) {
    return FramesUntil([&] { return form->GameState == state; }, maxFrames);
  }
  int Slot(int x, int y) const { return form->UnitGrid[Cell(x, y)]; }
  int PartyHp() const {
    int hp = 0;
    for (int i = 0; i < form->UnitCount; ++i)
      if (form->Units[i].Alive && form->Units[i].Kind < 8) hp += form->Units[i].Hp;
    return hp;
  }

  // The party's banner has gone and the player picks a unit.
  void BeginPlayerPhase() {
    ASSERT_EQ(form->GameState, 30);
    ASSERT_TRUE(WaitState(5, 40));
  }

  // Unit on (x, y) moves to (tx, ty), opens its skills and uses slot `slot`
  // on (ax, ay); returns with the result numbers running (state 10).
  void Attack(int x, int y, int tx, int ty, int slot, int ax, int ay) {
    ASSERT_TRUE(ClickTile(x, y, 6));
    ASSERT_TRUE(ClickTile(tx, ty, 7));
    ASSERT_TRUE(ClickTile(9, 4, 8));
    ASSERT_TRUE(ClickTile(9, 3 + slot, 9));
    ASSERT_TRUE(ClickTile(ax, ay, 10));
  }

  void EndTurn() {
    ASSERT_TRUE(RightClick(40));
    ASSERT_TRUE(ClickTile(9, 4, 31));
  }
};

TEST_F(BattlePlayTest, TurnOfSelectMoveUndoSkillAndTheEnemyPhase) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(2, 5, 0);   // レオン
  s.Put(2, 7, 1);   // リィナ
  s.Put(8, 5, 8);   // next to where レオン will stand
  s.Put(16, 1, 9);  // far away
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  BeginPlayerPhase();
  const int leon = Slot(2, 5), near = Slot(8, 5), far = Slot(16, 1);
  PDATA& l = form->Units[leon];
  form->Units[near].Hp = form->Units[near].HpMax = 200;  // survives this turn

  // Pick, move, step back (the move is undone), move again.
  ASSERT_TRUE(ClickTile(2, 5, 6));
  ASSERT_TRUE(ClickTile(4, 5, 7));
  EXPECT_EQ(l.X, 4);
  ASSERT_TRUE(RightClick(6));
  EXPECT_EQ(l.X, 2);
  EXPECT_EQ(form->KindGrid[Cell(4, 5)], 255);
  ASSERT_TRUE(ClickTile(7, 5, 7));
  EXPECT_EQ(l.X, 7);

  // Skill slot 0 on the enemy next to him.
  ASSERT_TRUE(ClickTile(9, 4, 8));
  ASSERT_TRUE(ClickTile(9, 3, 9));
  const int spBefore = l.Sp;
  ASSERT_TRUE(ClickTile(8, 5, 10));
  EXPECT_EQ(form->HitCount, 1);
  EXPECT_EQ(form->HitUnit[0], near);
  EXPECT_EQ(form->Units[near].Hp, 200 - std::stoi(form->HitText[0]));
  EXPECT_EQ(l.Sp, spBefore - form->Skills[l.Skill[0]].Cost);
  ASSERT_TRUE(WaitState(5, 20));
  EXPECT_EQ(l.Acted, 1);
  host.Click(TileX(7), TileY(5));
  ASSERT_TRUE(FramesUntil([] { return false; }, 4) || true);
  EXPECT_EQ(form->GameState, 5) << "a unit that has acted cannot be picked";

  // End the turn: the enemies act and the party's turn comes back.
  const int partyHp = PartyHp();
  EndTurn();
  EXPECT_EQ(l.Acted, 0);
  EXPECT_EQ(host.GetCursor(), plat::crNone);
  ASSERT_TRUE(WaitState(13, 40));
  ASSERT_TRUE(WaitState(14, 40)) << "the enemy next to レオン attacks";
  EXPECT_EQ(form->ActingEnemy, near);
  ASSERT_TRUE(WaitState(30, 200));
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
  EXPECT_LT(PartyHp(), partyHp) << "the party was hit";
  EXPECT_NE(form->Units[far].X, 16) << "the far enemy walked towards the party";
  EXPECT_EQ(form->Units[near].Acted, 0);
  ASSERT_TRUE(WaitState(5, 40));
}

TEST_F(BattlePlayTest, DefeatLevelUpAndVictoryIntoTheNextScene) {
  WriteBattleAssets();
  WriteText("sx\\snr_01.sx", {"$00", "!"});
  StageFiles s;
  s.Put(5, 5, 0);
  s.Put(6, 5, 8);
  s.Put(6, 7, 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  BeginPlayerPhase();
  const int leon = Slot(5, 5), first = Slot(6, 5), second = Slot(6, 7);
  PDATA& l = form->Units[leon];
  l.Exp = 99;  // the first kill raises a level
  form->Units[first].Hp = 1;
  const int levelBefore = l.Level;

  Attack(5, 5, 5, 5, 0, 6, 5);
  ASSERT_TRUE(WaitState(11, 20));
  EXPECT_EQ(form->DefeatedCount, 1);
  ASSERT_TRUE(WaitState(12, 20)) << "the level-up message follows the defeat";
  EXPECT_EQ(form->Units[first].Alive, 0);
  EXPECT_EQ(form->EnemyAlive, 1);
  EXPECT_EQ(l.Level, levelBefore + 1);
  EXPECT_EQ(form->Roster[0].Level, levelBefore + 1);
  ASSERT_TRUE(WaitState(5, 20));

  // Next turn the last enemy falls: victory, experience back to the roster,
  // and the next story scene ends on its save screen.
  EndTurn();
  ASSERT_TRUE(WaitState(5, 400));
  ASSERT_GE(form->PlayerAlive, 1);
  ASSERT_EQ(form->Units[leon].Alive, 1);
  PDATA& e = form->Units[second];
  e.Hp = 1;
  // Stand next to it wherever it went.
  int tx = -1, ty = -1;
  for (int d = 0; d < 4 && tx < 0; ++d) {
    const int nx = e.X + (d == 0 ? -1 : d == 1 ? 1 : 0), ny = e.Y + (d == 2 ? -1 : d == 3 ? 1 : 0);
    if (OnMap(nx, ny) && (form->KindGrid[Cell(nx, ny)] == 255 || (nx == l.X && ny == l.Y))) {
      tx = nx;
      ty = ny;
    }
  }
  ASSERT_GE(tx, 0);
  l.Move = 40;  // wherever that is
  Attack(l.X, l.Y, tx, ty, 0, e.X, e.Y);
  ASSERT_TRUE(FramesUntil([&] { return form->GameState == 51 || form->GameState == 2; }, 200));
  EXPECT_EQ(form->GameState, 51);
  EXPECT_EQ(form->ScenarioNo, 1);
  EXPECT_EQ(form->Roster[0].Exp, l.Exp);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

TEST_F(BattlePlayTest, LostBattleReturnsToTheTitle) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(5, 5, 0);
  s.Put(6, 5, 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  BeginPlayerPhase();
  form->Units[Slot(5, 5)].Hp = 1;
  EndTurn();
  ASSERT_TRUE(WaitState(15, 100));
  ASSERT_TRUE(FramesUntil([&] { return form->GameState == 2; }, 100));
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
  RunFrames(5);
  EXPECT_EQ(form->GameState, 2);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

TEST_F(BattlePlayTest, BattleMenuOpensSettingsOrReturnsToTheTitle) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(5, 5, 0);
  s.Put(12, 5, 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  BeginPlayerPhase();

  ASSERT_TRUE(RightClick(40));
  form->ScratchFlag = 7;
  ASSERT_TRUE(ClickTile(9, 5, 41));
  EXPECT_EQ(form->ScratchFlag, 0);
  form->GameState = 5;  // (the settings screen's own way back is tested with it)

  ASSERT_TRUE(RightClick(40));
  ASSERT_TRUE(ClickTile(9, 6, 42));
  ASSERT_TRUE(ClickTile(9, 5, 2, 100));
  RunFrames(3);
  EXPECT_EQ(form->GameState, 2);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

}  // namespace
