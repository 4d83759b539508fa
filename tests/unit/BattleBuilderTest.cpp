// The shared battle builder (support/BattleBuilder.h) keeps a battle
// consistent, and builds the same battle on the main window as on any plain
// state with the battle's fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleInvariants.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "support/BattleBuilder.h"

namespace {

// Only the battle's fields, under the main window's names.
struct PlainBattle {
  Grid TerrainGrid = {}, KindGrid = {}, UnitGrid = {}, ReachGrid = {}, AiGrid = {};
  PDATA Roster[8];
  PDATA Units[30];
  ADATA Skills[50];
  int32_t UnitCount = 0, PlayerAlive = 0, EnemyAlive = 0;
};

// A small battle: a walled map, two party members from the roster, three
// enemies (one of them defeated), a skill.
template <class State>
void Build(State& s) {
  for (int k = 0; k < 8; ++k) {
    s.Roster[k].Name = "member" + std::to_string(k);
    s.Roster[k].HpMax = 30 + k;
  }
  battletest::BattleBuilder<State> b(s);
  b.Open().ClearUnits().Terrain({"..#.................", "..#....^^...........", "..#....%%..........."});
  b.Party(0, 3, 0, 0);
  b.Party(1, 5, 1, 2);
  PDATA enemy;
  enemy.Hp = enemy.HpMax = 20;
  b.Put(4, 8, enemy, 10, 5);
  b.Add(9, enemy, 11, 5);
  b.Add(8, enemy, 12, 5);
  b.Remove(5);
  b.SetSkill(12, 1, 3).Power = 1.5;
  b.Give(4, 0, 12);
}

TEST(BattleBuilder, BuildsAConsistentBattleOnTheWindowAndOnAPlainState) {
  plat::HeadlessHost host;
  TForm1 form(host);
  PlainBattle plain;
  Build(form);
  Build(plain);

  EXPECT_EQ(CheckBattleInvariants(form), "");
  EXPECT_EQ(CheckBattleInvariants(plain), "");

  EXPECT_EQ(form.UnitCount, 7);
  EXPECT_EQ(form.PlayerAlive, 2);
  EXPECT_EQ(form.EnemyAlive, 2);
  EXPECT_EQ(form.Units[1].Name, "member5");
  EXPECT_EQ(form.Units[1].Kind, 5);
  EXPECT_EQ(form.Units[6].Kind, 8);
  EXPECT_EQ(form.UnitGrid[Cell(12, 5)], 6);
  EXPECT_EQ(form.KindGrid[Cell(11, 5)], Nothing);  // slot 5 fell there
  EXPECT_EQ(form.TerrainGrid[Cell(2, 1)], 255);
  EXPECT_EQ(form.TerrainGrid[Cell(7, 1)], 2);
  EXPECT_EQ(form.TerrainGrid[Cell(8, 2)], 9);
  EXPECT_EQ(form.TerrainGrid[Cell(19, 10)], 1);  // beyond the rows drawn
  EXPECT_EQ(form.Skills[form.Units[4].Skill[0]].Range, 3);

  EXPECT_EQ(plain.UnitCount, form.UnitCount);
  EXPECT_EQ(plain.PlayerAlive, form.PlayerAlive);
  EXPECT_EQ(plain.EnemyAlive, form.EnemyAlive);
  for (int c = 0; c < GridCells; ++c) {
    EXPECT_EQ(plain.TerrainGrid[c], form.TerrainGrid[c]) << "cell " << c;
    EXPECT_EQ(plain.KindGrid[c], form.KindGrid[c]) << "cell " << c;
    EXPECT_EQ(plain.UnitGrid[c], form.UnitGrid[c]) << "cell " << c;
  }
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(plain.Units[i].Name, form.Units[i].Name) << "slot " << i;
    EXPECT_EQ(plain.Units[i].X, form.Units[i].X) << "slot " << i;
    EXPECT_EQ(plain.Units[i].Alive, form.Units[i].Alive) << "slot " << i;
  }
}

}  // namespace
