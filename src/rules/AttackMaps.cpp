// The enemy's target-finding maps over ReachGrid, which holds the acting
// enemy's movement reach (1) when its turn begins.
//
// The checks answer "could the enemy stand within R steps (or on a line
// within R) of this tile?" by looking for a cell of value exactly 1. The
// markers add 2 to every cell of value 0 or 1 that the skill covers from
// the tile, so a reachable tile from which the
// skill hits becomes 3 (an attack tile) and a cell is never raised twice.
//
// The diamond shapes are the set of tiles that every walk of 1..R steps
// visits (a walk may turn back, so the start itself counts once R >= 2);
// a breadth-first search gives that set without walking every path.
// Units play no part here: they neither stop nor block anything.
#include "battle/Flood.h"
#include "rules/Rules.h"

namespace rules {

namespace {

// Tiles covered by a diamond of r steps from (x, y). With open set, every
// tile inside the map may be stepped on; otherwise only passable ones.
void DiamondSet(const Grid& terrain, int r, int x, int y, bool open, bool out[GridCells]) {
  if (open)
    flood::StepWalkSet(
        x, y, r, [](int) { return true; }, out);
  else
    flood::StepWalkSet(
        x, y, r, [&terrain](int c) { return terrain[c] != 255; }, out);
}

bool DiamondFindsOne(const Grid& terrain, const Grid& reach, int r, int x, int y, bool open) {
  bool covered[GridCells] = {};
  DiamondSet(terrain, r, x, y, open, covered);
  for (int c = 0; c < GridCells; ++c)
    if (covered[c] && reach[c] == 1) return true;
  return false;
}

// Calls visit(cell) for each tile on the four straight lines from (x, y), at
// distance 1..r, each line ending at the map edge or an impassable tile.
template <class Visit>
void ForEachLineTile(const Grid& terrain, int r, int x, int y, Visit visit) {
  for (int k = 0; k < 4; ++k) {
    for (int i = 1; i <= r; ++i) {
      const int tx = x + flood::StepX[k] * i, ty = y + flood::StepY[k] * i;
      if (!OnMap(tx, ty) || terrain[Cell(tx, ty)] == 255) break;
      visit(Cell(tx, ty));
    }
  }
}

// The markers' rule: a cell of value 0 or 1 is raised by 2, any other
// value is left alone.
void Raise(int& cell) {
  if (cell == 0 || cell == 1) cell += 2;
}

}  // namespace

bool CheckDiamond(const BattleState& s, int r, int x, int y) {
  return DiamondFindsOne(s.TerrainGrid, s.ReachGrid, r, x, y, false);
}

bool CheckDiamondOpen(const BattleState& s, int r, int x, int y) {
  return DiamondFindsOne(s.TerrainGrid, s.ReachGrid, r, x, y, true);
}

bool CheckLines(const BattleState& s, int r, int x, int y) {
  bool found = false;
  ForEachLineTile(s.TerrainGrid, r, x, y, [&](int c) {
    if (s.ReachGrid[c] == 1) found = true;
  });
  return found;
}

void MarkDiamond(BattleState& s, int r, int x, int y) {
  bool covered[GridCells] = {};
  DiamondSet(s.TerrainGrid, r, x, y, false, covered);
  for (int c = 0; c < GridCells; ++c)
    if (covered[c]) Raise(s.ReachGrid[c]);
}

void MarkLines(BattleState& s, int r, int x, int y) {
  ForEachLineTile(s.TerrainGrid, r, x, y, [&s](int c) { Raise(s.ReachGrid[c]); });
}

}  // namespace rules
