// Battles set up in memory for tests and benchmarks: the map, the units on
// it and the skills they use, written straight into the battle's fields.
//
//   battletest::BattleBuilder b(form);
//   b.Open().ClearUnits();                        // open plain map, nobody on it
//   b.Terrain({"....#...", ...});                 // or terrain drawn as text
//   PDATA& hero = b.Party(0, 2, 4, 4);            // roster row 2 in slot 0 at (4, 4)
//   PDATA& foe = b.Put(10, enemy, 5, 4);          // a copy of `enemy` in slot 10
//   b.SetSkill(12, 0, 1).Power = 1.25;            // skill 12: shape 0, range 1
//   b.Give(0, 0, 12);                             // slot 0's first skill is 12
//   b.Remove(10);                                 // slot 10 defeated, off the map
//
// It works on any state holding the battle's fields under their names
// (TerrainGrid, KindGrid, UnitGrid, ReachGrid, AiGrid, Units, Roster,
// Skills, UnitCount, PlayerAlive, EnemyAlive): the main window or a plain
// battle state. Kinds below 8 are the party, the others enemies.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "battle/Data.h"

namespace battletest {

// Terrain of a map drawn as text: '.' plain ground (cost 1), '^' rough
// ground (2), '%' marsh (9), '#' wall (impassable); any other character
// (a unit, say) stands on plain ground.
inline int TerrainOf(char ch) {
  switch (ch) {
    case '#': return 255;
    case '^': return 2;
    case '%': return 9;
    default: return 1;
  }
}

// True when the rows are a whole map: MapH rows of MapW characters.
inline bool WholeMap(const std::vector<std::string>& rows) {
  if (rows.size() != size_t(MapH)) return false;
  for (const std::string& r : rows)
    if (r.size() != size_t(MapW)) return false;
  return true;
}

// Tile (x, y) of a map drawn as text; `fill` where the rows are short.
inline char TileOf(const std::vector<std::string>& rows, int x, int y, char fill = '.') {
  if (y < int(rows.size()) && x < int(rows[size_t(y)].size())) return rows[size_t(y)][size_t(x)];
  return fill;
}

template <class State>
class BattleBuilder {
 public:
  using Unit = std::decay_t<decltype(std::declval<State&>().Units[0])>;
  using Skill = std::decay_t<decltype(std::declval<State&>().Skills[0])>;

  explicit BattleBuilder(State& s) : s_(s) {}
  State& state() const { return s_; }

  // Every tile of terrain `terrain` and nobody on it (KindGrid, UnitGrid
  // empty), ReachGrid all `reach`, AiGrid all 0. The units are left alone.
  BattleBuilder& Open(int terrain = 1, int reach = 0) {
    for (int c = 0; c < GridCells; ++c) {
      s_.TerrainGrid[c] = terrain;
      s_.KindGrid[c] = Nothing;
      s_.UnitGrid[c] = Nothing;
      s_.ReachGrid[c] = reach;
      s_.AiGrid[c] = 0;
    }
    return *this;
  }

  // Every slot empty (a blank unit off the map, not alive), nobody on the
  // grids, no unit in use, nobody alive on either side.
  BattleBuilder& ClearUnits() {
    for (Unit& u : s_.Units) {
      u = Unit{};
      u.X = u.Y = Nothing;
    }
    for (int c = 0; c < GridCells; ++c) s_.KindGrid[c] = s_.UnitGrid[c] = Nothing;
    s_.UnitCount = 0;
    s_.PlayerAlive = s_.EnemyAlive = 0;
    return *this;
  }

  // The terrain of every tile from rows drawn as text, through
  // `terrainOf(ch)` (tiles beyond short rows read as `fill`).
  template <class TerrainFn = int (*)(char)>
  BattleBuilder& Terrain(const std::vector<std::string>& rows, TerrainFn terrainOf = TerrainOf, char fill = '.') {
    ForEachTile(
        rows, [&](int x, int y, char ch) { s_.TerrainGrid[Cell(x, y)] = terrainOf(ch); }, fill);
    return *this;
  }

  // Calls fn(x, y, ch) for every tile of the rows, column by column (x
  // outer, y inner): the order in which units drawn on a map are numbered.
  template <class Fn>
  static void ForEachTile(const std::vector<std::string>& rows, Fn fn, char fill = '.') {
    for (int x = 0; x < MapW; ++x)
      for (int y = 0; y < MapH; ++y) fn(x, y, TileOf(rows, x, y, fill));
  }

  // A copy of `u` in `slot`, standing alive at (x, y) as its kind: the
  // grids name it there, UnitCount covers the slot and its side counts it.
  Unit& Put(int slot, const Unit& u, int x, int y) {
    Unit& v = s_.Units[slot];
    v = u;
    v.X = x;
    v.Y = y;
    v.Alive = 1;
    s_.KindGrid[Cell(x, y)] = v.Kind;
    s_.UnitGrid[Cell(x, y)] = slot;
    s_.UnitCount = std::max(int(s_.UnitCount), slot + 1);
    (v.Kind < 8 ? s_.PlayerAlive : s_.EnemyAlive) += 1;
    return v;
  }

  // As Put, with the kind given.
  Unit& Put(int slot, int kind, const Unit& u, int x, int y) {
    Unit k = u;
    k.Kind = kind;
    return Put(slot, k, x, y);
  }

  // In the first slot after those in use.
  Unit& Add(int kind, const Unit& u, int x, int y) { return Put(int(s_.UnitCount), kind, u, x, y); }

  // Party member `kind` as its roster row has it, in `slot` at (x, y).
  Unit& Party(int slot, int kind, int x, int y) { return Put(slot, kind, s_.Roster[kind], x, y); }

  // The unit in `slot` defeated as the battle leaves one: off the grids and
  // the map, not alive, no longer counted by its side.
  Unit& Remove(int slot) {
    Unit& u = s_.Units[slot];
    if (OnMap(u.X, u.Y) && s_.UnitGrid[Cell(u.X, u.Y)] == slot)
      s_.KindGrid[Cell(u.X, u.Y)] = s_.UnitGrid[Cell(u.X, u.Y)] = Nothing;
    if (u.Alive) (u.Kind < 8 ? s_.PlayerAlive : s_.EnemyAlive) -= 1;
    u.Alive = 0;
    u.X = u.Y = Nothing;
    return u;
  }

  // PlayerAlive and EnemyAlive counted again from the living units in use.
  BattleBuilder& Recount() {
    s_.PlayerAlive = s_.EnemyAlive = 0;
    for (int i = 0; i < s_.UnitCount; ++i)
      if (s_.Units[i].Alive) (s_.Units[i].Kind < 8 ? s_.PlayerAlive : s_.EnemyAlive) += 1;
    return *this;
  }

  // Skill `id` with shape (Reach) and range; the rest of its row is kept.
  Skill& SetSkill(int id, int shape, int range) {
    Skill& k = s_.Skills[id];
    k.Reach = shape;
    k.Range = range;
    return k;
  }

  // Skill slot `skillSlot` of the unit in `slot` holds skill `id`.
  BattleBuilder& Give(int slot, int skillSlot, int id) {
    s_.Units[slot].Skill[skillSlot] = id;
    return *this;
  }

 private:
  State& s_;
};

}  // namespace battletest
