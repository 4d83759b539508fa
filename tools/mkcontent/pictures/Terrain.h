// Terrain sources content/stages/mapNN.txt: 11 lines of 20 characters, one
// character per tile (line = row y, character = column x). The same files
// give the map pictures and the stages' movement costs, so what a tile
// costs is always what it looks like.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace art {

struct TerrainKind {
  char ch;
  int cost;  // movement cost of entering the tile; 255 = impassable
  const char* name;
};

// Every terrain character with its cost.
const std::vector<TerrainKind>& TerrainKinds();
// The kind of a character, or null when the character means nothing.
const TerrainKind* FindTerrain(char ch);

struct TerrainMap {
  static constexpr int W = 20, H = 11;
  std::array<std::array<char, H>, W> tile{};  // tile[x][y]
  char At(int x, int y) const;                // outside the map: the nearest edge tile
  int Cost(int x, int y) const { return FindTerrain(tile[x][y])->cost; }
  // The 220 costs in grid order (column-major: x*11 + y), as a stage file holds them.
  std::vector<unsigned char> Costs() const;
};

// Reads and checks a terrain file; throws std::runtime_error naming the
// file, line and column of a fault.
TerrainMap LoadTerrain(const std::string& file);

}  // namespace art
