// Battle rules: damage, the units an action hits, experience and level-ups
// with their write-back to the roster, the battle scene's layout and
// timing, and the closing pictures of victory and defeat.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "support/BattleBuilder.h"

namespace {

// A plain battle on an open map, built by hand; nothing is started.
class Rules : public ::testing::Test {
 protected:
  // Declaration order matters: form is built on host and board on form, so members must be
  // constructed in this sequence and are destroyed in reverse.
  plat::HeadlessHost host;
  TForm1 form{host};
  battletest::BattleBuilder<TForm1> board{form};

  void SetUp() override {
    board.Open();
    form.AnimationOn = 0;
  }

  // Places a unit in the next slot and returns the slot.
  int Add(int kind, int x, int y, int hp = 100, int attack = 50, int defence = 0) {
    // The slot is read before board.Add, since the new unit takes the slot equal to the count so
    // far. Tests use the returned number both as an index into Units and as the value expected in
    // HitUnit.
    const int s = form.UnitCount;
    PDATA u;
    u.Name = "unit" + std::to_string(s);
    u.Hp = u.HpMax = hp;
    u.Attack = attack, u.Defence = defence;
    // Exp has two meanings here. For kinds from 8 up it is what the unit is worth to whoever hits
    // it, for party kinds it is the progress towards the next level, so party units start at 0.
    u.Level = 1, u.Exp = kind >= 8 ? 20 : 0;
    // One skill slot is open, and the others need level 99, so a level-up during a rules test does
    // not open a slot by accident.
    u.SkillCount = 1;
    u.SkillLevel[1] = u.SkillLevel[2] = u.SkillLevel[3] = 99;
    board.Add(kind, u, x, y);
    return s;
  }

  // The skill slot comes first and the unit second, the opposite of board.Give. Both are ints, so
  // swapping them still compiles. The definition belongs to the id, so calling this again with the
  // same id changes that skill for whichever units hold it.
  void GiveSkill(int slot, int unitSlot, int id, int shape, int range, double power = 1.0, int cost = 3) {
    ADATA& k = board.SetSkill(id, shape, range);
    k.Name = "skill" + std::to_string(id);
    k.Power = power, k.Cost = cost, k.Frames = 2;
    board.Give(unitSlot, slot, id);
  }

  // The player's confirmed target, as the command input leaves it.
  void Act(int unit, int slot, int x, int y) {
    form.CurrentUnit = unit;
    form.ChosenSlot = slot;
    form.SkillReach(unit, slot);
    form.CursorTileX = x, form.CursorTileY = y;
    // State 9 with frame 1 and timer 7 are markers. An action that hits moves to state 10 and
    // zeroes both counters, while one that finds nobody must leave all three as they are, so the
    // starting values have to differ from the results.
    form.GameState = 9;
    form.PresentFrame = 1;
    form.PhaseTimer = 7;
    form.ResolvePlayerAction();
  }

  // Copies just the first HitCount entries, so leftovers of an earlier action in the fixed array
  // do not enter the comparison. The order of the hits is compared too.
  std::vector<int> Hits() const { return std::vector<int>(form.HitUnit, form.HitUnit + form.HitCount); }
};

// ---- damage -----------------------------------------------------------------

TEST_F(Rules, DamageIsTruncatedAndClamped) {
  // The rule is attack x power - defence, cut to a whole number and then limited to 1..999. The
  // fraction survives until after the subtraction, and the result is text without leading zeros.
  struct Case {
    int attack;
    double power;
    int defence;
    const char* text;
  } cases[] = {
      {30, 1.25, 10, "27"},   // 37.5 - 10 = 27.5
      {20, 1.0, 20, "1"},     // 0 becomes 1
      {10, 1.0, 50, "1"},     // negative becomes 1
      {255, 5.0, 0, "999"},   // 1275
      {1000, 1.0, 0, "999"},  // exactly 1000
      {1000, 1.0, 1, "999"},  // 999 itself
      {101, 1.0, 1, "100"},   // no padding
      {3, 0.7, 0, "2"},       // 2.1 towards zero
      {0, 0.0, 0, "1"},       // an empty skill still does 1
  };
  const int a = Add(0, 1, 1), t = Add(8, 2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.attack) + " x " + std::to_string(c.power) + " - " + std::to_string(c.defence));
    // The two units are placed once and their values overwritten for each row. Slot 2 is used
    // instead of 0 so that a ComputeDamage that ignored its third argument would be noticed.
    form.Units[a].Attack = c.attack;
    form.Units[t].Defence = c.defence;
    GiveSkill(2, a, 11, 0, 1, c.power);
    EXPECT_EQ(form.ComputeDamage(a, t, 2), c.text);
  }
}

// ---- the player's action ----------------------------------------------------

TEST_F(Rules, SingleTargetHitIsPaidRecordedAndRewarded) {
  const int u = Add(0, 4, 4, 100, 30);
  const int e = Add(9, 5, 4, 40, 0, 10);
  form.Units[u].Sp = 10;
  form.Units[u].Level = 4, form.Units[u].Exp = 10;
  form.Units[e].Exp = 40, form.Units[e].Level = 5;
  GiveSkill(0, u, 12, 0, 1, 1.25, 4);

  Act(u, 0, 5, 4);
  EXPECT_EQ(form.GameState, 10);
  EXPECT_EQ(form.PresentFrame, 0);
  EXPECT_EQ(form.PhaseTimer, 0);
  ASSERT_EQ(Hits(), std::vector<int>{e});
  // 30 x 1.25 - 10 = 27.5 gives 27, leaving 40 - 27 = 13 points. The cost of 4 is taken from the
  // user's 10 Sp.
  EXPECT_EQ(form.HitText[0], "27");
  EXPECT_EQ(form.Units[e].Hp, 13);
  EXPECT_EQ(form.Units[u].Sp, 6);
  EXPECT_EQ(form.DefeatedCount, 0);
  // Hit, not defeated: 40 x 5 x 1.25 / 4 x 0.4 + 10 = 35.
  EXPECT_EQ(form.Units[u].Exp, 35);
  // Digits are placed from the target's tile, 32 pixels a side: x = 163, 172 and 181, y = 143. All
  // three positions are set although "27" has two digits. The first index is the digit, the second
  // the hit.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(form.HitDigitX[k][0], 5 * 32 + 3 + 9 * k);
    EXPECT_EQ(form.HitDigitY[k][0], 4 * 32 + 15);
  }
}

TEST_F(Rules, ExactlyLethalDamageDefeats) {
  const int u = Add(0, 4, 4, 100, 5);
  const int e = Add(8, 4, 5, 5);
  // The gain is 40 x 5 x 1.25 / 4 = 62.5 on top of 10. That stays below 100, so no level-up may be
  // flagged.
  form.Units[u].Level = 4, form.Units[u].Exp = 10;
  form.Units[e].Exp = 40, form.Units[e].Level = 5;
  GiveSkill(0, u, 12, 0, 1, 1.25);
  form.Units[u].Attack = 4;  // 4 x 1.25 = 5: Hp 5 - 5 = 0
  Act(u, 0, 4, 5);
  EXPECT_EQ(form.Units[e].Hp, 0);
  ASSERT_EQ(form.DefeatedCount, 1);
  EXPECT_EQ(form.DefeatedUnit[0], e);
  EXPECT_EQ(form.Units[u].Exp, 72);  // 72.5 for a defeat
  EXPECT_EQ(form.LevelUpFlag, 0);
  // The unit stays on the map until the defeat display removes it.
  EXPECT_EQ(form.Units[e].Alive, 1);
  EXPECT_EQ(form.UnitGrid[Cell(4, 5)], e);
}

TEST_F(Rules, LineHitsEveryUnitOnItButRewardsOnlyEnemies) {
  const int u = Add(0, 2, 3, 100, 30);
  const int ally = Add(1, 4, 3);
  const int e1 = Add(8, 5, 3);
  const int behind = Add(9, 7, 3);  // beyond the range
  form.TerrainGrid[Cell(6, 3)] = 255;
  // Range 4 from x = 2 covers x = 3 to 6, so the unit at x = 7 is out of reach. Hits are listed
  // from the user outwards.
  GiveSkill(0, u, 13, 1, 4);
  Act(u, 0, 3, 3);
  EXPECT_EQ(Hits(), (std::vector<int>{ally, e1}));
  EXPECT_LT(form.Units[ally].Hp, 100);
  EXPECT_EQ(form.Units[behind].Hp, 100);
  EXPECT_EQ(form.Units[u].Exp, 8);  // only e1: 20 x 1 x 1 / 1 x 0.4
}

TEST_F(Rules, LineDirectionFollowsTheClickedTile) {
  const int u = Add(0, 5, 5);
  const int up = Add(8, 5, 2), left = Add(8, 3, 5), down = Add(8, 5, 8), right = Add(8, 8, 5);
  GiveSkill(0, u, 13, 1, 5);
  // The clicked tiles are the user's empty neighbours, with the targets two or three tiles away.
  // The click therefore gives a direction, not a target. Each action must also restart the hit
  // list, or the earlier units would still be in it.
  const struct { int x, y, unit; } clicks[] = {{5, 4, up}, {4, 5, left}, {5, 6, down}, {6, 5, right}};
  for (const auto& c : clicks) {
    Act(u, 0, c.x, c.y);
    EXPECT_EQ(Hits(), std::vector<int>{c.unit}) << c.x << "," << c.y;
  }
}

TEST_F(Rules, EmptyLineChangesNothing) {
  const int u = Add(0, 2, 3);
  const int e = Add(8, 2, 8);
  form.Units[u].Sp = 9;
  GiveSkill(0, u, 13, 1, 4);
  Act(u, 0, 3, 3);  // along row 3, where nobody stands
  // With no unit hit the action is refused as a whole: the state stays on target choice, no Sp is
  // paid and the markers set by Act survive.
  EXPECT_EQ(form.GameState, 9);
  EXPECT_EQ(form.HitCount, 0);
  EXPECT_EQ(form.Units[u].Sp, 9);
  EXPECT_EQ(form.Units[e].Hp, 100);
  EXPECT_EQ(form.PresentFrame, 1);
  EXPECT_EQ(form.PhaseTimer, 7);
}

TEST_F(Rules, SquareAtTheMapEdgeHitsOnlyUnitsInsideAndNeverTheUser) {
  const int u = Add(0, 0, 10);
  const int a = Add(1, 1, 10);
  const int e1 = Add(8, 0, 9);
  const int e2 = Add(8, 1, 9);
  Add(8, 2, 10);  // outside the square
  // The user stands in the bottom left corner, so part of the square lies off the map and has to
  // be skipped. The ally has a lower slot than both enemies yet is expected last, which shows that
  // the order comes from the tiles, not from the slots.
  GiveSkill(0, u, 14, 4, 0);
  Act(u, 0, 0, 10);
  // dx outer, dy inner: (0,9), (1,9), (1,10).
  EXPECT_EQ(Hits(), (std::vector<int>{e1, e2, a}));
}

TEST_F(Rules, AreaHitsAlliesAndEnemiesButNotTheUserOrTheFallen) {
  const int u = Add(0, 10, 5);
  const int a = Add(2, 10, 4);
  const int e = Add(8, 12, 5);
  const int fallen = Add(8, 9, 5);
  const int far = Add(8, 15, 5);
  // Clearing Alive is all that happens here; the unit is not taken off the grid. The area must
  // therefore check the flag and not rely on an empty tile.
  form.Units[fallen].Alive = 0;
  GiveSkill(0, u, 15, 6, 2);
  Act(u, 0, 10, 5);
  EXPECT_EQ(Hits(), (std::vector<int>{a, e}));
  EXPECT_EQ(form.Units[far].Hp, 100);
}

TEST_F(Rules, AreaHitsAtMostSixteenUnits) {
  const int u = Add(0, 10, 5);
  std::vector<int> enemies;
  // Twenty enemies fill columns 5 to 8 from top to bottom, all within range 10. Their slots thus
  // follow the same column order in which the area finds them.
  for (int x = 5; x <= 15 && enemies.size() < 20; ++x)
    for (int y = 3; y <= 7 && enemies.size() < 20; ++y)
      if (x != 10 || y != 5) enemies.push_back(Add(8, x, y, 100, 0));
  GiveSkill(0, u, 15, 6, 10);
  Act(u, 0, 10, 5);
  ASSERT_EQ(form.HitCount, 16);
  // The limit cuts by order, not by distance: the four left out are at x = 8, y = 4 to 7, closer
  // to the user than the column at x = 5.
  EXPECT_EQ(Hits(), std::vector<int>(enemies.begin(), enemies.begin() + 16));
  EXPECT_EQ(form.Units[enemies[16]].Hp, 100);
  EXPECT_EQ(form.Units[enemies[19]].Hp, 100);
}

// ---- the enemy's action -----------------------------------------------------

TEST_F(Rules, EnemyActionsHitPartyUnitsOnly) {
  const int e = Add(8, 5, 5, 100, 40);
  const int p1 = Add(0, 5, 3);
  const int other = Add(9, 5, 2);
  const int p2 = Add(1, 5, 1);
  const int beyond = Add(2, 5, 0);  // one tile past the line's length
  form.Units[e].Sp = 2;
  form.Units[p1].Exp = 50;

  // The line runs up from y = 5 over y = 4 to 1. It passes through the other enemy without hitting
  // it and goes on to the second party unit.
  GiveSkill(0, e, 20, 1, 4, 1.0, 5);
  form.ResolveEnemyAction(e, 5, 3);
  EXPECT_EQ(Hits(), (std::vector<int>{p1, p2}));
  EXPECT_EQ(form.Units[other].Hp, 100);
  EXPECT_EQ(form.Units[beyond].Hp, 100);
  EXPECT_EQ(form.Units[p1].Hp, 60);
  EXPECT_EQ(form.Units[e].Sp, -3);  // not checked for enemies
  EXPECT_EQ(form.Units[p1].Exp, 50);

  GiveSkill(0, e, 21, 0, 1);
  // The target is four tiles away although the skill's range is 1. ResolveEnemyAction takes the
  // tile it is given, so the caller must have checked the reach.
  form.ResolveEnemyAction(e, 5, 1);
  EXPECT_EQ(Hits(), std::vector<int>{p2});

  GiveSkill(0, e, 22, 2, 2);
  // Shape 2 hits by the tiles marked 2 in ReachGrid, so the marks must be in place before the
  // call. Here they are written by hand.
  form.ReachGrid[Cell(5, 3)] = 2;
  form.ReachGrid[Cell(5, 2)] = 2;  // the other enemy's tile: not hit
  form.ResolveEnemyAction(e, 5, 3);
  EXPECT_EQ(Hits(), std::vector<int>{p1});
}

TEST_F(Rules, EnemyDefeatsAreListed) {
  const int e = Add(8, 5, 5, 100, 40);
  const int p = Add(0, 5, 4, 30);
  GiveSkill(0, e, 21, 0, 1);
  form.ResolveEnemyAction(e, 5, 4);
  ASSERT_EQ(form.DefeatedCount, 1);
  EXPECT_EQ(form.DefeatedUnit[0], p);
}

TEST_F(Rules, EnemyShapesBeyondTwoNeitherHitNorPay) {
  const int e = Add(8, 5, 5);
  Add(0, 5, 4);
  // The target is adjacent and within range 3, so the shape alone explains the miss. A payment
  // would show as 4 - 3 = 1.
  form.Units[e].Sp = 4;
  for (int shape = 3; shape <= 7; ++shape) {
    GiveSkill(0, e, 23, shape, 3);
    form.ResolveEnemyAction(e, 5, 4);
    EXPECT_EQ(form.HitCount, 0) << shape;
    EXPECT_EQ(form.Units[e].Sp, 4) << shape;
  }
}

// ---- experience and levels ----------------------------------------------------

class Experience : public Rules {
 protected:
  int u = 0, e = 0;
  void SetUp() override {
    // The base set-up must run first, because it opens the board the units are added to.
    Rules::SetUp();
    // Kind 3 in unit slot 0 keeps the two numbers apart: the write-back goes to the roster row of
    // the kind, not of the slot.
    u = Add(3, 1, 1);
    e = Add(8, 2, 1);
    PDATA& p = form.Units[u];
    p.HpMax = 100, p.HpGrowth = 6, p.SpMax = 30, p.SpGrowth = 4;
    p.Attack = 50, p.AttackGrowth = 30, p.Defence = 40, p.DefenceGrowth = 30;
    p.SkillCount = 2;
    p.SkillLevel[0] = 1, p.SkillLevel[1] = 1, p.SkillLevel[2] = 8, p.SkillLevel[3] = 15;
    form.Roster[3] = p;
    // A fixed seed makes the drawn growth the same on every run.
    form.Random.Seed(12345);
    GiveSkill(0, u, 30, 0, 1, 1.0);
    // GainExp takes the skill's power from the chosen slot, so this must point at the skill just
    // given.
    form.ChosenSlot = 0;
  }
  // Sets the enemy's worth so that a defeat at power 1 gives `gain`.
  void Gain(int level, int exp, int worth, int enemyLevel, TForm1::Outcome o) {
    // The gain is worth x enemy level / own level x power, and x 0.4 for a mere hit. LevelUpFlag
    // is cleared to show this call's result alone; NewSkillFlag is not, so tests that read it
    // twice must reset it.
    form.Units[u].Level = level;
    form.Units[u].Exp = exp;
    form.Units[e].Exp = worth;
    form.Units[e].Level = enemyLevel;
    form.LevelUpFlag = 0;
    form.GainExp(u, e, o);
  }
};

TEST_F(Experience, WorkedExamples) {
  using O = TForm1::Outcome;
  // First row: 50 x 25 / 5 = 250 gives level 6 with 150 over, and 150 / 6 = 25. The large hit: 100
  // x 50 / 5 x 0.4 = 400 leaves 300, 300 / 6 = 50, and 0.4 applies again for 20. The small hit: 90
  // + 1.2 = 91. At level 51 the experience is also set to 0, not left at 42.
  const struct {
    const char* name;
    int level, exp, worth, enemyLevel;
    O outcome;
    int endLevel, endExp, levelUp;
  } cases[] = {
      {"250 by a defeat at level 5", 5, 0, 50, 25, O::Defeated, 6, 25, 1},
      {"level 49 reaching 100", 49, 0, 49, 100, O::Defeated, 50, 0, 1},
      {"level 50 still gains", 50, 10, 20, 10, O::Defeated, 50, 14, 0},
      {"level 50 to 51 keeps the rest", 50, 0, 65, 100, O::Defeated, 51, 30, 1},
      {"level 50 to 51, surplus of a defeat dropped", 50, 0, 150, 100, O::Defeated, 51, 0, 1},
      {"level 51 gains nothing", 51, 42, 100, 100, O::Defeated, 51, 0, 0},
      {"a hit scales its surplus by 0.4", 5, 0, 100, 50, O::Hit, 6, 20, 1},
      {"a small hit adds its fraction", 3, 90, 9, 1, O::Hit, 3, 91, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gain(c.level, c.exp, c.worth, c.enemyLevel, c.outcome);
    EXPECT_EQ(form.Units[u].Level, c.endLevel);
    EXPECT_EQ(form.Units[u].Exp, c.endExp);
    EXPECT_EQ(form.LevelUpFlag, c.levelUp);
  }
}

TEST_F(Experience, PowerScalesTheGain) {
  GiveSkill(0, u, 31, 0, 1, 1.25);
  Gain(4, 10, 40, 5, TForm1::Outcome::Defeated);
  EXPECT_EQ(form.Units[u].Exp, 72);
  Gain(4, 10, 40, 5, TForm1::Outcome::Hit);
  EXPECT_EQ(form.Units[u].Exp, 35);
}

TEST_F(Experience, LevelUpDrawsInOrderAndWritesBack) {
  PDATA& p = form.Units[u];
  p.Level = 4, p.Exp = 130;
  p.HpMax = 10, p.HpGrowth = 7;          // stays small: gets the bonus draw
  p.SpMax = 40, p.SpGrowth = 5;          // large: no bonus draw
  p.Attack = 60, p.AttackGrowth = 12;    // growth <= 20: creeps
  p.Defence = 70, p.DefenceGrowth = 21;  // growth > 20: stays
  p.Hp = 5, p.Sp = 1;
  // A copy of the generator predicts the draws, so it must be taken before LevelUp. The statements
  // below stand in the order in which LevelUp draws; moving one changes the expected numbers. A
  // growth g adds g div 2 plus a draw below g div 2: 7 adds 3 to 5.
  RandomGen expected = form.Random;
  const int hp = 10 + expected.R(3) + 3;
  const int hpBonus = expected.R(2);
  const int sp = 40 + expected.R(2) + 2;
  const int attack = 60 + expected.R(6) + 6;
  const int attackGrowth = 12 + expected.R(2);
  const int defence = 70 + expected.R(10) + 10;

  form.LevelUp(u);
  EXPECT_EQ(p.Level, 5);
  EXPECT_EQ(p.HpMax, hp + hpBonus);
  EXPECT_EQ(p.SpMax, sp);
  EXPECT_EQ(p.Attack, attack);
  EXPECT_EQ(p.AttackGrowth, attackGrowth);
  EXPECT_EQ(p.Defence, defence);
  EXPECT_EQ(p.DefenceGrowth, 21);
  EXPECT_EQ(p.Exp, 30);
  EXPECT_EQ(p.Hp, 5);
  EXPECT_EQ(p.Sp, 1);
  // Equal end states prove that no draw was added or left out, even one whose result is not used.
  EXPECT_EQ(form.Random.State, expected.State);

  const PDATA& r = form.Roster[3];
  EXPECT_EQ(r.Level, 5);
  EXPECT_EQ(r.HpMax, p.HpMax);
  EXPECT_EQ(r.SpMax, p.SpMax);
  EXPECT_EQ(r.Attack, p.Attack);
  EXPECT_EQ(r.Defence, p.Defence);
  EXPECT_EQ(r.HpGrowth, 7);
  EXPECT_EQ(r.SpGrowth, 5);
  EXPECT_EQ(r.AttackGrowth, p.AttackGrowth);
  EXPECT_EQ(r.DefenceGrowth, 21);
  EXPECT_EQ(r.Exp, 30);
  EXPECT_EQ(r.SkillCount, 2);
}

TEST_F(Experience, GrowthRanges) {
  const struct {
    int growth;
    std::set<int> adds;
  } cases[] = {{6, {3, 4, 5}}, {5, {2, 3}}, {3, {1}}, {2, {1}}, {1, {0}}, {0, {0}}};
  PDATA& p = form.Units[u];
  for (const auto& c : cases) {
    SCOPED_TRACE("growth " + std::to_string(c.growth));
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
      p.Level = 10, p.Exp = 100;
      // SpMax restarts at 50 in each round, above the limit for the bonus draw, so the difference
      // is the growth alone. Comparing whole sets catches both a missing value and one outside the
      // range.
      p.SpMax = 50, p.SpGrowth = c.growth;
      form.LevelUp(u);
      seen.insert(p.SpMax - 50);
    }
    EXPECT_EQ(seen, c.adds);
  }
}

TEST_F(Experience, GrowthBelowTwoAddsNothingAndDrawsNothing) {
  PDATA& p = form.Units[u];
  p.Level = 10, p.Exp = 100;
  p.HpMax = 100, p.HpGrowth = 1;      // no range, no bonus (above 20)
  p.SpMax = 50, p.SpGrowth = 0;       // no range, no bonus
  p.Attack = 60, p.AttackGrowth = 1;  // no range; the growth still creeps
  p.Defence = 60, p.DefenceGrowth = -4;
  RandomGen expected = form.Random;
  // Half of 1, 0 or -4 leaves no range to draw from, so the two creeping growths are the only
  // draws. Attack's comes first.
  const int attackCreep = expected.R(2);
  const int defenceCreep = expected.R(2);
  form.LevelUp(u);
  EXPECT_EQ(p.HpMax, 100);
  EXPECT_EQ(p.SpMax, 50);
  EXPECT_EQ(p.Attack, 60);
  EXPECT_EQ(p.Defence, 60);
  EXPECT_EQ(p.AttackGrowth, 1 + attackCreep);
  EXPECT_EQ(p.DefenceGrowth, -4 + defenceCreep);
  EXPECT_EQ(form.Random.State, expected.State);
}

TEST_F(Experience, SmallMaximaAndGrowthsDrawTheirBonusUpToTwenty) {
  // Hp and Sp growth 2 add exactly 1 (one draw each); attack and defence
  // growth 30 add 15..29 (one draw each). A bonus is one more draw, taken
  // when the value after the growth is 20 or less.
  struct Case {
    const char* what;
    int hpMax, spMax, attackGrowth, defenceGrowth;
    int draws;
  } cases[] = {
      {"none small", 100, 50, 30, 30, 4},        {"HpMax grows to 20", 19, 50, 30, 30, 5},
      {"HpMax grows to 21", 20, 50, 30, 30, 4},  {"SpMax grows to 20", 100, 19, 30, 30, 5},
      {"SpMax grows to 21", 100, 20, 30, 30, 4}, {"attack growth 20", 100, 50, 20, 30, 5},
      {"attack growth 21", 100, 50, 21, 30, 4},  {"defence growth 20", 100, 50, 30, 20, 5},
      {"defence growth 21", 100, 50, 30, 21, 4},
  };
  PDATA& p = form.Units[u];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    p.Level = 10, p.Exp = 100;
    p.HpMax = c.hpMax, p.HpGrowth = 2;
    p.SpMax = c.spMax, p.SpGrowth = 2;
    p.Attack = 50, p.AttackGrowth = c.attackGrowth;
    p.Defence = 50, p.DefenceGrowth = c.defenceGrowth;
    RandomGen before = form.Random;
    form.LevelUp(u);
    int draws = 0;
    // Counts draws by stepping the old generator until it catches up with the form's. The limit of
    // 20 ends the loop if the states do not meet, and the count then fails the check.
    while (before.State != form.Random.State && draws < 20) {
      before.Draw();
      ++draws;
    }
    EXPECT_EQ(draws, c.draws);
    EXPECT_GE(p.HpMax, c.hpMax + 1);
    // Growth 2 adds 1; the bonus adds 0 or 1 more if the sum is at most 20. So 19 ends at 20 or
    // 21, and 20 ends at 21.
    EXPECT_LE(p.HpMax, c.hpMax + (c.hpMax + 1 <= 20 ? 2 : 1));
  }
}

TEST_F(Experience, ReachingLevelFiftyDropsTheSurplus) {
  PDATA& p = form.Units[u];
  // The surplus is lost on reaching level 50 alone; 48 to 49 and 50 to 51 keep their 30. The
  // roster must receive the value after this rule was applied.
  const struct {
    int level, exp, endLevel, endExp;
  } cases[] = {{48, 130, 49, 30}, {49, 130, 50, 0}, {49, 100, 50, 0}, {50, 130, 51, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + " exp " + std::to_string(c.exp));
    p.Level = c.level, p.Exp = c.exp;
    form.LevelUp(u);
    EXPECT_EQ(p.Level, c.endLevel);
    EXPECT_EQ(p.Exp, c.endExp);
    EXPECT_EQ(form.Roster[3].Exp, c.endExp);
  }
}

TEST_F(Experience, Caps) {
  PDATA& p = form.Units[u];
  p.Level = 10, p.Exp = 100;
  // Even the smallest growth reaches the limits: 250 + 5, 98 + 5 and 254 + 20. The results
  // therefore do not depend on the draws.
  p.HpMax = 250, p.HpGrowth = 10;
  p.SpMax = 98, p.SpGrowth = 10;
  p.Attack = 254, p.AttackGrowth = 40;
  p.Defence = 255, p.DefenceGrowth = 40;
  form.LevelUp(u);
  EXPECT_EQ(p.HpMax, 255);
  EXPECT_EQ(p.SpMax, 99);
  EXPECT_EQ(p.Attack, 255);
  EXPECT_EQ(p.Defence, 255);
}

TEST_F(Experience, SkillSlotsOpenOnTheirLevelOnly) {
  PDATA& p = form.Units[u];
  // 7 -> 8 opens slot 2.
  Gain(7, 0, 100, 7, TForm1::Outcome::Defeated);
  EXPECT_EQ(p.Level, 8);
  EXPECT_EQ(p.SkillCount, 3);
  EXPECT_EQ(form.NewSkillFlag, 1);
  EXPECT_EQ(form.Roster[3].SkillCount, 3);

  // Jumping 7 -> 9 in one action still passes level 8: 100 x 63 / 7 = 900,
  // level 8 with 800, 800 div 8 = 100, level 9 with 0.
  p.SkillCount = 2;
  form.NewSkillFlag = 0;
  Gain(7, 0, 100, 63, TForm1::Outcome::Defeated);
  EXPECT_EQ(p.Level, 9);
  EXPECT_EQ(p.Exp, 0);
  EXPECT_EQ(p.SkillCount, 3);
  EXPECT_EQ(form.NewSkillFlag, 1);

  // Two closed slots with the same level: only the first ever opens.
  p.SkillCount = 2;
  p.SkillLevel[2] = 8, p.SkillLevel[3] = 8;
  Gain(7, 0, 100, 7, TForm1::Outcome::Defeated);
  EXPECT_EQ(p.SkillCount, 3);
  // Slot 3 asks for level 8, which is already past. A slot opens when the new level equals its
  // own, so reaching 9 does not make up for it.
  Gain(8, 0, 100, 8, TForm1::Outcome::Defeated);
  EXPECT_EQ(p.Level, 9);
  EXPECT_EQ(p.SkillCount, 3);

  // Four slots never become five.
  p.SkillCount = 4;
  // Level 10 matches the last slot, but that slot is already open, so the match must not raise the
  // count.
  p.SkillLevel[3] = 10;
  Gain(9, 0, 100, 9, TForm1::Outcome::Defeated);
  EXPECT_EQ(p.SkillCount, 4);
}

TEST_F(Experience, SurplusIsScaledToTheNewLevel) {
  // Level 7, 40 x 100 / 7 x 1 = 571: level 8 with 471, then 471 div 8 = 58.
  Gain(7, 0, 40, 100, TForm1::Outcome::Defeated);
  EXPECT_EQ(form.Units[u].Level, 8);
  EXPECT_EQ(form.Units[u].Exp, 58);
  EXPECT_EQ(form.Units[u].SkillCount, 3);
}

}  // namespace
