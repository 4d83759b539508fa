// Battle map pictures, drawn tile by tile from the stage's terrain file so
// that every tile shows what it costs: open grass and roads are flat and
// light, forest shows trees, hills show stacked mounds, shallow water shows
// reeds and ripples, and walls, cliffs, fire and deep water look closed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Pictures.h"

namespace art {
namespace {

// Paints battle maps as 640x352 pictures from tiles of 32 pixels, 20 across and 11 down.
// DrawMapPicture wraps each tile's position, the bitmap, the terrain and the seed in a TileCtx and
// hands it to the painter for that tile's letter, then lays a tint and a grid over the whole.
// Noise is sampled at picture coordinates, so textures run on across tile borders. Painters write
// through a clipped Px and look at neighbours only in the terrain, so the order of tiles doesn't
// matter. BuildMaps repeats this for each map theme.
constexpr int T = 32;

// Holds references to the bitmap and the terrain, so it must not outlive them. DrawMapPicture
// makes a fresh one for each tile.
struct TileCtx {
  Bitmap& b;
  const TerrainMap& m;
  int tx, ty;  // tile
  uint32_t seed;
  int X(int i) const { return tx * T + i; }
  int Y(int j) const { return ty * T + j; }
  void Px(int i, int j, TColor c) const {
    // Clipping here lets crowns, mounds and reeds run past the tile's edge without marking the
    // neighbour.
    if (i >= 0 && j >= 0 && i < T && j < T) b.Row(Y(j))[X(i)] = c;
  }
  // Unlike Px this does not check its range, so i and j must be 0 to 31.
  TColor Get(int i, int j) const { return b.Row(Y(j))[X(i)]; }
  // The hash depends on position, seed and salt alone, so the same map and seed give the same
  // picture. Painters also pass numbers such as (k, 99) purely as keys, with different salts to
  // keep their choices apart.
  uint32_t H(int i, int j, uint32_t salt = 0) const { return Hash(X(i), Y(j), seed + salt); }
  // Tiles at the map's border ask for positions outside it, such as column -1, and rely on At to
  // answer for them.
  char N(int dx, int dy) const { return m.At(tx + dx, ty + dy); }
};

// Shallow and deep both count, so no bank is drawn where the two meet.
bool IsWater(char c) { return c == 'w' || c == '~'; }

void Grass(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      const double n = Fbm(c.X(i) / 23.0, c.Y(j) / 23.0, c.seed, 3);
      TColor col = Mix(pal::RiverDark, pal::River, 0.35 + n * 0.9);
      // Of 97 hash values one gives a light speck, two a reed colour and two a dark one; the rest
      // keep the base colour.
      const uint32_t h = c.H(i, j) % 97;
      if (h == 0)
        col = pal::ReedLight;
      else if (h < 3)
        col = pal::Reed;
      else if (h < 5)
        col = pal::RiverDark;
      c.Px(i, j, col);
    }
  // a few tufts
  for (int k = 0; k < 3; ++k) {
    const uint32_t h = c.H(k, 99, 7);
    // The offsets range over 3 to 28 and 4 to 27, so a whole tuft fits in the tile. The shift
    // takes other hash bits for j than for i.
    const int i = 3 + int(h % 26), j = 4 + int((h >> 8) % 24);
    c.Px(i, j, pal::Reed);
    c.Px(i - 1, j - 1, pal::Reed);
    c.Px(i + 1, j - 1, pal::ReedLight);
    c.Px(i, j + 1, pal::RiverDark);
  }
}

// Declared ahead because Road lays this floor under its indoor carpet.
void Paved(const TileCtx& c);

// A road between two waters: a stone bridge, its kerbs along both sides.
void Bridge(const TileCtx& c, bool horizontal) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      const int along = horizontal ? i : j, across = horizontal ? j : i;
      // The stones are eight pixels square and each course is shifted by four: joints fall at
      // along 0, 8, 16 in the first course and at 4, 12, 20 in the next.
      TColor col = ((along + (across / 8) * 4) % 8 == 0 || across % 8 == 0) ? pal::Stone : pal::StoneLight;
      if (c.H(i, j) % 11 == 0) col = Shade(col, 0.92);
      // The kerb replaces the stone pattern on the three outer rows of each side, with the
      // outermost row darkest.
      if (across < 3 || across > 28) col = across == 0 || across == 31 ? pal::Night : pal::StoneDark;
      c.Px(i, j, col);
    }
}

// Whether pixel (i, j) of a road tile is road: the middle, margin m0 in
// from each side, reaching out to each side whose neighbour is road; a road
// tile with no road beside it is a square patch.
bool OnRoad(int i, int j, int m0, bool l, bool r, bool u, bool d) {
  if (!l && !r && !u && !d) return i >= 3 && j >= 3 && i < T - 3 && j < T - 3;
  // Each arm drops the margin on its own side only. With m0 6 the middle is 6 to 25 both ways, and
  // a road to the left extends i down to 0 while j stays within 6 to 25.
  return (i >= m0 && i < T - m0 && j >= m0 && j < T - m0) || (l && i < T - m0 && j >= m0 && j < T - m0) ||
         (r && i >= m0 && j >= m0 && j < T - m0) || (u && j < T - m0 && i >= m0 && i < T - m0) ||
         (d && j >= m0 && i >= m0 && i < T - m0);
}

bool NextToPaved(const TerrainMap& m, int x, int y) {
  return m.At(x - 1, y) == 'p' || m.At(x + 1, y) == 'p' || m.At(x, y - 1) == 'p' || m.At(x, y + 1) == 'p';
}

// Whether the road through tile (x, y) is a hall's carpet: the stretch of
// road it belongs to (road tiles joined side by side) runs mostly beside
// paved floor, so a carpet keeps its colour up to the throne while a road
// that only passes through a paved gate stays a road.
bool InHall(const TerrainMap& m, int x, int y) {
  std::vector<std::pair<int, int>> todo = {{x, y}}, seen = {{x, y}};
  int beside = 0;
  while (!todo.empty()) {
    const auto [tx, ty] = todo.back();
    todo.pop_back();
    beside += NextToPaved(m, tx, ty);
    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
      const int nx = tx + dx, ny = ty + dy;
      if (nx < 0 || ny < 0 || nx >= TerrainMap::W || ny >= TerrainMap::H || m.tile[nx][ny] != 'b') continue;
      if (std::find(seen.begin(), seen.end(), std::pair{nx, ny}) != seen.end()) continue;
      seen.push_back({nx, ny});
      todo.push_back({nx, ny});
    }
  }
  return 2 * beside >= int(seen.size());
}

// What a road tile is drawn as: a dirt road on grass, worn setts on paved
// ground (through a gate), or a hall's carpet with a gold edge.
enum class RoadLook { Dirt, Setts, Carpet };

TColor RoadPixel(const TileCtx& c, int i, int j, RoadLook look, bool edge) {
  switch (look) {
    case RoadLook::Setts: {
      const int si = (i + (j / 8) * 4) % 8, sj = j % 8;
      return si == 0 || sj == 0
                 ? pal::EarthDark
                 : Mix(pal::EarthLight, pal::StoneLight, 0.5 * Noise(c.X(i) / 5.0, c.Y(j) / 5.0, c.seed));
    }
    case RoadLook::Carpet:
      return edge ? pal::Gold : Mix(pal::BloodDark, pal::Blood, Noise(c.X(i) / 4.0, c.Y(j) / 4.0, c.seed));
    case RoadLook::Dirt: break;
  }
  const uint32_t h = c.H(i, j, 3) % 53;
  if (h == 0) return pal::StoneLight;
  if (h < 3) return pal::EarthDark;
  return Mix(pal::Earth, pal::EarthLight, 0.55 + 0.45 * Fbm(c.X(i) / 9.0, c.Y(j) / 9.0, c.seed + 5, 2));
}

void Road(const TileCtx& c) {
  bool bridge = (IsWater(c.N(0, -1)) && IsWater(c.N(0, 1))) || (IsWater(c.N(-1, 0)) && IsWater(c.N(1, 0)));
  if (bridge) {
    Bridge(c, IsWater(c.N(0, -1)) && IsWater(c.N(0, 1)));
    return;
  }
  // In a hall the road is a carpet on the stones; a road beside paved floor
  // elsewhere (a gate) is a road of worn setts on the stones.
  const RoadLook look = InHall(c.m, c.tx, c.ty)        ? RoadLook::Carpet
                        : NextToPaved(c.m, c.tx, c.ty) ? RoadLook::Setts
                                                       : RoadLook::Dirt;
  if (look == RoadLook::Dirt)
    Grass(c);
  else
    Paved(c);
  // the road surface, with soft grass borders toward tiles that are not road
  auto isRoad = [](char ch) { return ch == 'b' || ch == 'p'; };
  const bool l = isRoad(c.N(-1, 0)), r = isRoad(c.N(1, 0)), u = isRoad(c.N(0, -1)), d = isRoad(c.N(0, 1));
  const int m0 = look == RoadLook::Dirt ? 6 : 3;
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      if (!OnRoad(i, j, m0, l, r, u, d)) continue;
      const bool edge = (!l && i == m0) || (!r && i == T - m0 - 1) || (!u && j == m0) || (!d && j == T - m0 - 1);
      c.Px(i, j, RoadPixel(c, i, j, look, edge));
    }
}

void Paved(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      // Slabs are 16 pixels square and the lower course is shifted by half a slab. Both periods
      // divide 32, so the joints line up from tile to tile.
      const int si = (i + (j / 16) * 8) % 16, sj = j % 16;
      TColor col = Mix(pal::Stone, pal::StoneLight, 0.4 + 0.5 * Noise(c.X(i) / 16, c.Y(j) / 16, c.seed));
      if (si == 0 || sj == 0)
        col = pal::StoneDark;
      else if (si == 1 || sj == 1)
        col = Shade(col, 1.08);
      if (c.H(i, j) % 41 == 0) col = Shade(col, 0.9);
      c.Px(i, j, col);
    }
}

void Disc(const TileCtx& c, int cx, int cy, int r, TColor body, TColor light, TColor dark, TColor edge) {
  for (int j = cy - r - 1; j <= cy + r + 1; ++j)
    for (int i = cx - r - 1; i <= cx + r + 1; ++i) {
      // Distances are measured from pixel centres. The sum dx + dy is negative toward the top
      // left, where the light comes from. For r 8 the rim starts at distance 7.3, the light part
      // lies below -4.4 and the dark part above 4.8; the rim is tested first and so stays
      // unbroken.
      const double dx = i + 0.5 - cx, dy = j + 0.5 - cy, d = std::sqrt(dx * dx + dy * dy);
      if (d > r + 0.5) continue;
      TColor col = body;
      if (d > r - 0.7)
        col = edge;
      else if (dx + dy < -r * 0.55)
        col = light;
      else if (dx + dy > r * 0.6)
        col = dark;
      c.Px(i, j, col);
    }
}

void Forest(const TileCtx& c) {
  // The grass must be there first, since the shading below reads each pixel back with Get and
  // darkens it.
  Grass(c);
  // shadowed floor under the crowns
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) c.Px(i, j, Mix(c.Get(i, j), pal::RiverDeep, 0.45));
  const uint32_t h = c.H(0, 0, 11);
  const int pos[4][3] = {{9, 10, 8}, {23, 9, 8}, {16, 21, 9}, {25, 24, 6}};
  for (int k = 0; k < 4; ++k) {
    // An odd hash leaves out the small fourth crown, so neighbouring forest tiles differ.
    if (k == 3 && h % 2) continue;
    // Each crown moves by -1, 0 or 1 pixel each way, taking its own group of hash bits.
    const int dx = int((h >> (4 * k)) % 3) - 1, dy = int((h >> (4 * k + 2)) % 3) - 1;
    const int cx = pos[k][0] + dx, cy = pos[k][1] + dy, r = pos[k][2];
    // The trunk is painted before its crown, which hides the upper part and leaves the lowest two
    // pixels showing.
    for (int j = cy + r - 2; j < cy + r + 2; ++j) c.Px(cx, j, pal::EarthDark);  // trunk
    Disc(c, cx, cy, r, pal::RiverDark, pal::River, pal::RiverDeep, pal::Night);
    c.Px(cx - r / 2, cy - r / 2, pal::Reed);
  }
}

void Rubble(const TileCtx& c) {
  Grass(c);
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) c.Px(i, j, Mix(c.Get(i, j), pal::Earth, 0.6));
  for (int k = 0; k < 6; ++k) {
    const uint32_t h = c.H(k, 7, 13);
    // Radii are 2 to 4 and centres 5 to 26, so even the largest stone stays inside the tile. Later
    // stones overlap earlier ones.
    const int cx = 5 + int(h % 22), cy = 5 + int((h >> 8) % 22), r = 2 + int((h >> 16) % 3);
    Disc(c, cx, cy, r, pal::Stone, pal::StoneLight, pal::StoneDark, pal::Night);
  }
}

void Hill(const TileCtx& c) {
  Grass(c);
  // a broad mound filling the tile, lit from the top left, with contour
  // rings and a shadow at the bottom right: steep, slow ground
  auto mound = [&](double cx, double cy, double rx, double ry) {
    for (int j = 0; j < T; ++j)
      for (int i = 0; i < T; ++i) {
        const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
        // d is a squared distance, 1 at the rim, so the contour rings at 0.3 and 0.68 lie at about
        // 55 and 82 percent of the way out. The highlight, rings and rim are applied in that order
        // and later ones win.
        const double d = dx * dx + dy * dy;
        if (d > 1) continue;
        const double light = -(dx + dy) * 0.5 + 0.5;
        TColor col = Mix(pal::EarthDark, pal::EarthLight, 0.25 + 0.75 * light);
        if (light > 0.72 && d < 0.5) col = pal::ReedLight;
        if (std::fabs(d - 0.3) < 0.05 || std::fabs(d - 0.68) < 0.06) col = Shade(col, 0.78);
        if (d > 0.9) col = pal::EarthDark;
        c.Px(i, j, col);
      }
  };
  mound(13, 14, 13, 11);
  // The second mound comes after the first so that it stands in front of it.
  mound(22, 23, 10, 8.5);
  const uint32_t h = c.H(1, 1, 29);
  c.Px(8 + int(h % 4), 9, pal::StoneLight);
  c.Px(20, 20 + int(h % 3), pal::StoneLight);
}

void Shallow(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      TColor col = Mix(pal::Water, pal::WaterLight, 0.25 + 0.6 * Fbm(c.X(i) / 14.0, c.Y(j) / 10.0, c.seed + 21, 2));
      // Ripple rows repeat every seven pixels and shift by two for every six pixels across, and a
      // third of their pixels are lit, which breaks them into dashes.
      if ((c.Y(j) + (c.X(i) / 6) * 2) % 7 == 0 && c.H(i, j) % 3 == 0) col = pal::WaterLight;
      c.Px(i, j, col);
    }
  // reed clumps: the ground is soft and slow
  for (int k = 0; k < 3; ++k) {
    const uint32_t h = c.H(k, 3, 17);
    const int cx = 4 + int(h % 24), cy = 8 + int((h >> 8) % 20);
    for (int s = -2; s <= 2; s += 2) {
      // s is -2, 0 or 2, so the shift is 12, 14 or 16 and each blade gets its own length from 5 to
      // 7. The outer blades bend outward by one pixel at the tip.
      const int len = 5 + int((h >> (12 + s + 2)) % 3);
      for (int j = 0; j < len; ++j)
        c.Px(cx + s + (j > len - 2 ? s / 2 : 0), cy - j, j == len - 1 ? pal::ReedLight : pal::Reed);
      c.Px(cx + s + 1, cy, pal::RiverDark);
    }
  }
  // banks toward dry land
  for (int i = 0; i < T; ++i) {
    // The banks come last so that they cover ripples and reeds. The top and left get two lighter
    // pixels, the bottom and right a single dark one.
    if (!IsWater(c.N(0, -1))) c.Px(i, 0, pal::EarthLight), c.Px(i, 1, pal::Earth);
    if (!IsWater(c.N(0, 1))) c.Px(i, 31, pal::EarthDark);
    if (!IsWater(c.N(-1, 0))) c.Px(0, i, pal::EarthLight), c.Px(1, i, pal::Earth);
    if (!IsWater(c.N(1, 0))) c.Px(31, i, pal::EarthDark);
  }
}

void Deep(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      TColor col = Mix(pal::WaterAbyss, pal::WaterDeep, 0.3 + 0.7 * Fbm(c.X(i) / 20.0, c.Y(j) / 12.0, c.seed + 31, 3));
      c.Px(i, j, col);
    }
  // wave crests
  for (int k = 0; k < 3; ++k) {
    const uint32_t h = c.H(k, 5, 19);
    const int cx = 3 + int(h % 22), cy = 4 + int((h >> 8) % 24);
    // A crest is six pixels long with both ends one pixel lower. The start is at most 24, so it
    // ends by column 29.
    for (int i = 0; i < 6; ++i) c.Px(cx + i, cy + (i == 0 || i == 5 ? 1 : 0), i < 3 ? pal::WaterLight : pal::Water);
  }
  // a hard bank line toward land: the water cannot be entered
  for (int i = 0; i < T; ++i) {
    if (!IsWater(c.N(0, -1))) c.Px(i, 0, pal::Night), c.Px(i, 1, pal::StoneDark);
    if (!IsWater(c.N(-1, 0))) c.Px(0, i, pal::Night), c.Px(1, i, pal::StoneDark);
    if (!IsWater(c.N(0, 1))) c.Px(i, 31, pal::Night);
    if (!IsWater(c.N(1, 0))) c.Px(31, i, pal::Night);
  }
}

void Wall(const TileCtx& c) {
  const bool faceBelow = c.N(0, 1) != '#';
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      // Bricks are 16 by 8 and every second course is shifted by half a brick. The noise below
      // uses the same shift with whole-number division, so each brick gets a single tone.
      const int bi = (i + ((j / 8) % 2) * 8) % 16, bj = j % 8;
      TColor col = Mix(pal::StoneDark, pal::Stone,
                       0.5 + 0.5 * Noise((c.X(i) + 8 * ((j / 8) % 2)) / 16, c.Y(j) / 8, c.seed + 41));
      if (bj == 0 || bi == 0)
        col = pal::Night;
      else if (bj == 1 || bi == 1)
        col = Shade(col, 1.18);
      else if (bj == 7)
        col = Shade(col, 0.8);
      // With no wall below, the last course is darkened to look like the wall's front. Where walls
      // continue downward it stays as bright as the rest.
      if (faceBelow && j >= 24) col = Shade(col, 0.62);
      c.Px(i, j, col);
    }
  if (faceBelow)
    for (int i = 0; i < T; ++i) c.Px(i, 31, pal::NightDeep);
}

void Cliff(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      const double n = Fbm(c.X(i) / 7.0, c.Y(j) / 7.0, c.seed + 51, 3);
      TColor col = n > 0.62 ? pal::Stone : n > 0.45 ? pal::StoneDark : Mix(pal::Slate, pal::StoneDark, 0.4);
      // This is small where the noise crosses one half, which happens along thin winding lines,
      // and those become the cracks.
      const double ridge = std::fabs(Fbm(c.X(i) / 11.0, c.Y(j) / 5.0, c.seed + 53, 2) - 0.5);
      if (ridge < 0.03) col = pal::Night;
      c.Px(i, j, col);
    }
}

void Burning(const TileCtx& c) {
  for (int j = 0; j < T; ++j)
    for (int i = 0; i < T; ++i) {
      const int bi = (i + ((j / 6) % 2) * 4) % 8, bj = j % 6;
      TColor col = (bi == 0 || bj == 0) ? pal::NightDeep
                                        : Mix(pal::EmberDark, pal::Ink, Noise(c.X(i) / 5.0, c.Y(j) / 5.0, c.seed));
      c.Px(i, j, col);
    }
  for (int k = 0; k < 4; ++k) {
    const uint32_t h = c.H(k, 9, 23);
    const int cx = 4 + int(h % 24), base = 20 + int((h >> 8) % 10), hgt = 8 + int((h >> 16) % 9);
    for (int j = 0; j < hgt; ++j) {
      // The flame narrows with height: one 12 pixels high is nine pixels wide at its base and a
      // single pixel at its tip. The lowest third is the brightest, and above it the outer pixels
      // are darker than the core.
      const int half = std::max(0, (hgt - j) / 3);
      for (int i = -half; i <= half; ++i)
        c.Px(cx + i, base - j, j < hgt / 3 ? pal::FireLight : (std::abs(i) == half ? pal::Ember : pal::Fire));
    }
  }
}

}  // namespace

void DrawMapPicture(Bitmap& b, const TerrainMap& m, uint32_t seed, TColor tint, double amount) {
  // The size must match the terrain's width and height times T, because the tile painters write to
  // the bitmap without checking against its edges.
  b.SetSize(640, 352);
  for (int x = 0; x < TerrainMap::W; ++x)
    for (int y = 0; y < TerrainMap::H; ++y) {
      TileCtx c{b, m, x, y, seed};
      switch (m.tile[size_t(x)][size_t(y)]) {
        case 'b': Road(c); break;
        case 'p': Paved(c); break;
        case 'f': Forest(c); break;
        case 'r': Rubble(c); break;
        case 'h': Hill(c); break;
        case 'w': Shallow(c); break;
        case '~': Deep(c); break;
        case '#': Wall(c); break;
        case 'c': Cliff(c); break;
        case 'x': Burning(c); break;
        // A letter with no case of its own is drawn as grass.
        default: Grass(c); break;
      }
    }
  // The tint goes on before the grid, so the grid lines are not tinted themselves. An amount of
  // zero or less skips it.
  if (amount > 0) Tint(b, 0, 0, 640, 352, tint, amount);
  // a faint tile grid so that distances can be counted
  for (int y = 0; y < 352; ++y)
    for (int x = 0; x < 640; ++x)
      if (x % T == T - 1 || y % T == T - 1) b.Row(y)[x] = Mix(b.Row(y)[x], pal::Night, 0.16);
}

void BuildMaps(Out& out, const ArtSources& src) {
  for (const ArtSources::MapTheme& t : src.maps) {
    char name[32];
    std::snprintf(name, sizeof name, "%02d", t.number);
    const TerrainMap m = LoadTerrain(out.content + "/stages/map" + name + ".txt");
    Bitmap b;
    // Adding the map's number to the seed gives each map its own texture, and the same one on
    // every run. The bitmap starts empty and is sized inside the call.
    DrawMapPicture(b, m, 1000u + uint32_t(t.number), t.tint, t.amount);
    // The same two-digit number names both ends: map01.txt becomes btl_mp01.
    out.Save(std::string("btl_mp") + name, b, false);
  }
}

}  // namespace art
