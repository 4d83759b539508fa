// Movement and skill reach: which tiles a unit may move to, and which tiles
// a skill may target or covers, marked into ReachGrid.
//
// Movement is a cheapest-path search and the diamond shapes a breadth-first
// search; both mark exactly the tiles that walking every path within the
// budget would mark (tiles of cost 0 included, where such a walk would
// never end).
#include "battle/Flood.h"
#include "rules/Rules.h"

namespace rules {

namespace {

bool Passable(const Grid& terrain, int c) { return terrain[c] != 255; }
bool PassableAt(const BattleState& s, int x, int y) { return OnMap(x, y) && Passable(s.TerrainGrid, Cell(x, y)); }

// Shapes 0 and 6: a diamond of r steps through passable tiles; units
// neither stop nor mark it. Shape 6 covers (2) it and targets its user.
void MarkDiamondShape(BattleState& s, int x, int y, int r, bool userTargeted) {
  bool marked[GridCells] = {};
  flood::StepWalkSet(
      x, y, r, [&s](int c) { return Passable(s.TerrainGrid, c); }, marked);
  const int mark = userTargeted ? 2 : 1;
  for (int c = 0; c < GridCells; ++c)
    if (marked[c]) s.ReachGrid[c] = mark;
  if (userTargeted) s.ReachGrid[Cell(x, y)] = 1;
}

// Shapes 1, 2 and 5: the four straight lines of r tiles, each ending at a
// wall or the map's edge, and with stopAtUnit on the first unit too.
void MarkLinesShape(BattleState& s, int x, int y, int r, bool stopAtUnit) {
  for (int k = 0; k < 4; ++k) {
    for (int i = 1; i <= r; ++i) {
      const int tx = x + flood::StepX[k] * i, ty = y + flood::StepY[k] * i;
      if (!PassableAt(s, tx, ty)) break;
      s.ReachGrid[Cell(tx, ty)] = 1;
      if (stopAtUnit && s.KindGrid[Cell(tx, ty)] != Nothing) break;
    }
  }
}

// Shape 3: up-left, up-right, down-left, down-right, one ring at a time;
// each diagonal ends on its own at a wall, the edge or its first unit.
void MarkDiagonals(BattleState& s, int x, int y, int r) {
  constexpr int dx[4] = {-1, 1, -1, 1};
  constexpr int dy[4] = {-1, -1, 1, 1};
  bool ended[4] = {false, false, false, false};
  for (int i = 1; i <= r; ++i) {
    for (int k = 0; k < 4; ++k) {
      if (ended[k]) continue;
      const int tx = x + dx[k] * i, ty = y + dy[k] * i;
      if (!PassableAt(s, tx, ty)) {
        ended[k] = true;
        continue;
      }
      s.ReachGrid[Cell(tx, ty)] = 1;
      if (s.KindGrid[Cell(tx, ty)] != Nothing) ended[k] = true;
    }
  }
}

// Shape 4: the ring of eight around the user covered (2), the user targeted.
void MarkArea(BattleState& s, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (PassableAt(s, x + dx, y + dy)) s.ReachGrid[Cell(x + dx, y + dy)] = 2;
  s.ReachGrid[Cell(x, y)] = 1;
}

}  // namespace

void ClearReach(BattleState& s) {
  for (int c = 0; c < GridCells; ++c) s.ReachGrid[c] = 0;
}

void MoveReach(BattleState& s, int unit) {
  ClearReach(s);
  const PDATA& u = s.Units[unit];
  if (!OnMap(u.X, u.Y)) return;
  s.ReachGrid[Cell(u.X, u.Y)] = 1;
  // Any unit, of either side, blocks; the arithmetic alone keeps the walk
  // off impassable tiles (255 is more than any unit's Move).
  int cheapest[GridCells];
  flood::CheapestCosts(
      u.X, u.Y, u.Move, [&s](int c) { return s.TerrainGrid[c]; }, [&s](int c) { return s.KindGrid[c] == Nothing; },
      cheapest);
  for (int c = 0; c < GridCells; ++c)
    if (cheapest[c] != flood::Unreached) s.ReachGrid[c] = 1;
}

void SkillReach(BattleState& s, int unit, int slot) {
  ClearReach(s);
  const PDATA& u = s.Units[unit];
  if (slot < 0 || slot > 3) return;
  const int id = u.Skill[slot];
  if (id < 0 || id >= 50) return;
  const ADATA& skill = s.Skills[id];
  const int x = u.X, y = u.Y, r = skill.Range;
  if (!OnMap(x, y)) return;

  switch (skill.Reach) {
    case 0: MarkDiamondShape(s, x, y, r, false); break;
    case 6: MarkDiamondShape(s, x, y, r, true); break;
    case 1:
    case 2: MarkLinesShape(s, x, y, r, false); break;
    case 5: MarkLinesShape(s, x, y, r, true); break;
    case 3: MarkDiagonals(s, x, y, r); break;
    case 4: MarkArea(s, x, y); break;
    default: break;  // no such shape: nothing can be targeted
  }
}

}  // namespace rules
