// A whole battle left to the enemies: the party only ends its turns, the
// enemies walk round a wall, close in and attack turn after turn until the
// last party unit falls and the game returns to the title. The battle's
// invariants are checked after every frame.
#include <algorithm>
#include <cstdlib>

#include "BattleStage.h"

namespace {

class AiBattleTest : public BattleFixture {
 protected:
  // Ends the party's turn from the battle menu (right button, then entry 1).
  void EndTurn() {
    host.RightDown();
    host.RightUp();
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 40; }, 20));
    host.MoveMouse(TileX(9), TileY(4));
    RunFrames(1);
    host.Click(TileX(9), TileY(4));
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 31; }, 20));
  }

  int NearestPartyDistance(int slot) {
    const PDATA& e = form->Units[slot];
    int best = 1000;
    for (int i = 0; i < form->UnitCount; ++i) {
      const PDATA& p = form->Units[i];
      if (p.Alive == 1 && p.Kind < 8) best = std::min(best, std::abs(p.X - e.X) + std::abs(p.Y - e.Y));
    }
    return best;
  }
};

TEST_F(AiBattleTest, EnemiesAdvanceAttackAndWinWhenThePartyIsLeftAlone) {
  WriteBattleAssets();
  StageFiles s;
  // レオン (0) and ガルド (2) on the left behind a short wall; bandits (8)
  // and mercenaries (9) on the right.
  s.Put(1, 4, 0);
  s.Put(1, 6, 2);
  for (int y = 4; y <= 6; ++y) s.Wall(6, y);
  s.Put(13, 3, 9);
  s.Put(14, 5, 8);
  s.Put(13, 7, 9);
  s.Put(16, 4, 8);
  s.Put(16, 6, 9);
  WriteStage(1, s);
  ASSERT_TRUE(StartBattle(1));
  ASSERT_EQ(form->PlayerAlive, 2);
  ASSERT_EQ(form->EnemyAlive, 5);

  int startDistance[30] = {};
  for (int i = 0; i < form->UnitCount; ++i)
    if (form->Units[i].Kind >= 8) startDistance[i] = NearestPartyDistance(i);

  int turns = 0, attacks = 0, partyHpBefore = 0;
  for (int i = 0; i < form->UnitCount; ++i)
    if (form->Units[i].Kind < 8) partyHpBefore += form->Units[i].Hp;
  bool closedIn = false;
  while (form->GameState != 99 && form->GameState != 2 && turns < 40) {
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 5; }, 200)) << "state " << form->GameState;
    EndTurn();
    ++turns;
    // The enemy phase, up to the next party banner or the end of the battle.
    bool inResult = false;
    ASSERT_TRUE(FramesUntil(
        [&] {
          const int st = form->GameState;
          if (st == 14 && !inResult) {
            ++attacks;
            // The enemy that attacks stands where its skill reaches its target.
            const PDATA& e = form->Units[form->ActingEnemy];
            const PDATA& t = form->Units[form->CurrentUnit];
            EXPECT_LT(t.Kind, 8);
            EXPECT_EQ(std::abs(e.X - t.X) + std::abs(e.Y - t.Y), 1);
            EXPECT_EQ(form->MoveFromX, t.X);
            EXPECT_EQ(form->MoveFromY, t.Y);
          }
          inResult = st == 14;
          return st == 30 || st == 99 || st == 2;
        },
        3000))
        << "state " << form->GameState;
    for (int i = 0; i < form->UnitCount && !closedIn; ++i)
      if (form->Units[i].Alive == 1 && form->Units[i].Kind >= 8 && NearestPartyDistance(i) < startDistance[i])
        closedIn = true;
  }
  EXPECT_TRUE(closedIn) << "no enemy came closer";
  EXPECT_GE(attacks, 2);
  EXPECT_GE(turns, 2);
  ASSERT_TRUE(RunUntilState(2, 60000)) << "the defeat should return to the title, state " << form->GameState;
  EXPECT_EQ(form->PlayerAlive, 0);
  EXPECT_GT(form->EnemyAlive, 0);
  EXPECT_GT(partyHpBefore, 0);
}

}  // namespace
