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

#include <string>
#include <vector>

#include "AiOracle.h"
#include "app/Unit1.h"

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

inline int TerrainOf(char ch) {
  switch (ch) {
    case '#': return 255;
    case '^': return 2;
    case '%': return 9;
    default: return 1;
  }
}

inline void PlaceUnit(TForm1& f, int slot, int kind, int x, int y) {
  PDATA& u = f.Units[slot];
  u = PDATA{};
  u.Name = "unit";
  u.Kind = kind;
  u.X = x;
  u.Y = y;
  u.Alive = 1;
  u.Hp = u.HpMax = 20;
  u.TargetPriority = 1;
  u.SkillCount = 1;
  u.Level = 1;
  f.KindGrid[Cell(x, y)] = kind;
  f.UnitGrid[Cell(x, y)] = slot;
}

// The enemy's movement reach as the battle prepares it: all 0, its own
// tile 1, then every tile the movement walk reaches.
inline void PrepareMoveReach(TForm1& f, int slot) {
  const PDATA& u = f.Units[slot];
  for (int c = 0; c < GridCells; ++c) f.ReachGrid[c] = 0;
  f.ReachGrid[Cell(u.X, u.Y)] = 1;
  ai_oracle::MoveFlood(f.TerrainGrid, f.KindGrid, f.ReachGrid, u.Move, u.X, u.Y);
}

// Sets up the map, the units and the acting enemy's reach. Returns false
// (with a gtest failure from the caller's check) when the picture is bad.
inline bool Build(TForm1& f, const Scene& s) {
  if (s.rows.size() != 11) return false;
  for (const auto& r : s.rows)
    if (r.size() != 20) return false;
  for (int i = 0; i < 30; ++i) f.Units[i] = PDATA{};
  for (int c = 0; c < GridCells; ++c) {
    f.KindGrid[c] = Nothing;
    f.UnitGrid[c] = Nothing;
    f.ReachGrid[c] = 0;
    f.AiGrid[c] = 0;
  }
  int highest = s.enemySlot;
  int nextEnemy = s.enemySlot + 1;
  f.PlayerAlive = f.EnemyAlive = 0;
  for (int x = 0; x < MapW; ++x) {
    for (int y = 0; y < MapH; ++y) {
      const char ch = s.rows[y][x];
      f.TerrainGrid[Cell(x, y)] = TerrainOf(ch);
      if (ch >= '0' && ch <= '9') {
        const int slot = ch - '0';
        PlaceUnit(f, slot, slot % 8, x, y);
        ++f.PlayerAlive;
        if (slot > highest) highest = slot;
      } else if (ch == 'E') {
        PlaceUnit(f, s.enemySlot, 8, x, y);
        ++f.EnemyAlive;
      } else if (ch == 'e') {
        const int slot = nextEnemy++;
        PlaceUnit(f, slot, 9, x, y);
        ++f.EnemyAlive;
        if (slot > highest) highest = slot;
      }
    }
  }
  f.UnitCount = highest + 1;
  for (const PartyStats& p : s.party) {
    f.Units[p.slot].TargetPriority = p.priority;
    f.Units[p.slot].Hp = p.hp;
    f.Units[p.slot].HpMax = p.hpMax;
  }
  f.Skills[SkillId] = ADATA{};
  f.Skills[SkillId].Name = "test skill";
  f.Skills[SkillId].Power = 1.0;
  f.Skills[SkillId].Reach = s.shape;
  f.Skills[SkillId].Range = s.range;
  f.Skills[SkillId].Frames = 1;
  PDATA& e = f.Units[s.enemySlot];
  e.Skill[0] = SkillId;
  e.Move = s.move;
  e.Attack = 20;
  f.ActingEnemy = s.enemySlot;
  PrepareMoveReach(f, s.enemySlot);
  return true;
}

// Invariants of the map between frames: every living unit stands where the
// grids say, each occupied cell belongs to exactly one living unit.
inline std::string CheckGrids(const TForm1& f) {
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
