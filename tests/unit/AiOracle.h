// Literal walks of the enemy's reach maps, used as oracles: every walk is
// explored, with no record of tiles already seen. Exponential in the range
// (4^R), so only for the small ranges the tests use.
#pragma once

#include "battle/Data.h"

namespace ai_oracle {

constexpr int StepX[4] = {-1, 0, 1, 0};  // left, up, right, down
constexpr int StepY[4] = {0, -1, 0, 1};

// The step flood shared by the three diamond operations. open: every tile
// inside the map may be stepped on. check: look for a cell of value exactly
// 1 (stop there) and raise flag; otherwise mark: 0 or 1 gets 2 added.
inline void StepFlood(const Grid& terrain, Grid& reach, int& flag, int s, int x, int y, bool open, bool check) {
  for (int k = 0; k < 4; ++k) {
    const int nx = x + StepX[k], ny = y + StepY[k];
    if (!OnMap(nx, ny) || s - 1 < 0) continue;
    const int n = Cell(nx, ny);
    if (!open && terrain[n] == 255) continue;
    if (check) {
      if (reach[n] == 1) {
        flag = 1;
        continue;
      }
    } else if (reach[n] == 0 || reach[n] == 1) {
      reach[n] += 2;
    }
    StepFlood(terrain, reach, flag, s - 1, nx, ny, open, check);
  }
}

inline void CheckDiamond(const Grid& terrain, Grid& reach, int& flag, int r, int x, int y) {
  StepFlood(terrain, reach, flag, r, x, y, false, true);
}
inline void CheckDiamondOpen(const Grid& terrain, Grid& reach, int& flag, int r, int x, int y) {
  StepFlood(terrain, reach, flag, r, x, y, true, true);
}
inline void MarkDiamond(const Grid& terrain, Grid& reach, int r, int x, int y) {
  int unused = 0;
  StepFlood(terrain, reach, unused, r, x, y, false, false);
}

inline void Lines(const Grid& terrain, Grid& reach, int& flag, int r, int x, int y, bool check) {
  for (int k = 0; k < 4; ++k) {
    for (int i = 1; i <= r; ++i) {
      const int tx = x + StepX[k] * i, ty = y + StepY[k] * i;
      if (!OnMap(tx, ty) || terrain[Cell(tx, ty)] == 255) break;
      int& v = reach[Cell(tx, ty)];
      if (check) {
        if (v == 1) flag = 1;
      } else if (v == 0 || v == 1) {
        v += 2;
      }
    }
  }
}
inline void CheckLines(const Grid& terrain, Grid& reach, int& flag, int r, int x, int y) {
  Lines(terrain, reach, flag, r, x, y, true);
}
inline void MarkLines(const Grid& terrain, Grid& reach, int r, int x, int y) {
  int unused = 0;
  Lines(terrain, reach, unused, r, x, y, false);
}

// The movement walk (budget b), used to build an enemy's reach in the
// decision tests: marks every empty tile reachable within the budget. The
// maps given to it have no tile of cost 0, so every walk ends.
inline void MoveFlood(const Grid& terrain, const Grid& kinds, Grid& reach, int b, int x, int y) {
  for (int k = 0; k < 4; ++k) {
    const int nx = x + StepX[k], ny = y + StepY[k];
    if (!OnMap(nx, ny)) continue;
    const int n = Cell(nx, ny);
    const int rest = b - terrain[n];
    if (rest < 0 || kinds[n] != Nothing) continue;
    reach[n] = 1;
    MoveFlood(terrain, kinds, reach, rest, nx, ny);
  }
}

}  // namespace ai_oracle
