// The terrain characters of content/stages/mapNN.txt and what entering each
// tile costs. The map pictures and the stage files both read this table.
#pragma once

namespace mk {

struct TerrainKind {
  char ch;
  int cost;  // 255 = impassable
  const char* name;
};

inline constexpr TerrainKind kTerrain[] = {
    {'.', 1, "plain"},          {'b', 1, "road or bridge"}, {'f', 2, "forest"},
    {'h', 3, "hill"},           {'w', 3, "shallow water"},  {'m', 3, "marsh"},
    {'#', 255, "wall"},         {'~', 255, "deep water"},   {'^', 255, "cliff"},
};

// Cost of a terrain character, or -1 when the character is not a terrain.
inline int TerrainCost(char c) {
  for (const TerrainKind& k : kTerrain)
    if (k.ch == c) return k.cost;
  return -1;
}

}  // namespace mk
