// Reference reach walks for the tests: every path is explored by plain
// recursion, exactly as the rules describe the walks, with no bookkeeping
// of tiles already seen. They explode for large budgets and never end on
// tiles of cost 0, so tests use them on small budgets only; on maps with
// cost-0 tiles a depth limit (at least the number of enterable tiles, so
// every simple path still fits) keeps the walk finite without changing the
// set it marks.
#pragma once

#include <climits>

#include "battle/Data.h"

namespace oracle {

constexpr int DirX[4] = {-1, 0, 1, 0};  // left, up, right, down
constexpr int DirY[4] = {0, -1, 0, 1};

struct Maps {
  const int* terrain;
  const int* kind;
  int* reach;
};

inline void MoveWalk(const Maps& m, int budget, int x, int y, int depth = INT_MAX) {
  if (depth <= 0) return;
  for (int d = 0; d < 4; ++d) {
    const int nx = x + DirX[d], ny = y + DirY[d];
    if (!OnMap(nx, ny)) continue;
    const int rest = budget - m.terrain[Cell(nx, ny)];
    if (rest < 0) continue;
    if (m.kind[Cell(nx, ny)] != Nothing) continue;
    m.reach[Cell(nx, ny)] = 1;
    MoveWalk(m, rest, nx, ny, depth - 1);
  }
}

inline void StepWalk(const Maps& m, int mark, int r, int x, int y) {
  for (int d = 0; d < 4; ++d) {
    const int nx = x + DirX[d], ny = y + DirY[d];
    if (!OnMap(nx, ny) || r - 1 < 0) continue;
    if (m.terrain[Cell(nx, ny)] == 255) continue;
    m.reach[Cell(nx, ny)] = mark;
    StepWalk(m, mark, r - 1, nx, ny);
  }
}

inline void Clear(const Maps& m) {
  for (int c = 0; c < GridCells; ++c) m.reach[c] = 0;
}

inline void MoveReach(const Maps& m, int x, int y, int move, int depth = INT_MAX) {
  Clear(m);
  m.reach[Cell(x, y)] = 1;
  MoveWalk(m, move, x, y, depth);
}

inline bool Passable(const Maps& m, int x, int y) { return m.terrain[Cell(x, y)] != 255; }
inline bool HoldsUnit(const Maps& m, int x, int y) { return m.kind[Cell(x, y)] != Nothing; }

// The four straight lines of r tiles, each ending at a wall or the edge
// (with stopAtUnit also on its first unit).
inline void MarkLines(const Maps& m, int x, int y, int r, bool stopAtUnit) {
  for (int d = 0; d < 4; ++d)
    for (int i = 1; i <= r; ++i) {
      const int tx = x + DirX[d] * i, ty = y + DirY[d] * i;
      if (!OnMap(tx, ty) || !Passable(m, tx, ty)) break;
      m.reach[Cell(tx, ty)] = 1;
      if (stopAtUnit && HoldsUnit(m, tx, ty)) break;
    }
}

// The four diagonals, walked a step at a time, each ending at a wall, the
// edge or its first unit.
inline void MarkDiagonals(const Maps& m, int x, int y, int r) {
  const int dx[4] = {-1, 1, -1, 1}, dy[4] = {-1, -1, 1, 1};
  bool ended[4] = {};
  for (int i = 1; i <= r; ++i)
    for (int d = 0; d < 4; ++d) {
      if (ended[d]) continue;
      const int tx = x + dx[d] * i, ty = y + dy[d] * i;
      if (!OnMap(tx, ty) || !Passable(m, tx, ty)) {
        ended[d] = true;
        continue;
      }
      m.reach[Cell(tx, ty)] = 1;
      if (HoldsUnit(m, tx, ty)) ended[d] = true;
    }
}

inline void SkillReach(const Maps& m, int x, int y, int shape, int r) {
  Clear(m);
  switch (shape) {
    case 0: StepWalk(m, 1, r, x, y); break;
    case 6:
      StepWalk(m, 2, r, x, y);
      m.reach[Cell(x, y)] = 1;
      break;
    case 1:
    case 2:
    case 5: MarkLines(m, x, y, r, shape == 5); break;
    case 3: MarkDiagonals(m, x, y, r); break;
    case 4:
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (OnMap(x + dx, y + dy) && Passable(m, x + dx, y + dy)) m.reach[Cell(x + dx, y + dy)] = 2;
      m.reach[Cell(x, y)] = 1;
      break;
    default: break;
  }
}

}  // namespace oracle
