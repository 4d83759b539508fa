// The enemy's reach maps: the three checks and the two markers, on maps
// drawn as text, and against the literal walks on random maps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "AiOracle.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "rules/Rules.h"
#include "support/BattleBuilder.h"

namespace {

// '#' wall (value 0), '.' passable 0, '1'..'3' passable with that value,
// 'w' a wall holding 1 (never stood on, but checks must not see through it
// unless they ignore walls).
void Draw(TForm1& f, const std::vector<std::string>& rows) {
  ASSERT_TRUE(battletest::WholeMap(rows));
  battletest::BattleBuilder<TForm1> b(f);
  b.Terrain(rows, [](char ch) { return (ch == '#' || ch == 'w') ? 255 : 1; });
  b.ForEachTile(rows, [&](int x, int y, char ch) {
    f.ReachGrid[Cell(x, y)] = ch == 'w' ? 1 : (ch >= '0' && ch <= '3') ? ch - '0' : 0;
  });
}

class AiReachMaps : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};

  enum class Check { Diamond, DiamondOpen, Lines };
  bool Found(Check which, int r, int x, int y) {
    if (which == Check::Diamond) return rules::CheckDiamond(form, r, x, y);
    if (which == Check::DiamondOpen) return rules::CheckDiamondOpen(form, r, x, y);
    return rules::CheckLines(form, r, x, y);
  }
  int MarkedCount() {
    int n = 0;
    for (int c = 0; c < GridCells; ++c) n += form.ReachGrid[c] >= 2;
    return n;
  }
};

// clang-format off
const std::vector<std::string> kOpenMap(11, std::string(20, '.'));

TEST_F(AiReachMaps, DiamondRangeOneSeesOnlyPassableNeighbours) {
  // A 1 diagonal to the start, and one beyond a wall: neither is a step away.
  Draw(form, {"....................",
              "....................",
              "....................",
              "....................",
              "......1.............",
              ".....#.1............",
              "....................",
              "....................",
              "....................",
              "....................",
              "....................",});
  EXPECT_FALSE(Found(Check::Diamond, 1, 5, 5));  // start on the wall itself
  EXPECT_FALSE(Found(Check::Diamond, 1, 6, 6));
  EXPECT_TRUE(Found(Check::Diamond, 1, 6, 5));
  EXPECT_FALSE(Found(Check::Diamond, 0, 6, 5));
  EXPECT_FALSE(Found(Check::Diamond, -3, 6, 5));
  // A 1 on a wall is never stepped on by the walled check.
  Draw(form, {"....................",
              "....................",
              "....................",
              "....................",
              "....................",
              "......w.............",
              "....................",
              "....................",
              "....................",
              "....................",
              "....................",});
  EXPECT_FALSE(Found(Check::Diamond, 3, 7, 5));
  EXPECT_TRUE(Found(Check::DiamondOpen, 1, 7, 5));
}

TEST_F(AiReachMaps, WallLongerThanRangeHidesTheOne) {
  // From (2, 5) the 1 at (6, 5) is 4 steps away straight through the wall,
  // 12 steps round it.
  Draw(form, {"....#...............",
              "....#...............",
              "....#...............",
              "....#...............",
              "....#...............",
              "....#.1.............",
              "....#...............",
              "....#...............",
              "....#...............",
              "....#...............",
              "....#...............",});
  EXPECT_FALSE(Found(Check::Diamond, 6, 2, 5));
  EXPECT_TRUE(Found(Check::DiamondOpen, 4, 2, 5));
  EXPECT_FALSE(Found(Check::DiamondOpen, 3, 2, 5));
  EXPECT_FALSE(Found(Check::Diamond, 30, 2, 5));
  // A gap at the top: round it is 7 steps to the gap and 7 on.
  form.TerrainGrid[Cell(4, 0)] = 1;
  EXPECT_FALSE(Found(Check::Diamond, 13, 2, 5));
  EXPECT_TRUE(Found(Check::Diamond, 14, 2, 5));
}

TEST_F(AiReachMaps, StartTileCountsFromRangeTwo) {
  Draw(form, kOpenMap);
  form.ReachGrid[Cell(8, 4)] = 1;  // only the start holds a 1
  EXPECT_FALSE(Found(Check::Diamond, 1, 8, 4));
  EXPECT_TRUE(Found(Check::Diamond, 2, 8, 4));
  EXPECT_TRUE(Found(Check::DiamondOpen, 2, 8, 4));
  EXPECT_FALSE(Found(Check::Lines, 20, 8, 4));  // lines never look at the start

  rules::MarkDiamond(form, 1, 8, 4);
  EXPECT_EQ(form.ReachGrid[Cell(8, 4)], 1);
  EXPECT_EQ(MarkedCount(), 4);
  rules::MarkDiamond(form, 2, 8, 4);
  EXPECT_EQ(form.ReachGrid[Cell(8, 4)], 3);
  EXPECT_EQ(MarkedCount(), 13);  // 12 tiles within 2 steps, and the start

  // Walled in: no walk can step out and back, the start stays as it is.
  Draw(form, kOpenMap);
  form.ReachGrid[Cell(8, 4)] = 1;
  for (auto [x, y] : {std::pair{7, 4}, {9, 4}, {8, 3}, {8, 5}}) form.TerrainGrid[Cell(x, y)] = 255;
  EXPECT_FALSE(Found(Check::Diamond, 5, 8, 4));
  EXPECT_TRUE(Found(Check::DiamondOpen, 2, 8, 4));  // walls do not matter to it
  rules::MarkDiamond(form, 5, 8, 4);
  EXPECT_EQ(MarkedCount(), 0);

  // A start on a wall is not stepped back onto either.
  Draw(form, kOpenMap);
  form.TerrainGrid[Cell(8, 4)] = 255;
  form.ReachGrid[Cell(8, 4)] = 1;
  EXPECT_FALSE(Found(Check::Diamond, 4, 8, 4));
  rules::MarkDiamond(form, 2, 8, 4);
  EXPECT_EQ(form.ReachGrid[Cell(8, 4)], 1);
  EXPECT_EQ(MarkedCount(), 12);
}

TEST_F(AiReachMaps, MarkerLeavesTwoAndThreeAndGoesThrough) {
  Draw(form, {"....................",
              "....................",
              "....................",
              "....................",
              "....................",
              "...32.1.............",
              "....................",
              "....................",
              "....................",
              "....................",
              "....................",});
  // From (5, 5): (4, 5) holds 2, (3, 5) holds 3 beyond it, (6, 5) holds 1.
  rules::MarkDiamond(form, 3, 5, 5);
  EXPECT_EQ(form.ReachGrid[Cell(4, 5)], 2);
  EXPECT_EQ(form.ReachGrid[Cell(3, 5)], 3);
  EXPECT_EQ(form.ReachGrid[Cell(2, 5)], 2);  // reached through them
  EXPECT_EQ(form.ReachGrid[Cell(6, 5)], 3);
  EXPECT_EQ(form.ReachGrid[Cell(5, 5)], 2);  // the start, stepped out and back

  // Applying a marker again changes nothing.
  auto unchangedBySecondRun = [&](auto mark) {
    Grid once;
    for (int c = 0; c < GridCells; ++c) once[c] = form.ReachGrid[c];
    mark();
    for (int c = 0; c < GridCells; ++c)
      if (form.ReachGrid[c] != once[c]) return false;
    return true;
  };
  EXPECT_TRUE(unchangedBySecondRun([&] { rules::MarkDiamond(form, 3, 5, 5); }));
  Draw(form, kOpenMap);
  form.ReachGrid[Cell(5, 2)] = 1;
  rules::MarkLines(form, 4, 5, 5);
  EXPECT_EQ(form.ReachGrid[Cell(5, 2)], 3);
  EXPECT_TRUE(unchangedBySecondRun([&] { rules::MarkLines(form, 4, 5, 5); }));
}

TEST_F(AiReachMaps, MarkLinesToTheEdgesAndWalls) {
  Draw(form, kOpenMap);
  rules::MarkLines(form, 20, 0, 5);
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      const bool onLine = (y == 5 && x >= 1) || (x == 0 && y != 5);
      EXPECT_EQ(form.ReachGrid[Cell(x, y)], onLine ? 2 : 0) << x << "," << y;
    }

  Draw(form, kOpenMap);
  form.TerrainGrid[Cell(3, 5)] = 255;
  rules::MarkLines(form, 20, 0, 5);
  EXPECT_EQ(form.ReachGrid[Cell(2, 5)], 2);
  for (int x = 3; x < MapW; ++x) EXPECT_EQ(form.ReachGrid[Cell(x, 5)], 0) << x;

  // Range limits each line; units do not matter.
  Draw(form, kOpenMap);
  form.KindGrid[Cell(10, 4)] = 3;
  rules::MarkLines(form, 2, 10, 5);
  EXPECT_EQ(MarkedCount(), 8);
  EXPECT_EQ(form.ReachGrid[Cell(10, 3)], 2);
  EXPECT_EQ(form.ReachGrid[Cell(10, 2)], 0);
}

TEST_F(AiReachMaps, CheckLinesLooksPastZerosAndTwos) {
  Draw(form, {"....................",
              "....................",
              "....................",
              "....................",
              "....................",
              "..102...............",
              "....................",
              "....................",
              "....................",
              "....................",
              "....................",});
  // clang-format on
  // From (5, 5) leftwards: 2 at distance 1, 0 at 2, 1 at 3.
  EXPECT_FALSE(Found(Check::Lines, 2, 5, 5));
  EXPECT_TRUE(Found(Check::Lines, 3, 5, 5));
  form.TerrainGrid[Cell(4, 5)] = 255;  // the line ends before it
  EXPECT_FALSE(Found(Check::Lines, 20, 5, 5));
  // Diagonals are not lines.
  Draw(form, kOpenMap);
  form.ReachGrid[Cell(6, 6)] = 1;
  EXPECT_FALSE(Found(Check::Lines, 20, 5, 5));
  EXPECT_TRUE(Found(Check::Lines, 20, 6, 0));
}

// Every operation against its literal walk, on random maps: walls, values
// 0..3 (the checks see mostly 0 and 1 in play, the markers may meet their
// own marks), ranges -1..6, starts anywhere, including on walls.
TEST_F(AiReachMaps, MatchTheLiteralWalksOnRandomMaps) {
  std::mt19937 rng(20261218);
  for (int trial = 0; trial < 1500; ++trial) {
    const int wallPercent = int(rng() % 60);
    const bool onlyZeroOne = rng() % 2 == 0;
    for (int c = 0; c < GridCells; ++c) {
      form.TerrainGrid[c] = int(rng() % 100) < wallPercent ? 255 : int(rng() % 4);
      form.ReachGrid[c] = onlyZeroOne ? int(rng() % 8 == 0) : int(rng() % 4);
    }
    const int r = int(rng() % 8) - 1;
    const int x = int(rng() % MapW), y = int(rng() % MapH);
    SCOPED_TRACE("trial " + std::to_string(trial) + " r " + std::to_string(r) + " at " + std::to_string(x) + "," +
                 std::to_string(y));

    Grid reach;
    for (int c = 0; c < GridCells; ++c) reach[c] = form.ReachGrid[c];
    int flag = 0;
    ai_oracle::CheckDiamond(form.TerrainGrid, reach, flag, r, x, y);
    EXPECT_EQ(Found(Check::Diamond, r, x, y), flag == 1) << "diamond";
    flag = 0;
    ai_oracle::CheckDiamondOpen(form.TerrainGrid, reach, flag, r, x, y);
    EXPECT_EQ(Found(Check::DiamondOpen, r, x, y), flag == 1) << "open diamond";
    flag = 0;
    ai_oracle::CheckLines(form.TerrainGrid, reach, flag, r, x, y);
    EXPECT_EQ(Found(Check::Lines, r, x, y), flag == 1) << "lines";
    for (int c = 0; c < GridCells; ++c) ASSERT_EQ(form.ReachGrid[c], reach[c]) << "a check wrote";

    ai_oracle::MarkDiamond(form.TerrainGrid, reach, r, x, y);
    rules::MarkDiamond(form, r, x, y);
    for (int c = 0; c < GridCells; ++c) ASSERT_EQ(form.ReachGrid[c], reach[c]) << "diamond cell " << c;
    ai_oracle::MarkLines(form.TerrainGrid, reach, r, x, y);
    rules::MarkLines(form, r, x, y);
    for (int c = 0; c < GridCells; ++c) ASSERT_EQ(form.ReachGrid[c], reach[c]) << "lines cell " << c;
  }
}

}  // namespace
