// Movement and skill reach: hand-made boards for each shape, and the fast
// searches compared with the literal path-exploring walks on random maps.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ReachOracle.h"
#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "support/BattleBuilder.h"

namespace {

// A board drawn in characters, one string per map row (missing columns and
// rows take `fill`):
//   '.' cost 1, '0'..'9' that cost, '#' impassable,
//   'U' the acting unit (slot 0, party), 'a' an ally, 'e' an enemy (cost 1).
struct Board {
  plat::HeadlessHost host;
  TForm1 form{host};
  // The form is built on the host, so the host has to stand first: members are constructed in
  // declaration order and destroyed in reverse, and the form never outlives it.
  int ux = -1, uy = -1;

  Board(const std::vector<std::string>& rows, char fill) {
    battletest::BattleBuilder<TForm1> b(form);
    b.Open().Terrain(
        rows, [](char c) { return c == '#'               ? 255
                                  : c >= '0' && c <= '9' ? c - '0'
                                                         : 1; }, fill);
    // Slot 0 is kept for 'U' wherever it stands in the drawing; the other units take 1, 2, 3 and
    // so on in the order the tiles are visited.
    int slot = 1;
    b.ForEachTile(
        rows,
        [&](int x, int y, char c) {
          PDATA u;
          if (c == 'U')
            b.Put(0, 0, u, x, y), ux = x, uy = y;
          else if (c == 'a')
            b.Put(slot++, 1, u, x, y);
          else if (c == 'e')
            b.Put(slot++, 8, u, x, y);
        },
        fill);
    // The next free slot doubles as the count, slot 0 included: one 'U' and two others leave 3.
    form.UnitCount = slot;
  }

  // SkillReach takes a unit and one of its skill slots, not a skill number. Slot 1 of unit 0 is
  // pointed at table entry 7, which carries the shape and range.
  void Skill(int shape, int range) {
    form.Skills[7].Reach = shape;
    form.Skills[7].Range = range;
    form.Units[0].Skill[1] = 7;
    form.SkillReach(0, 1);
  }

  // The marks as rows of '.', '1', '2'.
  std::vector<std::string> Marks() const {
    // Rows come first here, so a mark is at [y][x], while the grid is addressed by Cell(x, y).
    std::vector<std::string> out(MapH, std::string(MapW, '.'));
    for (int x = 0; x < MapW; ++x)
      for (int y = 0; y < MapH; ++y) {
        const int v = form.ReachGrid[Cell(x, y)];
        out[y][x] = v == 0 ? '.' : char('0' + v);
      }
    return out;
  }
};

// Pads a short drawing with '.' to the size Marks returns, since whole boards are compared. An
// empty list therefore expects no marks at all, and text beyond the map is dropped.
std::vector<std::string> Expand(const std::vector<std::string>& rows) {
  std::vector<std::string> out(MapH, std::string(MapW, '.'));
  for (int y = 0; y < int(rows.size()) && y < MapH; ++y)
    for (int x = 0; x < int(rows[y].size()) && x < MapW; ++x) out[y][x] = rows[y][x];
  return out;
}

int CountMarks(const TForm1& f, int value) {
  int n = 0;
  for (int c = 0; c < GridCells; ++c) n += f.ReachGrid[c] == value;
  return n;
}

// Both drawings may be cut short, but differently: `fill` completes the map, while missing parts
// of `expected` mean unmarked tiles.
struct ReachCase {
  const char* name;
  std::vector<std::string> map;
  char fill;
  int shape;  // -100 = movement with budget `range`
  int range;
  std::vector<std::string> expected;
};

// Lies outside the shape values under test, so the case with shape -1 still goes through the skill
// search.
constexpr int MoveCase = -100;

// Costs are paid on entering a tile. In "U31" with budget 3 the first step costs 3 and leaves 0,
// so the tile of cost 1 behind it stays unmarked, as does the 4 below the unit. In the way-round
// case the direct step costs 9 of 5, but five steps of cost 1 lead down and around to the far
// side.
const ReachCase kCases[] = {
    {"move 0 marks only the own tile", {"", "", "..U"}, '.', MoveCase, 0, {"", "", "..1"}},
    {"a cost equal to the rest is paid, one more is not", {"U31", "4##"}, '#', MoveCase, 3, {"11."}},
    {"the cheap way round reaches what a costly step cannot",
     {"U9..", "1#1.", "111."},
     '#',
     MoveCase,
     5,
     {"1", "1.1", "1111"}},
    {"allies block a corridor", {"Ua...."}, '#', MoveCase, 6, {"1"}},
    {"enemies block a corridor", {"Ue...."}, '#', MoveCase, 6, {"1"}},
    {"units in the way are walked around", {"U.a..", "....."}, '#', MoveCase, 6, {"11.11", "11111"}},
    {"cost-0 tiles cost nothing (the walk would never end)",
     {"U0000#", "00000#", "00e00#", "00000#"},
     '#',
     MoveCase,
     0,
     {"11111", "11111", "11.11", "11111"}},
    {"cost-0 tiles after a paid step", {"U200000#3"}, '#', MoveCase, 2, {"1111111"}},
    {"an impassable tile is never entered", {"U#.."}, '#', MoveCase, 6, {"1"}},

    {"diamond R1: the neighbours, not the user", {"", "", "..U"}, '.', 0, 1, {"", "..1", ".1.1", "..1"}},
    {"diamond R2: the user too (out and back)",
     {"", "", "", "...U"},
     '.',
     0,
     2,
     {"", "...1", "..111", ".11111", "..111", "...1"}},
    {"diamond R2 walled in: nothing at all", {"...#", "..#U#", "...#"}, '.', 0, 2, {}},
    {"diamond R1 marks unit tiles too", {"", ".eU", ""}, '.', 0, 1, {"..1", ".1.1", "..1"}},
    {"diamond passes over units and around walls", {"U.e#.", "...#."}, '#', 0, 4, {"111", "111"}},
    {"area R3 from the middle: 24 area tiles and the user",
     {"", "", "", "", "", "..........U"},
     '.',
     6,
     3,
     {"", "", "..........2", ".........222", "........22222", ".......2221222", "........22222", ".........222",
      "..........2"}},
    {"area R1 beside a wall", {"U#", ".#"}, '.', 6, 1, {"1", "2"}},

    {"lines pass over units and stop before a wall", {"", "Uee#e...."}, '#', 1, 5, {"", ".11"}},
    {"shape 2 marks like shape 1", {"", "Uee#e...."}, '#', 2, 5, {"", ".11"}},
    {"shape 5 stops at the first unit", {"", "Uee#e...."}, '#', 5, 5, {"", ".1"}},
    {"lines run to the map edge",
     {"", "...U"},
     '.',
     1,
     20,
     {"...1", "111.1111111111111111", "...1", "...1", "...1", "...1", "...1", "...1", "...1", "...1", "...1"}},
    {"four lines of length R", {"", "", "", "...U..."}, '.', 1, 2, {"", "...1", "...1", ".11.11", "...1", "...1"}},

    {"diagonals from a corner end at a unit", {"U", "", "..e"}, '.', 3, 20, {"", ".1", "..1"}},
    {"diagonals end before a wall, each on its own",
     {"", ".#.#", "..U", ".e.1"},
     '.',
     3,
     3,
     {"", "", "", ".1.1", "....1", ".....1"}},
    {"square in a corner", {"U"}, '.', 4, 0, {"12", "22"}},
    {"square leaves walls at 0", {"#..", ".U.", "..#"}, '.', 4, 9, {".22", "212", "22."}},

    {"shape 7 marks nothing", {"U"}, '.', 7, 3, {}},
    {"shape 8 marks nothing", {"U"}, '.', 8, 3, {}},
    {"a negative shape marks nothing", {"U"}, '.', -1, 3, {}},
};

// Each case gets its own board, so no marks or units carry over from the case before.
TEST(Reach, Cases) {
  for (const ReachCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Board b(c.map, c.fill);
    // A fatal check: a drawing without 'U' ends the whole test, not just this case.
    ASSERT_GE(b.ux, 0);
    if (c.shape == MoveCase) {
      b.form.Units[0].Move = c.range;
      b.form.MoveReach(0);
    } else {
      b.Skill(c.shape, c.range);
    }
    std::vector<std::string> expected = Expand(c.expected);
    EXPECT_EQ(b.Marks(), expected);
  }
}

TEST(Reach, AreaR3CountsAndUserTile) {
  Board b({"", "", "", "", "", "..........U"}, '.');
  b.Skill(6, 3);
  // A diamond of radius 3 holds 1 + 4 * (1 + 2 + 3) = 25 tiles; the user's own is marked 1 instead
  // of 2, which leaves 24.
  EXPECT_EQ(CountMarks(b.form, 2), 24);
  EXPECT_EQ(CountMarks(b.form, 1), 1);
  EXPECT_EQ(b.form.ReachGrid[Cell(10, 5)], 1);
}

// The searches run on one form in turn: 25 marks, then a move of 0 that may leave only the own
// tile, then a shape that marks nothing and still has to wipe that last mark.
TEST(Reach, NewReachClearsTheOldMarks) {
  Board b({"", "", "", "", "", "..........U"}, '.');
  b.Skill(6, 3);
  b.form.Units[0].Move = 0;
  b.form.MoveReach(0);
  EXPECT_EQ(CountMarks(b.form, 1), 1);
  EXPECT_EQ(CountMarks(b.form, 2), 0);
  b.Skill(9, 3);
  EXPECT_EQ(CountMarks(b.form, 1) + CountMarks(b.form, 2), 0);
}

// ---- the fast searches against the literal walks -------------------------

struct RandomMap {
  // Both arrays use the form's cell order, so Load can copy them index by index and the reference
  // walk can read them directly.
  int terrain[GridCells];
  int kind[GridCells];
  int ux, uy;
};

// A whole open map: costs 1..4 with walls and units scattered.
RandomMap OpenRandomMap(std::mt19937& rng) {
  RandomMap m;
  std::uniform_int_distribution<int> pick(0, 99);
  for (int c = 0; c < GridCells; ++c) {
    const int p = pick(rng);
    // One draw from 0 to 99 gives 15% walls, 40% cost 1, 20% cost 2, 15% cost 3 and 10% cost 4.
    m.terrain[c] = p < 15 ? 255 : p < 55 ? 1 : p < 75 ? 2 : p < 90 ? 3 : 4;
    const int q = pick(rng);
    m.kind[c] = q < 8 ? 1 : q < 16 ? 9 : Nothing;
  }
  m.ux = std::uniform_int_distribution<int>(0, MapW - 1)(rng);
  m.uy = std::uniform_int_distribution<int>(0, MapH - 1)(rng);
  // Set last, so it replaces any unit drawn for this tile. The terrain is left alone, so the user
  // may stand on a wall.
  m.kind[Cell(m.ux, m.uy)] = 0;
  return m;
}

// A walled map with one small pocket of cheap tiles, cost 0 among them.
// Returns the number of tiles the unit could ever enter, the depth every
// simple path fits in.
int PocketRandomMap(std::mt19937& rng, RandomMap& m) {
  std::uniform_int_distribution<int> pick(0, 99);
  for (int c = 0; c < GridCells; ++c) m.terrain[c] = 255, m.kind[c] = Nothing;
  // At most 4 by 3 tiles, which keeps the number of paths through cost-0 tiles small enough to
  // explore.
  const int w = std::uniform_int_distribution<int>(1, 4)(rng);
  const int h = std::uniform_int_distribution<int>(1, 3)(rng);
  // The upper bounds subtract the pocket's size, so it lies wholly on the map.
  const int x0 = std::uniform_int_distribution<int>(0, MapW - w)(rng);
  const int y0 = std::uniform_int_distribution<int>(0, MapH - h)(rng);
  int enterable = 0;
  for (int x = x0; x < x0 + w; ++x)
    for (int y = y0; y < y0 + h; ++y) {
      const int p = pick(rng);
      m.terrain[Cell(x, y)] = p < 10 ? 255 : p < 50 ? 0 : p < 80 ? 1 : 2;
      if (pick(rng) < 12) m.kind[Cell(x, y)] = 8;
      if (m.terrain[Cell(x, y)] != 255 && m.kind[Cell(x, y)] == Nothing) ++enterable;
    }
  m.ux = std::uniform_int_distribution<int>(x0, x0 + w - 1)(rng);
  m.uy = std::uniform_int_distribution<int>(y0, y0 + h - 1)(rng);
  // The own tile was counted if it was free, but the unit fills it and cannot enter it again. This
  // has to be tested before the next line overwrites the kind.
  if (m.kind[Cell(m.ux, m.uy)] == Nothing && m.terrain[Cell(m.ux, m.uy)] != 255) --enterable;
  m.kind[Cell(m.ux, m.uy)] = 0;
  // One level more than the count: a simple path enters each tile at most once and each level of
  // the walk makes one step, so the limit is at least 1 and at most 12.
  return enterable + 1;
}

// Overwrites every terrain and kind cell, so a form can be reused from round to round. Other units
// exist only as kinds in the grid; just slot 0 is filled in as a unit.
void Load(TForm1& f, const RandomMap& m) {
  for (int c = 0; c < GridCells; ++c) {
    f.TerrainGrid[c] = m.terrain[c];
    f.KindGrid[c] = m.kind[c];
  }
  f.Units[0].X = m.ux;
  f.Units[0].Y = m.uy;
  f.Units[0].Kind = 0;
  f.Units[0].Alive = 1;
}

::testing::AssertionResult SameMarks(const TForm1& f, const int* expected) {
  // Cells run column by column, so dividing by MapH gives x and the remainder y. Only the first
  // difference is reported.
  for (int c = 0; c < GridCells; ++c)
    if (f.ReachGrid[c] != expected[c])
      return ::testing::AssertionFailure() << "tile (" << c / MapH << ", " << c % MapH << "): got " << f.ReachGrid[c]
                                           << ", the walk marks " << expected[c];
  return ::testing::AssertionSuccess();
}

TEST(Reach, MovementMatchesTheWalkOnRandomMaps) {
  plat::HeadlessHost host;
  TForm1 form(host);
  // The fixed seed repeats the same maps on each run with the same standard library, so the round
  // number in a failure message finds its map again.
  std::mt19937 rng(20261218);
  int reference[GridCells];
  for (int round = 0; round < 1500; ++round) {
    const RandomMap m = OpenRandomMap(rng);
    Load(form, m);
    // Budgets 0 to 6. With costs of at least 1 a path has at most 6 steps, so the plain walk
    // follows no more than 4^6 = 4096 paths of full length.
    const int move = round % 7;
    form.Units[0].Move = move;
    form.MoveReach(0);
    oracle::MoveReach({m.terrain, m.kind, reference}, m.ux, m.uy, move);
    ASSERT_TRUE(SameMarks(form, reference)) << "round " << round << ", Move " << move;
  }
}

TEST(Reach, MovementMatchesTheWalkWithCostZeroTiles) {
  plat::HeadlessHost host;
  TForm1 form(host);
  std::mt19937 rng(7);
  int reference[GridCells];
  for (int round = 0; round < 1500; ++round) {
    RandomMap m;
    // Fills the map and gives the depth limit passed to the reference walk below; without it, two
    // neighbouring cost-0 tiles would be walked back and forth forever.
    const int depth = PocketRandomMap(rng, m);
    Load(form, m);
    const int move = round % 5;
    form.Units[0].Move = move;
    form.MoveReach(0);
    oracle::MoveReach({m.terrain, m.kind, reference}, m.ux, m.uy, move, depth);
    ASSERT_TRUE(SameMarks(form, reference)) << "round " << round << ", Move " << move;
  }
}

TEST(Reach, SkillShapesMatchTheWalkOnRandomMaps) {
  plat::HeadlessHost host;
  TForm1 form(host);
  std::mt19937 rng(99);
  int reference[GridCells];
  for (int round = 0; round < 600; ++round) {
    // Not const, because the user's tile may become a wall before both searches read the map. A
    // diamond of range 2 then cannot step back onto it, while shape 6 still marks it 1.
    RandomMap m = OpenRandomMap(rng);
    // Now and then the user stands on a wall: the diamonds' own-tile rule.
    if (round % 10 == 0) m.terrain[Cell(m.ux, m.uy)] = 255;
    Load(form, m);
    // The range includes -1, 7 and 8, for which the reference leaves an empty grid; the form is
    // not reset between shapes, so old marks would show.
    for (int shape = -1; shape <= 8; ++shape) {
      // Lines and diagonals grow only linearly with the range, so they are tried up to 20. The
      // diamonds branch four ways at each step and stop at 5, about 4^5 = 1024 longest paths.
      const int r = shape == 1 || shape == 2 || shape == 5 || shape == 3 ? round % 21 : round % 6;
      form.Skills[3].Reach = shape;
      form.Skills[3].Range = r;
      form.Units[0].Skill[2] = 3;
      form.SkillReach(0, 2);
      oracle::SkillReach({m.terrain, m.kind, reference}, m.ux, m.uy, shape, r);
      ASSERT_TRUE(SameMarks(form, reference)) << "round " << round << ", shape " << shape << ", R " << r;
    }
  }
}

}  // namespace
