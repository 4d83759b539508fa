// Battle records and grid helpers.
#pragma once

#include <string>

// Map size in tiles; every grid is 220 ints, cell (x, y) = x * 11 + y.
constexpr int MapW = 20;
constexpr int MapH = 11;
constexpr int GridCells = MapW * MapH;
constexpr int Nothing = 255;  // empty cell, removed unit, no item

inline constexpr int Cell(int x, int y) { return x * MapH + y; }
inline constexpr bool OnMap(int x, int y) { return x >= 0 && x < MapW && y >= 0 && y < MapH; }

using Grid = int[GridCells];

// Character and unit record: one type for the roster and the battle slots.
// Texts are Shift-JIS.
struct PDATA {
  std::string Name;
  int Hp = 0;
  int HpMax = 0;
  int HpGrowth = 0;
  int Sp = 0;
  int SpMax = 0;
  int SpGrowth = 0;
  int Attack = 0;
  int AttackGrowth = 0;
  int Defence = 0;
  int DefenceGrowth = 0;
  int Move = 0;
  int Level = 0;
  int Exp = 0;
  int X = 0;
  int Y = 0;
  int Alive = 0;
  int Acted = 0;
  int Kind = 0;
  int TargetPriority = 0;
  int SkillCount = 0;
  int Skill[4] = {0, 0, 0, 0};
  int SkillLevel[4] = {0, 0, 0, 0};
  std::string Line[5];
  bool operator==(const PDATA&) const = default;
};

// Skill record. A skill id without a table row stays all empty / zero.
struct ADATA {
  std::string Name;
  double Power = 0.0;
  int Reach = 0;
  int Range = 0;
  int Cost = 0;
  int Frames = 0;
  std::string Shout;
  bool operator==(const ADATA&) const = default;
};
