// The battle's rules on a BattleState of their own: no window, no host, no
// content. This binary links the rules library and GoogleTest alone (the
// test rules.no_sdl checks that it stays so).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Rules.h"

namespace {

// A battle on a 5x5 corner of the map, walls everywhere else. The picture's
// rows are y = 0..4: '.' costs 1, a digit costs that much, '#' is a wall.
class Board : public ::testing::Test {
 protected:
  BattleState s;
  int count = 0;

  void Terrain(const std::vector<std::string>& rows) {
    for (int c = 0; c < GridCells; ++c) {
      s.TerrainGrid[c] = 255;
      s.KindGrid[c] = s.UnitGrid[c] = Nothing;
    }
    for (int y = 0; y < int(rows.size()); ++y)
      for (int x = 0; x < int(rows[size_t(y)].size()); ++x) {
        const char ch = rows[size_t(y)][size_t(x)];
        s.TerrainGrid[Cell(x, y)] = ch == '#' ? 255 : ch == '.' ? 1 : ch - '0';
      }
  }
  int Add(int kind, int x, int y) {
    const int slot = count++;
    PDATA& u = s.Units[slot];
    u.Kind = kind, u.X = x, u.Y = y, u.Alive = 1, u.Hp = u.HpMax = 40;
    s.KindGrid[Cell(x, y)] = kind;
    s.UnitGrid[Cell(x, y)] = slot;
    s.UnitCount = count;
    return slot;
  }
  void GiveSkill(int unit, int slot, int id, int shape, int range, double power = 1.0) {
    ADATA& k = s.Skills[id];
    k.Reach = shape, k.Range = range, k.Power = power;
    s.Units[unit].Skill[slot] = id;
  }
  // The reach grid over the corner, one character a cell.
  std::vector<std::string> Marks(int w = 5, int h = 5) const {
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '.'));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (s.ReachGrid[Cell(x, y)] != 0) rows[size_t(y)][size_t(x)] = char('0' + s.ReachGrid[Cell(x, y)]);
    return rows;
  }
};

// ---- reach ----------------------------------------------------------------

// The user at (2, 2), a wall at (3, 2), a dearer tile at (2, 1) and another
// unit at (1, 3).
class Reach : public Board {
 protected:
  int user = 0;
  void SetUp() override {
    Terrain({".....", "..2..", "...#.", ".....", "....."});
    user = Add(0, 2, 2);
    Add(1, 1, 3);
  }
};

TEST_F(Reach, MovementPaysTerrainAndStopsAtUnits) {
  s.Units[user].Move = 2;
  rules::MoveReach(s, user);
  EXPECT_EQ(Marks(), (std::vector<std::string>{".....", ".11..", "111..", "..11.", "..1.."}));
  s.Units[user].Move = 0;
  rules::MoveReach(s, user);
  EXPECT_EQ(Marks(), (std::vector<std::string>{".....", ".....", "..1..", ".....", "....."}));
}

TEST_F(Reach, SkillShapes) {
  const struct {
    const char* name;
    int shape, range;
    std::vector<std::string> marks;
  } cases[] = {
      {"diamond: walls stop it, units do not", 0, 2, {"..1..", ".111.", "111..", ".111.", "..1.."}},
      {"lines: a wall ends its line", 1, 2, {"..1..", "..1..", "11...", "..1..", "..1.."}},
      {"diagonals: a unit ends its diagonal", 3, 2, {"1...1", ".1.1.", ".....", ".1.1.", "....1"}},
      {"area: the ring covers, the user targets", 4, 1, {".....", ".222.", ".21..", ".222.", "....."}},
      {"no such shape: nothing", 9, 2, {".....", ".....", ".....", ".....", "....."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GiveSkill(user, 1, 20, c.shape, c.range);
    rules::SkillReach(s, user, 1);
    EXPECT_EQ(Marks(), c.marks);
  }
}

// ---- damage ---------------------------------------------------------------

using Damage = Board;

TEST_F(Damage, IsTruncatedAndClamped) {
  const struct {
    int attack;
    double power;
    int defence;
    int damage;
  } cases[] = {
      {30, 1.25, 10, 27},   // 37.5 - 10 = 27.5
      {20, 1.0, 20, 1},     // 0 becomes 1
      {10, 1.0, 50, 1},     // negative becomes 1
      {255, 5.0, 0, 999},   // 1275
      {1000, 1.0, 1, 999},  // 999 itself
      {101, 1.0, 1, 100},   //
      {3, 0.7, 0, 2},       // 2.1 towards zero
      {0, 0.0, 0, 1},       // an empty skill still does 1
  };
  Terrain({"....."});
  const int a = Add(0, 0, 0), t = Add(8, 1, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.attack) + " x " + std::to_string(c.power) + " - " + std::to_string(c.defence));
    s.Units[a].Attack = c.attack;
    s.Units[t].Defence = c.defence;
    GiveSkill(a, 2, 11, 0, 1, c.power);
    EXPECT_EQ(rules::Damage(s, a, t, 2), c.damage);
  }
  // A slot outside the list or an id outside the table is an empty skill.
  s.Units[a].Attack = 500;
  EXPECT_EQ(rules::Damage(s, a, t, 4), 1);
  s.Units[a].Skill[0] = 77;
  EXPECT_EQ(rules::Damage(s, a, t, 0), 1);
}

// ---- experience and levels --------------------------------------------------

class Experience : public Board {
 protected:
  int u = 0, e = 0;
  RandomGen random;
  void SetUp() override {
    Terrain({"....."});
    u = Add(3, 0, 0);
    e = Add(8, 1, 0);
    PDATA& p = s.Units[u];
    p.HpMax = 100, p.HpGrowth = 6, p.SpMax = 30, p.SpGrowth = 4;
    p.Attack = 50, p.AttackGrowth = 30, p.Defence = 40, p.DefenceGrowth = 30;
    p.SkillCount = 2;
    p.SkillLevel[0] = 1, p.SkillLevel[1] = 1, p.SkillLevel[2] = 8, p.SkillLevel[3] = 15;
    random.Seed(12345);
    GiveSkill(u, 0, 30, 0, 1, 1.0);
    s.ChosenSlot = 0;
  }
};

TEST_F(Experience, GainsAndLevels) {
  using O = rules::Outcome;
  const struct {
    const char* name;
    int level, exp, worth, enemyLevel;
    O outcome;
    int endLevel, endExp, levelUp;
  } cases[] = {
      {"250 by a defeat at level 5", 5, 0, 50, 25, O::Defeated, 6, 25, 1},
      {"level 49 reaching 100", 49, 0, 49, 100, O::Defeated, 50, 0, 1},
      {"level 50 to 51, surplus of a defeat dropped", 50, 0, 150, 100, O::Defeated, 51, 0, 1},
      {"level 51 gains nothing", 51, 42, 100, 100, O::Defeated, 51, 0, 0},
      {"a hit scales its surplus by 0.4", 5, 0, 100, 50, O::Hit, 6, 20, 1},
      {"a small hit adds its fraction", 3, 90, 9, 1, O::Hit, 3, 91, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s.Units[u].Level = c.level, s.Units[u].Exp = c.exp;
    s.Units[e].Exp = c.worth, s.Units[e].Level = c.enemyLevel;
    s.LevelUpFlag = 0;
    rules::GainExp(s, random, u, e, c.outcome);
    EXPECT_EQ(s.Units[u].Level, c.endLevel);
    EXPECT_EQ(s.Units[u].Exp, c.endExp);
    EXPECT_EQ(s.LevelUpFlag, c.levelUp);
  }
}

TEST_F(Experience, LevelUpDrawsInOrderAndWritesBack) {
  PDATA& p = s.Units[u];
  p.Level = 7, p.Exp = 130;
  p.HpMax = 10, p.HpGrowth = 7;          // stays small: gets the bonus draw
  p.SpMax = 40, p.SpGrowth = 5;          // large: no bonus draw
  p.Attack = 60, p.AttackGrowth = 12;    // growth <= 20: creeps
  p.Defence = 70, p.DefenceGrowth = 21;  // growth > 20: stays
  RandomGen expected = random;
  const int hp = 10 + expected.R(3) + 3;
  const int hpBonus = expected.R(2);
  const int sp = 40 + expected.R(2) + 2;
  const int attack = 60 + expected.R(6) + 6;
  const int attackGrowth = 12 + expected.R(2);
  const int defence = 70 + expected.R(10) + 10;

  rules::LevelUp(s, random, u);
  EXPECT_EQ(p.Level, 8);
  EXPECT_EQ(p.HpMax, hp + hpBonus);
  EXPECT_EQ(p.SpMax, sp);
  EXPECT_EQ(p.Attack, attack);
  EXPECT_EQ(p.AttackGrowth, attackGrowth);
  EXPECT_EQ(p.Defence, defence);
  EXPECT_EQ(p.Exp, 30);
  EXPECT_EQ(random.State, expected.State);
  // Level 8 opens the third skill.
  EXPECT_EQ(p.SkillCount, 3);
  EXPECT_EQ(s.NewSkillFlag, 1);
  const PDATA& r = s.Roster[3];
  EXPECT_EQ(r.Level, 8);
  EXPECT_EQ(r.HpMax, p.HpMax);
  EXPECT_EQ(r.Attack, p.Attack);
  EXPECT_EQ(r.AttackGrowth, p.AttackGrowth);
  EXPECT_EQ(r.Exp, 30);
  EXPECT_EQ(r.SkillCount, 3);
}

// ---- the enemy's decision -------------------------------------------------

// Open ground round an enemy at (10, 5) of Move 3 and a skill of shape 0,
// range 1. Party unit 0 at (10, 2) is nearer but walled in; party unit 1
// at (10, 9) can be reached from (10, 8).
class Decision : public Board {
 protected:
  int near = 0, far = 0, enemy = 0;
  void SetUp() override {
    std::vector<std::string> rows(MapH, std::string(MapW, '.'));
    for (const auto& [x, y] : {std::pair{9, 2}, {11, 2}, {10, 1}, {10, 3}}) rows[size_t(y)][size_t(x)] = '#';
    Terrain(rows);
    near = Add(0, 10, 2);
    far = Add(1, 10, 9);
    enemy = Add(8, 10, 5);
    s.Units[enemy].Move = 3;
    GiveSkill(enemy, 0, 40, 0, 1);
    s.ActingEnemy = enemy;
  }
  rules::EnemyChoice Decide() {
    rules::MoveReach(s, enemy);
    return rules::EnemyDecision(s);
  }
};

TEST_F(Decision, AnAttackableTargetBeatsANearerOneAndTheWalkEndsOnAnAttackTile) {
  const rules::EnemyChoice choice = Decide();
  EXPECT_EQ(choice.Target, far);
  EXPECT_TRUE(choice.LastAttackable);
  EXPECT_EQ(s.CurrentUnit, far);
  EXPECT_EQ(s.Units[enemy].X, 10);
  EXPECT_EQ(s.Units[enemy].Y, 8);
  EXPECT_EQ(s.UnitGrid[Cell(10, 8)], enemy);
  EXPECT_EQ(s.KindGrid[Cell(10, 5)], Nothing);
  EXPECT_EQ(s.ChoiceFlag, 1);
  EXPECT_EQ(s.MoveFromX, 10);
  EXPECT_EQ(s.MoveFromY, 9);
  for (int y : {5, 6, 7}) EXPECT_EQ(s.AiGrid[Cell(10, y)], 1) << y;
}

TEST_F(Decision, OutOfReachTheNearestIsAimedAtAndTheWallDetoured) {
  s.Units[enemy].Move = 2;
  const rules::EnemyChoice choice = Decide();
  EXPECT_EQ(choice.Target, near);
  EXPECT_FALSE(choice.LastAttackable);
  EXPECT_EQ(s.ChoiceFlag, 0);
  // Up to the wall below it, then one tile right, where the way up is
  // beyond the enemy's reach.
  EXPECT_EQ(s.Units[enemy].X, 11);
  EXPECT_EQ(s.Units[enemy].Y, 4);
}

TEST_F(Decision, ABurstStrikesFromWhereTheEnemyStands) {
  GiveSkill(enemy, 0, 41, 2, 2);
  const rules::EnemyChoice choice = Decide();
  EXPECT_EQ(choice.Target, near);  // every candidate is attackable: the first stays
  EXPECT_TRUE(choice.LastAttackable);
  EXPECT_EQ(s.ChoiceFlag, 1);
  EXPECT_EQ(s.Units[enemy].X, 10);
  EXPECT_EQ(s.Units[enemy].Y, 5);  // no step taken
}

TEST_F(Decision, NoPartyUnitLeavesEverythingInPlace) {
  s.Units[near].Alive = s.Units[far].Alive = 0;
  const rules::EnemyChoice choice = Decide();
  EXPECT_FALSE(choice.Checked);
  EXPECT_EQ(s.ChoiceFlag, 0);
  EXPECT_EQ(s.Units[enemy].X, 10);
  EXPECT_EQ(s.Units[enemy].Y, 5);
}

}  // namespace
