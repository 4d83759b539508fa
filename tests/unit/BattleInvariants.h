// The battle's consistency rules between frames and clicks, as one checker
// that tests and the play bot can call after every step:
//
//   EXPECT_EQ(CheckBattleInvariants(form), "");
//
// Returns an empty text when every rule holds, else a description of the
// first broken one. Any state with the battle's fields will do (the main
// window, a plain battle state).
#pragma once

#include <string>

#include "app/Unit1.h"

namespace battle_invariants {

inline std::string At(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Each slot: alive within UnitCount only, on the map and in both grids
// while alive, off the map once defeated. Counts the living of each side.
template <class State>
std::string CheckSlots(const State& f, int& party, int& enemies) {
  for (int i = 0; i < 30; ++i) {
    const PDATA& u = f.Units[i];
    const std::string slot = "slot " + std::to_string(i);
    if (i >= f.UnitCount) {
      if (u.Alive != 0) return slot + " is beyond UnitCount but alive";
      continue;
    }
    if (u.Alive == 0) {
      if (u.X != Nothing || u.Y != Nothing) return slot + " is defeated but still at " + At(u.X, u.Y);
      continue;
    }
    if (u.Alive != 1) return slot + " has Alive " + std::to_string(u.Alive);
    if (!OnMap(u.X, u.Y)) return slot + " is alive off the map at " + At(u.X, u.Y);
    const int c = Cell(u.X, u.Y);
    if (f.KindGrid[c] != u.Kind)
      return slot + " (Kind " + std::to_string(u.Kind) + ") stands at " + At(u.X, u.Y) + " but KindGrid holds " +
             std::to_string(f.KindGrid[c]);
    if (f.UnitGrid[c] != i)
      return slot + " stands at " + At(u.X, u.Y) + " but UnitGrid holds " + std::to_string(f.UnitGrid[c]);
    (u.Kind < 8 ? party : enemies) += 1;
  }
  return "";
}

// Each tile: both grids empty or both naming a living unit of the battle
// that stands there.
template <class State>
std::string CheckTiles(const State& f) {
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      const int c = Cell(x, y);
      const int k = f.KindGrid[c], s = f.UnitGrid[c];
      if ((k == Nothing) != (s == Nothing))
        return "tile " + At(x, y) + " has KindGrid " + std::to_string(k) + " but UnitGrid " + std::to_string(s);
      if (s == Nothing) continue;
      if (s < 0 || s >= f.UnitCount)
        return "tile " + At(x, y) + " names slot " + std::to_string(s) + " outside the battle";
      const PDATA& u = f.Units[s];
      if (u.Alive == 0 || u.X != x || u.Y != y)
        return "tile " + At(x, y) + " names slot " + std::to_string(s) + ", which is not standing there";
    }
  return "";
}

// Every roster value fits the byte a save keeps it in.
template <class State>
std::string CheckRoster(const State& f) {
  for (int r = 0; r < 8; ++r) {
    const PDATA& p = f.Roster[r];
    const int kept[] = {p.HpMax,   p.HpGrowth,      p.SpMax,      p.SpGrowth, p.Attack, p.AttackGrowth,
                        p.Defence, p.DefenceGrowth, p.SkillCount, p.Level,    p.Exp};
    for (int v : kept)
      if (v < 0 || v > 255)
        return "roster row " + std::to_string(r) + " holds the value " + std::to_string(v) +
               ", which a save cannot keep";
  }
  return "";
}

}  // namespace battle_invariants

template <class State>
std::string CheckBattleInvariants(const State& f) {
  namespace bi = battle_invariants;
  if (f.UnitCount < 0 || f.UnitCount > 30) return "UnitCount " + std::to_string(f.UnitCount) + " is outside 0..30";
  int party = 0, enemies = 0;
  if (std::string why = bi::CheckSlots(f, party, enemies); !why.empty()) return why;
  if (std::string why = bi::CheckTiles(f); !why.empty()) return why;
  if (f.PlayerAlive != party)
    return "PlayerAlive is " + std::to_string(f.PlayerAlive) + " but " + std::to_string(party) +
           " party units are alive";
  if (f.EnemyAlive != enemies)
    return "EnemyAlive is " + std::to_string(f.EnemyAlive) + " but " + std::to_string(enemies) + " enemies are alive";
  return bi::CheckRoster(f);
}
