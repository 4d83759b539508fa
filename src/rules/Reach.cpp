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
    case 0:
    case 6: {
      // Diamond through passable tiles; units neither stop nor mark it.
      bool marked[GridCells] = {};
      flood::StepWalkSet(
          x, y, r, [&s](int c) { return Passable(s.TerrainGrid, c); }, marked);
      const int mark = skill.Reach == 0 ? 1 : 2;
      for (int c = 0; c < GridCells; ++c)
        if (marked[c]) s.ReachGrid[c] = mark;
      if (skill.Reach == 6) s.ReachGrid[Cell(x, y)] = 1;
      break;
    }
    case 1:
    case 2:
    case 5: {
      const bool stopAtUnit = skill.Reach == 5;
      for (int k = 0; k < 4; ++k) {
        for (int i = 1; i <= r; ++i) {
          const int tx = x + flood::StepX[k] * i, ty = y + flood::StepY[k] * i;
          if (!OnMap(tx, ty) || !Passable(s.TerrainGrid, Cell(tx, ty))) break;
          s.ReachGrid[Cell(tx, ty)] = 1;
          if (stopAtUnit && s.KindGrid[Cell(tx, ty)] != Nothing) break;
        }
      }
      break;
    }
    case 3: {
      // Up-left, up-right, down-left, down-right, one ring at a time; each
      // diagonal ends on its own.
      constexpr int dx[4] = {-1, 1, -1, 1};
      constexpr int dy[4] = {-1, -1, 1, 1};
      bool ended[4] = {false, false, false, false};
      for (int i = 1; i <= r; ++i) {
        for (int k = 0; k < 4; ++k) {
          if (ended[k]) continue;
          const int tx = x + dx[k] * i, ty = y + dy[k] * i;
          if (!OnMap(tx, ty) || !Passable(s.TerrainGrid, Cell(tx, ty))) {
            ended[k] = true;
            continue;
          }
          s.ReachGrid[Cell(tx, ty)] = 1;
          if (s.KindGrid[Cell(tx, ty)] != Nothing) ended[k] = true;
        }
      }
      break;
    }
    case 4: {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int tx = x + dx, ty = y + dy;
          if (OnMap(tx, ty) && Passable(s.TerrainGrid, Cell(tx, ty))) s.ReachGrid[Cell(tx, ty)] = 2;
        }
      s.ReachGrid[Cell(x, y)] = 1;
      break;
    }
    default: break;  // no such shape: nothing can be targeted
  }
}

}  // namespace rules
