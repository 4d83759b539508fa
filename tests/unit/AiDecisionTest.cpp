// The enemy's turn: target choice, attack marks, the walk and the attack,
// on small maps drawn as text.
#include <gtest/gtest.h>

#include <random>

#include "AiScene.h"
#include "platform/headless/HeadlessHost.h"

using ai_scene::PartyStats;
using ai_scene::Scene;

namespace {

struct Case {
  const char* name;
  Scene scene;
  int target;      // expected CurrentUnit
  bool attacks;    // expected ChoiceFlag
  int endX, endY;  // where the enemy ends its walk
  int leftTiles;   // expected number of AiGrid marks, -1 = not checked
};

// The open field with a few pieces on it; most cases differ only here.
// clang-format off
const Case kCases[] = {
    {"AlreadyOnAttackTile",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E0.............",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, true, 5, 5, 0},

    // Two attackable units of equal priority: slot 0 although slot 1 is nearer.
    {"EqualPriorityLowerSlot",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4},
     0, true, 8, 5, 3},

    // Weak (3 < 20/4) with less Hp than the current choice: replaces it,
    // whatever the priorities.
    {"WeakReplaces3of20",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4, {{0, 5, 15, 20}, {1, 1, 3, 20}}},
     1, true, 5, 4, 1},
    {"WeakReplaces4of20",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4, {{0, 5, 15, 20}, {1, 1, 4, 20}}},
     1, true, 5, 4, 1},
    // 5 is not below 20/4: not weak, and priority 1 does not beat 5.
    {"NotWeak5of20",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4, {{0, 5, 15, 20}, {1, 1, 5, 20}}},
     0, true, 8, 5, 3},
    // 5 is not below 23/4 either: the quarter is an integer division (5, not 5.75).
    {"NotWeak5of23",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4, {{0, 5, 15, 20}, {1, 1, 5, 23}}},
     0, true, 8, 5, 3},
    // A later attackable unit of strictly higher priority wins.
    {"HigherPriorityReplaces",
     {{"....................",
       "....................",
       "....................",
       ".....1..............",
       "....................",
       ".....E...0..........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 4, {{0, 1, 20, 20}, {1, 2, 20, 20}}},
     1, true, 5, 4, 1},
    // An attackable unit beats an earlier, nearer one that is not
    // (slot 0 lies behind the wall, out of every reachable tile's range).
    {"AttackableBeatsNearer",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E..1...........",
       "####################",
       ".....0..............",
       "....................",
       "....................",
       "....................",},
      0, 1, 2},
     1, true, 7, 5, 2},

    // Nothing attackable: the nearest unit, approached without attacking.
    {"NothingAttackableNearest",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       "..E............0....",
       "....................",
       "....................",
       "..........1.........",
       "....................",
       "....................",},
      0, 1, 2},
     1, false, 4, 5, 2},
    // Equal distance, neither attackable: a weak unit with less Hp wins
    // even over a higher priority.
    {"TieWeakBeatsPriority",
     {{".....0..............",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E....1.........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 1, {{0, 5, 20, 20}, {1, 1, 3, 20}}},
     1, false, 6, 5, 1},
    {"TieHigherPriority",
     {{".....0..............",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E....1.........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 1, {{0, 1, 20, 20}, {1, 6, 20, 20}}},
     1, false, 6, 5, 1},
    {"TieLowerSlot",
     {{".....0..............",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E....1.........",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",},
      0, 1, 1},
     0, false, 5, 4, 1},

    // As far across as up: across first.
    {"TieGoesHorizontalFirst",
     {{"....................",
       "....................",
       "........0...........",
       "....................",
       "....................",
       ".....E..............",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, false, 8, 5, 3},
    {"FartherUpGoesVerticalFirst",
     {{"....................",
       ".......0............",
       "....................",
       "....................",
       "....................",
       ".....E..............",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, false, 5, 2, 3},

    // Target two rows up behind a wall: the right side is tried first.
    {"DetourRightFirst",
     {{"....................",
       "....................",
       "....................",
       "....................",
       ".....0..............",
       ".....#..............",
       ".....E..............",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, true, 6, 4, 3},
    {"DetourLeftWhenRightWalled",
     {{"....................",
       "....................",
       "....................",
       "....................",
       ".....0..............",
       ".....##.............",
       ".....E..............",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, true, 4, 4, 3},
    // Right is usable ((6,5) free, (6,6) open), so E steps right once, but
    // (6,5) costs too much to be open: the walk ends there.
    {"DetourStopsWhenAheadNotOpen",
     {{"....................",
       "....................",
       "....................",
       "....................",
       ".....0..............",
       ".....#%.............",
       ".....E..............",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, false, 6, 6, 1},

    // The only way on is back: along row 5 to column 3, wall above; the
    // detour keeps choosing the right side, whose first step is a tile it
    // left, so E stops rather than step back.
    {"NeverStepsBack",
     {{"....................",
       "....................",
       "...0................",
       "....................",
       "...#................",
       "......E.............",
       "....................",
       "....................",
       "....................",
       "....................",
       "....................",}},
     0, false, 3, 5, 3},

    // Straight-line skill: the line up from the target reaches E's next tile.
    {"LinesAttack",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E..............",
       "....................",
       "....................",
       ".....0..............",
       "....................",
       "....................",},
      1, 2, 1},
     0, true, 5, 6, 1},
    {"LinesEndAtWall",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E..............",
       "....................",
       ".....#..............",
       ".....0..............",
       "....................",
       "....................",},
      1, 2, 1},
     0, false, 5, 6, 1},

    // Burst around itself (shape 2, range 2): attacks where it stands,
    // however far the target.
    {"BurstAttacksInPlace",
     {{"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       ".....E.......0......",
       "......1.............",
       "....................",
       "....................",
       "....................",
       "....................",},
      2, 2, 3},
     0, true, 5, 5, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class AiDecision : public ::testing::TestWithParam<Case> {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};
  void SetUp() override { form.FillSkills(); }
};

TEST_P(AiDecision, ChoosesWalksAndAttacks) {
  const Case& c = GetParam();
  ASSERT_TRUE(ai_scene::Build(form, c.scene)) << "bad picture";
  form.CurrentUnit = 7;
  form.ChoiceFlag = 1;
  form.EnemyDecision();

  const PDATA& e = form.Units[form.ActingEnemy];
  EXPECT_EQ(form.CurrentUnit, c.target);
  EXPECT_EQ(form.HoverItem, c.target);
  EXPECT_EQ(form.ChoiceFlag, c.attacks ? 1 : 0);
  EXPECT_EQ(form.ChosenSlot, 0);
  EXPECT_EQ(e.X, c.endX);
  EXPECT_EQ(e.Y, c.endY);
  EXPECT_EQ(form.MoveFromX, form.Units[c.target].X);
  EXPECT_EQ(form.MoveFromY, form.Units[c.target].Y);
  EXPECT_EQ(ai_scene::CheckGrids(form), "");
  // Attacking exactly when the walk ends on an attack tile.
  EXPECT_EQ(form.ReachGrid[Cell(e.X, e.Y)] == 3, c.attacks);

  int left = 0;
  for (int cell = 0; cell < GridCells; ++cell) {
    if (form.AiGrid[cell] == 0) continue;
    EXPECT_EQ(form.AiGrid[cell], 1);
    ++left;
    // A tile left behind was open, and the enemy is not on it.
    EXPECT_TRUE(form.ReachGrid[cell] == 1 || form.ReachGrid[cell] == 3) << "cell " << cell;
    EXPECT_NE(cell, Cell(e.X, e.Y));
  }
  if (c.leftTiles >= 0) {
    EXPECT_EQ(left, c.leftTiles);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AiDecision, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class AiDecisionMap : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};
  void SetUp() override { form.FillSkills(); }
};

// Shapes 3 to 6 (and unknown shapes) set no attack tile, so the enemy never
// attacks, not even standing next to its target: it goes round it until the
// next step would be onto a tile it left.
TEST_F(AiDecisionMap, ShapesWithoutAttackTilesNeverAttack) {
  for (int shape : {3, 4, 5, 6, 7, -1}) {
    SCOPED_TRACE("shape " + std::to_string(shape));
    Scene s{{"....................",
             "....................",
             "....................",
             "....................",
             "....................",
             ".....E0.............",
             "....................",
             "....................",
             "....................",
             "....................",
             "....................",},
            shape, 3, 4};
    ASSERT_TRUE(ai_scene::Build(form, s));
    form.EnemyDecision();
    const PDATA& e = form.Units[form.ActingEnemy];
    EXPECT_EQ(form.ChoiceFlag, 0);
    EXPECT_EQ(form.CurrentUnit, 0);
    EXPECT_EQ(e.X, 7);
    EXPECT_EQ(e.Y, 5);
    for (int c = 0; c < GridCells; ++c) EXPECT_LE(form.ReachGrid[c], 1) << "cell " << c;
    for (auto [x, y] : {std::pair{5, 5}, {5, 6}, {6, 6}, {7, 6}})
      EXPECT_EQ(form.AiGrid[Cell(x, y)], 1) << x << "," << y;
    EXPECT_EQ(ai_scene::CheckGrids(form), "");
  }
}

// The burst marks what the attack will hit: party units in range read 2,
// the enemy's own tile 3; units beyond the range stay unmarked.
TEST_F(AiDecisionMap, BurstMarksItsArea) {
  Scene s{{"....................",
           "....................",
           "....................",
           "....................",
           ".....2..............",
           "...#.E.......0......",
           "......1.............",
           "....................",
           "....................",
           "....................",
           "....................",},
          2, 2, 0};
  ASSERT_TRUE(ai_scene::Build(form, s));
  form.EnemyDecision();
  EXPECT_EQ(form.ChoiceFlag, 1);
  EXPECT_EQ(form.ReachGrid[Cell(5, 5)], 3);
  EXPECT_EQ(form.ReachGrid[Cell(6, 6)], 2);
  EXPECT_EQ(form.ReachGrid[Cell(5, 4)], 2);
  EXPECT_EQ(form.ReachGrid[Cell(3, 5)], 0);  // a wall is not part of the burst
  EXPECT_EQ(form.ReachGrid[Cell(13, 5)], 0);
}

// With range 1 the burst does not cover the enemy's own tile: it steps
// onto the neighbouring tile towards its target, which the burst covers.
TEST_F(AiDecisionMap, BurstOfRangeOneStepsFirst) {
  Scene s{{"....................",
           "....................",
           "....................",
           "....................",
           "....................",
           ".....E.......0......",
           "....................",
           "....................",
           "....................",
           "....................",
           "....................",},
          2, 1, 3};
  ASSERT_TRUE(ai_scene::Build(form, s));
  form.EnemyDecision();
  EXPECT_EQ(form.ChoiceFlag, 1);
  EXPECT_EQ(form.Units[10].X, 6);
  EXPECT_EQ(form.Units[10].Y, 5);
}

// No party unit left: nothing is chosen and nothing moves, even with the
// enemy in slot 0 (where the choice would fall back to) and a defeated
// party unit still in the slot list.
TEST_F(AiDecisionMap, NoPartyUnitDoesNothing) {
  Scene s{{"....................",
           "....................",
           "....................",
           "....................",
           "....................",
           ".....E..............",
           "....................",
           "....................",
           "....................",
           "....................",
           "....................",},
          0, 1, 3, {}, 0};
  ASSERT_TRUE(ai_scene::Build(form, s));
  form.UnitCount = 2;
  form.Units[1].Kind = 3;  // defeated: off the map
  form.Units[1].Alive = 0;
  form.Units[1].X = form.Units[1].Y = 255;
  Grid before;
  for (int c = 0; c < GridCells; ++c) before[c] = form.ReachGrid[c];
  form.CurrentUnit = 1;
  form.ChoiceFlag = 1;
  form.AiGrid[0] = 1;
  form.ScratchFlag = 7;
  form.EnemyDecision();
  EXPECT_EQ(form.ChoiceFlag, 0);
  EXPECT_EQ(form.HoverItem, 0);
  EXPECT_EQ(form.ScratchFlag, 7);  // no candidate looked at
  EXPECT_EQ(form.CurrentUnit, 1);
  EXPECT_EQ(form.Units[0].X, 5);
  EXPECT_EQ(form.Units[0].Y, 5);
  for (int c = 0; c < GridCells; ++c) {
    EXPECT_EQ(form.ReachGrid[c], before[c]);
    EXPECT_EQ(form.AiGrid[c], 0);
  }
  EXPECT_EQ(ai_scene::CheckGrids(form), "");
}

// ScratchFlag ends the decision with the answer for the last party unit
// looked at (the highest slot): whether the enemy could strike it from
// where it may go, whatever the flag held before.
TEST_F(AiDecisionMap, TheFlagTellsWhetherTheLastCandidateCanBeStruck) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int flag;
  };
  const std::string open(20, '.');
  const Case cases[] = {
      // Move 3 and range 1: slot 0 two tiles away can be struck, slot 1 ten tiles away cannot.
      {"the far unit last", {open, open, open, open, open, ".....E.0.......1....", open, open, open, open, open}, 0},
      {"the near unit last", {open, open, open, open, open, ".....E.1.......0....", open, open, open, open, open}, 1},
  };
  for (const Case& c : cases) {
    Scene s{c.rows, 0, 1, 3};
    ASSERT_TRUE(ai_scene::Build(form, s)) << c.name;
    form.ScratchFlag = 7;
    form.EnemyDecision();
    EXPECT_EQ(form.ScratchFlag, c.flag) << c.name;
  }
}

// A map that breaks the rules (a "party" unit recorded on the enemy's own
// tile) must still end the walk.
TEST_F(AiDecisionMap, TargetOnOwnTileEndsTheWalk) {
  Scene s{{"....................",
           "....................",
           "....................",
           "....................",
           "....................",
           ".....E..............",
           "....................",
           "....................",
           "....................",
           "....................",
           "....................",},
          3, 1, 3, {}, 0};
  // clang-format on
  ASSERT_TRUE(ai_scene::Build(form, s));
  form.UnitCount = 2;
  form.Units[1] = form.Units[0];
  form.Units[1].Kind = 2;
  form.EnemyDecision();
  EXPECT_EQ(form.CurrentUnit, 1);
  EXPECT_EQ(form.ChoiceFlag, 0);
}

// Random crowded maps with every shape, range and move: the decision always
// ends, keeps the map consistent, walks only over tiles of its reach without
// stepping back, and attacks exactly when it ends on an attack tile.
TEST_F(AiDecisionMap, RandomMapsKeepTheRules) {
  std::mt19937 rng(7);
  const char terrain[] = "......^%#";
  for (int trial = 0; trial < 3000; ++trial) {
    Scene s;
    s.rows.assign(11, std::string(20, '.'));
    const int walls = int(rng() % 40);
    for (int y = 0; y < 11; ++y)
      for (int x = 0; x < 20; ++x) s.rows[y][x] = int(rng() % 100) < walls ? '#' : terrain[rng() % 8];
    auto freeTile = [&](char unit) {
      for (;;) {
        const int x = int(rng() % 20), y = int(rng() % 11);
        if (s.rows[y][x] == '.' || s.rows[y][x] == '^' || s.rows[y][x] == '%') {
          s.rows[y][x] = unit;
          return;
        }
      }
    };
    freeTile('E');
    const int party = 1 + int(rng() % 10);
    for (int i = 0; i < party; ++i) freeTile(char('0' + i));
    const int others = int(rng() % 6);
    for (int i = 0; i < others; ++i) freeTile('e');
    s.shape = int(rng() % 8);
    s.range = int(rng() % 7);
    s.move = int(rng() % 7);
    for (int i = 0; i < party; ++i) s.party.push_back({i, int(rng() % 4), 1 + int(rng() % 20), 20});
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_TRUE(ai_scene::Build(form, s));
    Grid reachBefore;
    for (int c = 0; c < GridCells; ++c) reachBefore[c] = form.ReachGrid[c];

    form.EnemyDecision();

    const PDATA& e = form.Units[form.ActingEnemy];
    ASSERT_EQ(ai_scene::CheckGrids(form), "");
    ASSERT_LT(form.CurrentUnit, party);
    ASSERT_EQ(form.HoverItem, form.CurrentUnit);
    ASSERT_EQ(reachBefore[Cell(e.X, e.Y)], 1) << "ended off its reach";
    ASSERT_EQ(form.ChoiceFlag == 1, form.ReachGrid[Cell(e.X, e.Y)] == 3);
    if (s.shape > 2) {
      ASSERT_EQ(form.ChoiceFlag, 0);
    }
    for (int c = 0; c < GridCells; ++c) {
      ASSERT_EQ(form.ReachGrid[c] & 1, reachBefore[c]) << "movement marks kept";
      if (form.AiGrid[c] == 1) {
        ASSERT_EQ(reachBefore[c], 1) << "left a tile it could not reach";
      }
    }
    ASSERT_EQ(form.AiGrid[Cell(e.X, e.Y)], 0) << "stepped back";
  }
}

}  // namespace
