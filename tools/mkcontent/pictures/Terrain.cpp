/*
 * Loads a terrain text file into a grid of characters and derives movement costs from it. One
 * static table decides both which characters loading accepts and what each costs. Because loading
 * rejects unknown characters, the unchecked lookup in Cost finds an entry for each tile of a
 * loaded map; a default-constructed map holds zero characters, which have none.
 */
#include "Terrain.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace art {

const std::vector<TerrainKind>& TerrainKinds() {
  static const std::vector<TerrainKind> kinds = {
      {'.', 1, "plain"},
      {'b', 1, "road or bridge"},
      {'p', 1, "paved floor"},
      {'f', 2, "forest"},
      {'r', 2, "rubble"},
      {'h', 3, "hill"},
      {'w', 3, "shallow water or marsh"},
      {'~', 255, "deep water"},
      {'#', 255, "wall"},
      {'c', 255, "cliff or rock"},
      {'x', 255, "burning building"},
  };
  return kinds;
}

const TerrainKind* FindTerrain(char ch) {
  for (const TerrainKind& k : TerrainKinds())
    if (k.ch == ch) return &k;
  return nullptr;
}

// Each axis is clamped separately, so At(-1, 11) reads tile[0][10].
char TerrainMap::At(int x, int y) const {
  return tile[size_t(std::clamp(x, 0, W - 1))][size_t(std::clamp(y, 0, H - 1))];
}

// y runs fastest, so tile (1, 0) lands at index 11; costs must stay within 255 to survive the
// cast.
std::vector<unsigned char> TerrainMap::Costs() const {
  std::vector<unsigned char> out;
  for (int x = 0; x < W; ++x)
    for (int y = 0; y < H; ++y) out.push_back((unsigned char)Cost(x, y));
  return out;
}

TerrainMap LoadTerrain(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open terrain " + file);
  TerrainMap m;
  std::string line;
  int y = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank lines pass only after the 11th row; an earlier one fails the width check.
    if (line.empty() && y == TerrainMap::H) continue;  // a trailing blank line
    // Must precede the store below, which would otherwise index past the column's end.
    if (y >= TerrainMap::H) throw std::runtime_error(file + ": more than 11 lines");
    if (line.size() != size_t(TerrainMap::W))
      throw std::runtime_error(file + " line " + std::to_string(y + 1) + ": " + std::to_string(line.size()) +
                               " characters, not 20");
    for (int x = 0; x < TerrainMap::W; ++x) {
      if (!FindTerrain(line[size_t(x)]))
        throw std::runtime_error(file + " line " + std::to_string(y + 1) + " column " + std::to_string(x + 1) +
                                 ": unknown terrain '" + line[size_t(x)] + "'");
      m.tile[size_t(x)][size_t(y)] = line[size_t(x)];
    }
    ++y;
  }
  // The loop stops only surplus rows, so short files are caught here.
  if (y != TerrainMap::H) throw std::runtime_error(file + ": " + std::to_string(y) + " lines, not 11");
  return m;
}

}  // namespace art
