// The danger zone found by playing it out: for each tile a party unit may
// stand on, a unit there that every enemy would rather strike than any
// other (the highest target priority, never outdone by a weaker one), and
// each living enemy alone playing its turn on a copy of the battle with the
// game's own enemy phase (move reach, decision, resolution) from where
// everyone stands. A tile is dangerous when some enemy's turn strikes the
// unit put there. Slow, and independent of the game's danger zone code.
#pragma once

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "app/Unit1.h"

namespace danger_oracle {

// A slot for the unit put on tile c: the party unit standing there, else
// the first free slot (UnitCount raised to hold it). -1 when none is free.
inline int ProbeSlot(TForm1& s, int c) {
  const int there = s.UnitGrid[c];
  if (there != Nothing) return there;
  for (int i = 0; i < 30; ++i)
    if (s.Units[i].Alive == 0 && !(i < s.UnitCount && OnMap(s.Units[i].X, s.Units[i].Y))) {
      s.UnitCount = std::max(s.UnitCount, i + 1);
      return i;
    }
  return -1;
}

// The copy s made equal to f's battle again (units, grids, skills).
inline void CopyBattle(TForm1& s, const TForm1& f) {
  s.AnimationOn = 0;
  s.UnitCount = f.UnitCount;
  std::copy(std::begin(f.Units), std::end(f.Units), std::begin(s.Units));
  std::copy(std::begin(f.Skills), std::end(f.Skills), std::begin(s.Skills));
  std::copy(std::begin(f.TerrainGrid), std::end(f.TerrainGrid), std::begin(s.TerrainGrid));
  std::copy(std::begin(f.KindGrid), std::end(f.KindGrid), std::begin(s.KindGrid));
  std::copy(std::begin(f.UnitGrid), std::end(f.UnitGrid), std::begin(s.UnitGrid));
}

// Whether enemy e's turn, played on s, strikes a preferred unit put on tile c.
inline bool Strikes(TForm1& s, const TForm1& f, int e, int c) {
  CopyBattle(s, f);
  const int p = ProbeSlot(s, c);
  if (p < 0) return false;
  PDATA& u = s.Units[p];
  u.Alive = 1;
  u.Kind = s.Units[p].Kind < 8 ? s.Units[p].Kind : 0;
  u.X = c / MapH;
  u.Y = c % MapH;
  u.Hp = u.HpMax = 1;
  u.TargetPriority = INT_MAX;
  s.KindGrid[c] = u.Kind;
  s.UnitGrid[c] = p;
  s.ActingEnemy = e;
  s.MoveReach(e);
  s.EnemyDecision();
  if (s.ChoiceFlag != 1) return false;
  s.ResolveEnemyAction(e, s.MoveFromX, s.MoveFromY);
  for (int h = 0; h < s.HitCount; ++h)
    if (s.HitUnit[h] == p) return true;
  return false;
}

// 1 on every tile some enemy's next turn could strike, 0 elsewhere; `s` is
// a spare form the turns are played on.
inline std::vector<int> StruckTiles(const TForm1& f, TForm1& s) {
  std::vector<int> struck(GridCells, 0);
  for (int c = 0; c < GridCells; ++c) {
    if (f.TerrainGrid[c] == 255) continue;
    const int k = f.KindGrid[c];
    if (k != Nothing && k >= 8) continue;  // a party unit can never stand there now
    for (int e = 0; e < 30 && struck[size_t(c)] == 0; ++e)
      if (f.Units[e].Alive != 0 && f.Units[e].Kind >= 8 && OnMap(f.Units[e].X, f.Units[e].Y) && Strikes(s, f, e, c))
        struck[size_t(c)] = 1;
  }
  return struck;
}

}  // namespace danger_oracle
