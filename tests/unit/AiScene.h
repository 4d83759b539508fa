// Battle maps drawn as text for the enemy AI tests: 11 rows of 20
// characters, set up directly on a TForm1 (no game loop).
//
//   .  plain ground, cost 1        #  wall (impassable)
//   ^  rough ground, cost 2        %  marsh, cost 9
//   0..9  a party unit in that slot (on plain ground)
//   E  the acting enemy (slot Scene::enemySlot, default 10)
//   e  another enemy (slots after the acting one, in grid order)
//
// Party units have priority 1 and 20 of 20 Hp unless a PartyStats entry
// says otherwise. The acting enemy uses skill id SkillId with the given
// shape and range, and its movement reach is put into ReachGrid the way
// the battle does it at the start of its turn.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "AiOracle.h"
#include "app/Unit1.h"
#include "support/BattleBuilder.h"

namespace ai_scene {

constexpr int SkillId = 49;

struct PartyStats {
  int slot;
  int priority;
  int hp;
  int hpMax;
};

struct Scene {
  std::vector<std::string> rows;  // 11 rows of 20 characters
  int shape = 0;
  int range = 1;
  int move = 3;
  std::vector<PartyStats> party = {};
  int enemySlot = 10;
};

// A unit of the pictures: 20 of 20 Hp, priority 1, one skill slot.
inline PDATA SceneUnit() {
  PDATA u;
  u.Name = "unit";
  u.Hp = u.HpMax = 20;
  u.TargetPriority = 1;
  u.SkillCount = 1;
  u.Level = 1;
  return u;
}

// The enemy's movement reach as the battle prepares it: all 0, its own
// tile 1, then every tile the movement walk reaches.
template <class State>
void PrepareMoveReach(State& f, int slot) {
  const PDATA& u = f.Units[slot];
  for (int c = 0; c < GridCells; ++c) f.ReachGrid[c] = 0;
  f.ReachGrid[Cell(u.X, u.Y)] = 1;
  ai_oracle::MoveFlood(f.TerrainGrid, f.KindGrid, f.ReachGrid, u.Move, u.X, u.Y);
}

// Sets up the map, the units and the acting enemy's reach. Returns false
// (with a gtest failure from the caller's check) when the picture is bad.
template <class State>
bool Build(State& f, const Scene& s) {
  if (!battletest::WholeMap(s.rows)) return false;
  battletest::BattleBuilder<State> b(f);
  b.Open().ClearUnits().Terrain(s.rows);
  int nextEnemy = s.enemySlot + 1;
  b.ForEachTile(s.rows, [&](int x, int y, char ch) {
    if (ch >= '0' && ch <= '9')
      b.Put(ch - '0', (ch - '0') % 8, SceneUnit(), x, y);
    else if (ch == 'E')
      b.Put(s.enemySlot, 8, SceneUnit(), x, y);
    else if (ch == 'e')
      b.Put(nextEnemy++, 9, SceneUnit(), x, y);
  });
  f.UnitCount = std::max(int(f.UnitCount), s.enemySlot + 1);
  for (const PartyStats& p : s.party) {
    f.Units[p.slot].TargetPriority = p.priority;
    f.Units[p.slot].Hp = p.hp;
    f.Units[p.slot].HpMax = p.hpMax;
  }
  f.Skills[SkillId] = ADATA{};
  ADATA& k = b.SetSkill(SkillId, s.shape, s.range);
  k.Name = "test skill";
  k.Power = 1.0;
  k.Frames = 1;
  b.Give(s.enemySlot, 0, SkillId);
  PDATA& e = f.Units[s.enemySlot];
  e.Move = s.move;
  e.Attack = 20;
  f.ActingEnemy = s.enemySlot;
  PrepareMoveReach(f, s.enemySlot);
  return true;
}

// Invariants of the map between frames: every living unit stands where the
// grids say, each occupied cell belongs to exactly one living unit.
template <class State>
std::string CheckGrids(const State& f) {
  int occupied = 0;
  for (int c = 0; c < GridCells; ++c) {
    if ((f.KindGrid[c] == Nothing) != (f.UnitGrid[c] == Nothing))
      return "KindGrid and UnitGrid disagree at cell " + std::to_string(c);
    if (f.UnitGrid[c] != Nothing) ++occupied;
  }
  int alive = 0;
  for (int i = 0; i < f.UnitCount; ++i) {
    const PDATA& u = f.Units[i];
    if (u.Alive != 1) continue;
    ++alive;
    if (!OnMap(u.X, u.Y)) return "unit " + std::to_string(i) + " is off the map";
    if (f.UnitGrid[Cell(u.X, u.Y)] != i || f.KindGrid[Cell(u.X, u.Y)] != u.Kind)
      return "unit " + std::to_string(i) + " is not where the grids say";
  }
  if (alive != occupied) return "occupied cells and living units differ";
  return "";
}

}  // namespace ai_scene
