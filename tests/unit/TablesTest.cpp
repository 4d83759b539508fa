// The balance tables: roster, skills and the enemy table.
#include <gtest/gtest.h>

#include <iterator>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

// These tests compare what the form's fill methods write into its roster, skill and unit arrays
// with tables written out here as literals. Each fixture test starts with skills and roster
// already filled; the enemy tests then set StageNo and Random.State before calling FillEnemy,
// because the unit's statistics depend on both. A private copy of the generator is started from
// the same seed and replays the draws, so both the values and the number of draws are checked. The
// last test needs no form and compares the static row lookup with a list of kinds per stage.
struct TablesTest : ::testing::Test {
  plat::HeadlessHost host;
  // The form is built on the host, so host must stay declared first: members are constructed in
  // declaration order and destroyed in reverse.
  TForm1 form{host};
  void SetUp() override {
    form.FillSkills();
    form.FillRoster();
  }
};

// The game's generator, written out again so the draws can be predicted.
struct Lcg {
  // The whole generator state. Comparing it with form.Random.State after a fill shows whether both
  // sides made the same number of draws.
  uint32_t s;
  int R(int n) {
    // The product is meant to overflow: unsigned arithmetic wraps modulo 2^32, which is part of
    // the sequence.
    s = s * 22695477u + 1u;
    // Bits 16 to 30 of the new state, reduced to 0..n-1. From state 1 the next state is 22695478,
    // whose upper part is 346, so R(7) gives 3. n must be above 0, since it is a divisor.
    return int((s >> 16) & 0x7FFF) % n;
  }
};

// A text of the tables must survive the trip to Shift-JIS: every character
// exists in the code page, and it reads back as it was written.
void ExpectGameText(const std::string& sjis, const std::string& what) {
  // Checked on its own because an empty text contains no '?' and would pass the last check
  // unnoticed.
  EXPECT_FALSE(sjis.empty()) << what;
  const std::string utf8 = plat::FromSjis(sjis);
  EXPECT_EQ(plat::ToSjis(utf8), sjis) << what;
  // A '?' is taken as the mark of a character that could not be converted, so a table text may not
  // contain a half-width question mark of its own. A full-width one passes, as its UTF-8 bytes do
  // not include that code.
  EXPECT_EQ(utf8.find('?'), std::string::npos) << what << ": " << utf8;
}

}  // namespace

TEST_F(TablesTest, RosterRowsHoldTheTableValues) {
  struct Row {
    int hpMax, hpG, spMax, spG, atk, atkG, def, defG, move, level, prio, count;
    // Parallel arrays: skillLevel[k] belongs to skill[k]. In these rows count equals the number of
    // skillLevel entries not above level; row 2 at level 3 has levels 1, 4, 10 and 12, hence a
    // count of 1. A change to one of the three should keep that relation.
    int skill[4], skillLevel[4];
  };
  // Row r holds the skill ids 4r + 4 to 4r + 7, so row 2 has 8 to 11.
  const Row rows[8] = {
      {30, 5, 10, 5, 20, 3, 10, 3, 6, 1, 1, 2, {4, 5, 6, 7}, {1, 1, 8, 15}},
      {30, 6, 10, 5, 20, 4, 15, 4, 4, 1, 6, 2, {4, 5, 6, 7}, {1, 1, 8, 12}},
      {46, 8, 8, 4, 30, 6, 24, 6, 3, 3, 3, 1, {8, 9, 10, 11}, {1, 4, 10, 12}},
      {55, 10, 16, 4, 32, 6, 28, 6, 3, 5, 2, 2, {12, 13, 14, 15}, {1, 1, 8, 10}},
      {50, 8, 18, 5, 35, 6, 28, 6, 4, 6, 4, 2, {16, 17, 18, 19}, {1, 1, 8, 12}},
      {30, 5, 10, 5, 20, 3, 10, 3, 6, 1, 5, 2, {20, 21, 22, 23}, {1, 1, 8, 99}},
      {70, 8, 30, 6, 44, 8, 40, 6, 5, 8, 8, 3, {24, 25, 26, 27}, {1, 1, 8, 12}},
      {60, 6, 38, 6, 42, 6, 42, 6, 3, 10, 7, 2, {28, 29, 30, 31}, {1, 1, 99, 99}},
  };
  for (int r = 0; r < 8; ++r) {
    SCOPED_TRACE("roster row " + std::to_string(r));
    const PDATA& p = form.Roster[r];
    const Row& e = rows[r];
    EXPECT_EQ(p.HpMax, e.hpMax);
    EXPECT_EQ(p.HpGrowth, e.hpG);
    EXPECT_EQ(p.SpMax, e.spMax);
    EXPECT_EQ(p.SpGrowth, e.spG);
    EXPECT_EQ(p.Attack, e.atk);
    EXPECT_EQ(p.AttackGrowth, e.atkG);
    EXPECT_EQ(p.Defence, e.def);
    EXPECT_EQ(p.DefenceGrowth, e.defG);
    EXPECT_EQ(p.Move, e.move);
    EXPECT_EQ(p.Level, e.level);
    EXPECT_EQ(p.TargetPriority, e.prio);
    EXPECT_EQ(p.SkillCount, e.count);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(p.Skill[k], e.skill[k]) << "slot " << k;
      EXPECT_EQ(p.SkillLevel[k], e.skillLevel[k]) << "slot " << k;
    }
    // The kind of a roster entry is its own index, so rows cannot be reordered without changing
    // their kinds.
    EXPECT_EQ(p.Kind, r);
    EXPECT_EQ(p.Exp, 0);
    EXPECT_EQ(p.X, 0);
    EXPECT_EQ(p.Y, 0);
    EXPECT_EQ(p.Alive, 0);
    ExpectGameText(p.Name, "name");
    for (int k = 0; k < 5; ++k) ExpectGameText(p.Line[k], "line " + std::to_string(k));
  }
}

TEST_F(TablesTest, SkillRowsHoldTheTableValuesAndTheRestStayEmpty) {
  struct Row {
    int id;
    double power;
    int reach, range, cost, frames;
  };
  const Row rows[] = {
      {4, 1.0, 0, 2, 0, 10},   {5, 1.35, 0, 1, 8, 10},   {6, 1.15, 0, 4, 4, 10},    {7, 1.25, 1, 5, 16, 10},
      {8, 0.95, 0, 1, 0, 12},  {9, 1.25, 3, 20, 8, 13},  {10, 1.15, 5, 20, 15, 15}, {11, 1.3, 4, 1, 20, 13},
      {12, 1.1, 0, 1, 0, 12},  {13, 1.25, 0, 3, 9, 10},  {14, 1.2, 1, 2, 9, 8},     {15, 1.15, 6, 3, 20, 11},
      {16, 1.1, 0, 3, 0, 12},  {17, 1.4, 0, 3, 10, 17},  {18, 1.2, 0, 3, 5, 12},    {19, 1.3, 1, 5, 20, 22},
      {24, 1.05, 0, 4, 2, 11}, {25, 1.25, 0, 2, 4, 14},  {26, 1.15, 1, 3, 8, 14},   {27, 1.35, 0, 1, 12, 12},
      {28, 1.45, 0, 4, 7, 22}, {29, 1.35, 1, 4, 15, 23}, {32, 0.8, 0, 1, 0, 10},    {33, 0.9, 0, 1, 0, 10},
      {34, 1.0, 0, 1, 0, 10},  {35, 1.05, 0, 5, 0, 10},  {36, 1.15, 0, 4, 0, 18},   {37, 1.05, 0, 3, 0, 9},
      {38, 1.15, 0, 4, 0, 10}, {39, 1.1, 0, 3, 0, 13},   {40, 1.25, 0, 6, 0, 17},   {41, 1.25, 2, 6, 0, 17},
  };
  // Marks the ids that have a row, so that the second loop can demand emptiness of the others. It
  // has one place for each id checked there, and an id in the table must stay below 50.
  bool listed[50] = {};
  for (const Row& e : rows) {
    SCOPED_TRACE("skill " + std::to_string(e.id));
    listed[e.id] = true;
    const ADATA& s = form.Skills[e.id];
    EXPECT_EQ(s.Power, e.power);  // the nearest double to the decimal, exactly
    EXPECT_EQ(s.Reach, e.reach);
    EXPECT_EQ(s.Range, e.range);
    EXPECT_EQ(s.Cost, e.cost);
    EXPECT_EQ(s.Frames, e.frames);
    ExpectGameText(s.Name, "name");
    ExpectGameText(s.Shout, "shout");
  }
  // The unlisted ids include 20 to 23, 30 and 31, which roster rows 5 and 7 refer to; they are
  // expected to be empty as well.
  for (int id = 0; id < 50; ++id) {
    if (listed[id]) continue;
    const ADATA& s = form.Skills[id];
    EXPECT_TRUE(s.Name.empty() && s.Shout.empty()) << "skill " << id;
    EXPECT_EQ(s.Power, 0.0) << "skill " << id;
    EXPECT_EQ(s.Reach + s.Range + s.Cost + s.Frames, 0) << "skill " << id;
  }
}

TEST_F(TablesTest, NewGameResetsTheRoster) {
  // Row 3 is moved away from its table values, as play would do, so the second FillRoster has to
  // overwrite fields and not merely fill blank ones.
  form.Roster[3].Level = 30;
  form.Roster[3].Exp = 77;
  form.Roster[3].SkillCount = 4;
  form.Roster[3].HpMax = 250;
  form.StageNo = 7;
  form.FillRoster();
  EXPECT_EQ(form.Roster[3].Level, 5);
  EXPECT_EQ(form.Roster[3].Exp, 0);
  EXPECT_EQ(form.Roster[3].SkillCount, 2);
  EXPECT_EQ(form.Roster[3].HpMax, 55);
  EXPECT_EQ(form.StageNo, 7);  // not the roster's business
}

TEST_F(TablesTest, FillEnemyDrawsHpAttackDefenceInOrder) {
  const uint32_t seed = 0x12345678u;
  form.Random.State = seed;
  form.StageNo = 3;
  // Sentinels in the fields the enemy table must leave alone.
  for (int slot : {4, 5}) {
    PDATA& u = form.Units[slot];
    u.HpGrowth = u.SpGrowth = u.AttackGrowth = u.DefenceGrowth = -7;
    u.TargetPriority = -7;
    u.Skill[1] = u.Skill[2] = u.Skill[3] = -7;
    u.SkillLevel[0] = -7;
    // Unlike the sentinels above, this one must change: FillEnemy is expected to clear it to 0.
    u.Acted = 1;
  }
  // The arguments are kind, x, y and slot, as the position checks at the end show.
  form.FillEnemy(11, 6, 9, 4);
  form.FillEnemy(11, 7, 2, 5);  // same kind: fresh draws

  // One reference generator runs on through both slots, so slot 4 takes draws one to three and
  // slot 5 draws four to six. Restarting it per slot would expect identical units.
  Lcg ref{seed};
  for (int slot : {4, 5}) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const PDATA& u = form.Units[slot];
    // The declarators are evaluated from left to right, which fixes the draw order as HP, attack,
    // defence. Ranges and bases are those of kind 11 in stage 3: HP 51 to 59, attack 36 to 42,
    // defence 16 to 22.
    const int hp = ref.R(9) + 51, atk = ref.R(7) + 36, def = ref.R(7) + 16;
    EXPECT_EQ(u.Hp, hp);
    EXPECT_EQ(u.HpMax, hp);
    EXPECT_EQ(u.Attack, atk);
    EXPECT_EQ(u.Defence, def);
    EXPECT_EQ(u.Sp, 10);
    EXPECT_EQ(u.SpMax, 10);
    EXPECT_EQ(u.Level, 6);
    EXPECT_EQ(u.Skill[0], 35);
    EXPECT_EQ(u.Exp, 50);
    EXPECT_EQ(u.Move, 3);
    EXPECT_EQ(u.Kind, 11);
    EXPECT_EQ(u.Alive, 1);
    EXPECT_EQ(u.Acted, 0);
    EXPECT_EQ(u.SkillCount, 1);
    // Four untouched sentinels of -7 add up to -28; the three skill slots below add up to -21 in
    // the same way.
    EXPECT_EQ(u.HpGrowth + u.SpGrowth + u.AttackGrowth + u.DefenceGrowth, -28);
    EXPECT_EQ(u.TargetPriority, -7);
    EXPECT_EQ(u.Skill[1] + u.Skill[2] + u.Skill[3], -21);
    EXPECT_EQ(u.SkillLevel[0], -7);
    ExpectGameText(u.Name, "name");
    for (int k = 0; k < 5; ++k) ExpectGameText(u.Line[k], "line " + std::to_string(k));
  }
  EXPECT_EQ(form.Units[4].X, 6);
  EXPECT_EQ(form.Units[4].Y, 9);
  EXPECT_EQ(form.Units[5].X, 7);
  EXPECT_EQ(form.Units[5].Y, 2);
  EXPECT_EQ(form.Random.State, ref.s);  // exactly six draws
}

// Every row of the enemy table: kind, then the stage's statistics. A value
// is R(range) + base (just base when range is 0); several seeds make a
// wrong range show as surely as a wrong base.
TEST_F(TablesTest, EveryEnemyRowHoldsItsKindAndStageValues) {
  // Values that depend on the kind alone, whatever the stage. The skill id is the kind plus 24,
  // from 8 with 32 to 17 with 41.
  struct Kind {
    int kind, exp, move, skill;
  };
  const Kind kinds[] = {{8, 20, 2, 32},  {9, 30, 3, 33},  {10, 40, 4, 34}, {11, 50, 3, 35}, {12, 55, 4, 36},
                        {13, 60, 3, 37}, {14, 65, 3, 38}, {15, 50, 3, 39}, {16, 70, 2, 40}, {17, 100, 0, 41}};
  struct Stat {
    int range, base;
  };
  struct Row {
    int stage, kind;
    Stat hp;
    int sp;
    Stat attack, defence;
    int level;
  };
  // clang-format off
  const Row rows[] = {
      {1, 8, {7, 12}, 0, {5, 15}, {5, 1}, 2},
      {1, 9, {7, 25}, 3, {5, 27}, {5, 4}, 3},
      {2, 8, {7, 15}, 0, {5, 20}, {5, 3}, 3},
      {2, 9, {7, 30}, 3, {5, 27}, {5, 6}, 4},
      {2, 10, {7, 35}, 6, {5, 30}, {5, 10}, 5},
      {3, 8, {7, 20}, 0, {5, 28}, {5, 8}, 4},
      {3, 9, {7, 30}, 3, {5, 35}, {5, 12}, 5},
      {3, 10, {7, 40}, 6, {5, 38}, {5, 16}, 6},
      {3, 11, {9, 51}, 10, {7, 36}, {7, 16}, 6},
      {4, 8, {7, 25}, 0, {5, 32}, {5, 8}, 5},
      {4, 9, {7, 35}, 3, {5, 38}, {5, 13}, 6},
      {4, 12, {9, 61}, 15, {7, 44}, {7, 17}, 7},
      {5, 9, {9, 39}, 3, {7, 38}, {7, 12}, 7},
      {5, 10, {9, 49}, 6, {7, 41}, {7, 16}, 8},
      {5, 13, {11, 70}, 18, {9, 42}, {9, 22}, 9},
      {6, 8, {7, 35}, 0, {5, 46}, {5, 12}, 6},
      {6, 9, {7, 42}, 3, {5, 51}, {5, 20}, 7},
      {6, 10, {7, 55}, 6, {5, 53}, {5, 26}, 8},
      {6, 11, {9, 76}, 18, {7, 53}, {7, 35}, 9},
      {6, 14, {11, 70}, 20, {9, 58}, {9, 41}, 10},
      {6, 15, {11, 35}, 25, {9, 53}, {9, 33}, 9},
      {7, 14, {11, 70}, 20, {9, 58}, {9, 41}, 10},
      {7, 15, {11, 35}, 25, {9, 53}, {9, 33}, 9},
      {8, 8, {9, 44}, 0, {7, 62}, {7, 35}, 9},
      {8, 9, {9, 55}, 3, {7, 66}, {7, 40}, 10},
      {8, 10, {9, 65}, 6, {7, 69}, {7, 46}, 11},
      {8, 11, {11, 90}, 12, {9, 69}, {9, 56}, 12},
      {9, 9, {9, 60}, 3, {7, 70}, {7, 44}, 10},
      {9, 10, {9, 75}, 6, {7, 76}, {7, 50}, 11},
      {9, 12, {11, 105}, 15, {9, 75}, {9, 81}, 13},
      {10, 9, {9, 60}, 3, {7, 78}, {7, 52}, 10},
      {10, 10, {9, 75}, 6, {7, 85}, {7, 62}, 11},
      {10, 13, {9, 145}, 25, {7, 97}, {7, 95}, 13},
      {10, 14, {9, 110}, 30, {7, 88}, {7, 85}, 14},
      {10, 15, {9, 44}, 25, {7, 72}, {7, 68}, 12},
      {11, 10, {9, 90}, 6, {7, 97}, {7, 70}, 12},
      {11, 15, {9, 55}, 25, {7, 84}, {7, 77}, 13},
      {11, 16, {9, 170}, 40, {7, 107}, {7, 105}, 14},
      {12, 17, {0, 777}, 99, {0, 120}, {0, 80}, 1},
  };
  // clang-format on
  ASSERT_EQ(std::size(rows), 39u);
  // A range of 0 must skip the generator altogether: R(0) would divide by zero, and even a
  // discarded draw would advance the state and break the comparison of states.
  auto draw = [](Lcg& g, Stat s) { return s.range > 0 ? g.R(s.range) + s.base : s.base; };
  for (const Row& r : rows) {
    const Kind* k = nullptr;
    for (const Kind& kk : kinds)
      if (kk.kind == r.kind) k = &kk;
    // Stops the test before k is dereferenced if a row names a kind that the list above lacks.
    ASSERT_NE(k, nullptr);
    // For seed 1 the first draw is 346, so stage 1 kind 8 gets 346 % 7 + 12 = 15 HP. A range of 9
    // would give 346 % 9 + 12 = 16 and be noticed, but some seeds give equal remainders for two
    // ranges, hence several.
    for (uint32_t seed : {1u, 2u, 3u, 1000u, 0xDEADBEEFu, 0x7FFFFFFFu}) {
      SCOPED_TRACE("stage " + std::to_string(r.stage) + " kind " + std::to_string(r.kind) + " seed " +
                   std::to_string(seed));
      form.StageNo = r.stage;
      form.Random.State = seed;
      form.FillEnemy(r.kind, 3, 4, 0);
      Lcg ref{seed};
      const int hp = draw(ref, r.hp), attack = draw(ref, r.attack), defence = draw(ref, r.defence);
      const PDATA& u = form.Units[0];
      EXPECT_EQ(u.Hp, hp);
      EXPECT_EQ(u.HpMax, hp);
      EXPECT_EQ(u.Sp, r.sp);
      EXPECT_EQ(u.SpMax, r.sp);
      EXPECT_EQ(u.Attack, attack);
      EXPECT_EQ(u.Defence, defence);
      EXPECT_EQ(u.Level, r.level);
      // Equal states mean three draws for a row with ranges and none for the row of stage 12.
      EXPECT_EQ(form.Random.State, ref.s);
      EXPECT_EQ(u.Exp, k->exp);
      EXPECT_EQ(u.Move, k->move);
      EXPECT_EQ(u.Skill[0], k->skill);
      EXPECT_EQ(u.Kind, r.kind);
    }
  }
}

// All three ranges of this row are 0, so the seed must come back unchanged and the statistics are
// plain constants.
TEST_F(TablesTest, TheMistKingDrawsNothing) {
  form.Random.State = 99;
  form.StageNo = 12;
  form.FillEnemy(17, 18, 5, 0);
  const PDATA& u = form.Units[0];
  EXPECT_EQ(form.Random.State, 99u);
  EXPECT_EQ(u.Hp, 777);
  EXPECT_EQ(u.HpMax, 777);
  EXPECT_EQ(u.Sp, 99);
  EXPECT_EQ(u.Attack, 120);
  EXPECT_EQ(u.Defence, 80);
  EXPECT_EQ(u.Level, 1);
  EXPECT_EQ(u.Move, 0);
  EXPECT_EQ(u.Exp, 100);
  EXPECT_EQ(u.Skill[0], 41);
}

TEST_F(TablesTest, AKindWithoutAStageRowGetsNoStatistics) {
  form.Random.State = 5;
  form.StageNo = 1;
  // The slot is given recognisable values first, because a missing row is expected to leave these
  // four fields as they were.
  PDATA& u = form.Units[2];
  u.Hp = 41;
  u.Attack = 42;
  u.Defence = 43;
  u.Level = 44;
  form.FillEnemy(12, 1, 1, 2);  // wolves do not appear in stage 1
  EXPECT_EQ(form.Random.State, 5u);
  EXPECT_EQ(u.Hp, 41);
  // The test never sets HpMax, so 41 shows that it is taken from Hp even when no statistics were
  // written. Kind and Move below are also set without a stage row.
  EXPECT_EQ(u.HpMax, 41);
  EXPECT_EQ(u.Attack, 42);
  EXPECT_EQ(u.Defence, 43);
  EXPECT_EQ(u.Level, 44);
  EXPECT_EQ(u.Kind, 12);
  EXPECT_EQ(u.Move, 4);
}

TEST(EnemyRowExists, CoversExactlyTheStageBlocks) {
  // Kinds per stage, as the chapters deploy them.
  const std::vector<std::vector<int>> kinds = {
      {8, 9},   {8, 9, 10},     {8, 9, 10, 11}, {8, 9, 12},          {9, 10, 13},  {8, 9, 10, 11, 14, 15},
      {14, 15}, {8, 9, 10, 11}, {9, 10, 12},    {9, 10, 13, 14, 15}, {10, 15, 16}, {17}};
  // Both loops run past the valid stages 1 to 12 and kinds 8 to 17 on either side, so false
  // answers outside the table are checked too.
  for (int stage = 0; stage <= 13; ++stage)
    for (int code = 0; code <= 20; ++code) {
      // Stays false for stages 0 and 13, which have no entry in the list; stage n is found at
      // index n - 1.
      bool expected = false;
      if (stage >= 1 && stage <= 12)
        for (int k : kinds[size_t(stage - 1)]) expected |= k == code;
      EXPECT_EQ(TForm1::EnemyRowExists(stage, code), expected) << "stage " << stage << " code " << code;
    }
}
