// The danger zone: every tile some enemy could strike in its next turn,
// its movement reach plus its skill's reach from each tile of it, worked
// out with the battle's own reach maps (MoveReach, SkillReach) and tinted
// over the map while the party picks its moves. Nothing of the battle
// changes: the reach map, positions and grids are put back as they were.
#include <algorithm>

#include "app/Unit1.h"
#include "battle/Layout.h"

void TForm1::ComputeDangerZone() {
  int savedReach[GridCells];
  std::copy(ReachGrid, ReachGrid + GridCells, savedReach);
  std::fill(DangerGrid, DangerGrid + GridCells, 0);
  for (int i = 0; i < UnitCount && i < 30; ++i) {
    PDATA& e = Units[i];
    if (e.Alive != 1 || e.Kind < 8 || !OnMap(e.X, e.Y)) continue;
    MoveReach(i);
    int moves[GridCells];
    std::copy(ReachGrid, ReachGrid + GridCells, moves);
    const int homeX = e.X, homeY = e.Y, home = Cell(homeX, homeY);
    const int kind = KindGrid[home];
    KindGrid[home] = Nothing;
    for (int c = 0; c < GridCells; ++c) {
      if (moves[c] != 1) continue;
      // The enemy as if it stood on tile c.
      e.X = c / MapH;
      e.Y = c % MapH;
      const int there = KindGrid[c];
      KindGrid[c] = kind;
      SkillReach(i, 0);
      KindGrid[c] = there;
      for (int t = 0; t < GridCells; ++t)
        if (ReachGrid[t] != 0) DangerGrid[t] = 1;
    }
    e.X = homeX;
    e.Y = homeY;
    KindGrid[home] = kind;
  }
  std::copy(savedReach, savedReach + GridCells, ReachGrid);
}

void TForm1::TintDangerZone() {
  for (int c = 0; c < GridCells; ++c) {
    if (DangerGrid[c] == 0) continue;
    const int x0 = (c / MapH) * layout::kTile, y0 = (c % MapH) * layout::kTile;
    for (int y = y0; y < y0 + layout::kTile; ++y) {
      uint32_t* row = BackBuffer.Row(y);
      for (int x = x0; x < x0 + layout::kTile; ++x) row[x] = DangerTint(row[x]);
    }
  }
}
