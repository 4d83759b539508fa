// Stages: content/stages/stageNN.txt (deployment, map picture and music)
// with the terrain of content/stages/mapMM.txt, to data/mpgoNN.aik (map
// description), data/mpgoNN.drm (terrain costs) and data/mpgoNN.hzk
// (deployment), 220 bytes each in column order (cell x * 11 + y).
//
// stageNN.txt:
//   map MM          map picture and terrain (content/stages/mapMM.txt)
//   music N         battle music number, written without leading zeros
//   deploy          then 11 lines of 20 characters:
//                   '.' empty, '0'..'7' a party character (roster row),
//                   'a'..'j' an enemy of kind 8..17
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "mkcontent.h"
#include "pictures/Terrain.h"

namespace mk {
namespace {

namespace fs = std::filesystem;

// Reads 11 rows of 20 characters starting at line `first`; returns them column-major.
std::string GridBytes(const std::vector<std::string>& rows, size_t first, const std::string& file,
                      int (*code)(char, const std::string&)) {
  if (rows.size() < first + 11) throw std::runtime_error(file + ": needs 11 rows of 20 tiles");
  std::string out(220, '\0');
  for (int y = 0; y < 11; ++y) {
    const std::string& r = rows[first + size_t(y)];
    if (r.size() != 20) throw std::runtime_error(file + ": row " + std::to_string(y + 1) + " is not 20 tiles wide");
    for (int x = 0; x < 20; ++x) out[size_t(x) * 11 + size_t(y)] = char(code(r[size_t(x)], file));
  }
  return out;
}

int DeployCode(char c, const std::string& file) {
  if (c == '.') return 255;
  if (c >= '0' && c <= '7') return c - '0';
  if (c >= 'a' && c <= 'j') return 8 + (c - 'a');
  throw std::runtime_error(file + ": unknown deployment character '" + std::string(1, c) + "'");
}

}  // namespace

void BuildStages(const Paths& p) {
  const fs::path dir = fs::path(p.content) / "stages";
  if (!fs::exists(dir)) return;
  int built = 0;
  for (int n = 1; n <= 99; ++n) {
    char nn[3];
    std::snprintf(nn, sizeof nn, "%02d", n);
    const fs::path file = dir / ("stage" + std::string(nn) + ".txt");
    if (!fs::exists(file)) continue;
    const auto lines = ReadTextLines(file.string());
    int map = -1, music = -1;
    size_t deploy = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      std::istringstream ls(lines[i]);
      std::string w;
      if (!(ls >> w) || w[0] == ';') continue;
      if (w == "map")
        ls >> map;
      else if (w == "music")
        ls >> music;
      else if (w == "deploy") {
        deploy = i + 1;
        break;
      }
    }
    if (map < 1 || music < 1 || deploy == 0)
      throw std::runtime_error(file.string() + ": needs \"map\", \"music\" and \"deploy\"");
    const std::string hzk = GridBytes(lines, deploy, file.string(), DeployCode);
    int party = 0, enemies = 0;
    for (char c : hzk) {
      const int v = (unsigned char)c;
      if (v < 8)
        ++party;
      else if (v < 18)
        ++enemies;
    }
    if (party + enemies > 30) throw std::runtime_error(file.string() + ": more than 30 units");
    if (party == 0 || enemies == 0) throw std::runtime_error(file.string() + ": each side needs a unit");

    char mm[3];
    std::snprintf(mm, sizeof mm, "%02d", map);
    const fs::path mapFile = dir / ("map" + std::string(mm) + ".txt");
    const auto costs = art::LoadTerrain(mapFile.string()).Costs();
    const std::string drm(costs.begin(), costs.end());
    for (int c = 0; c < 220; ++c)
      if ((unsigned char)hzk[size_t(c)] != 255 && (unsigned char)drm[size_t(c)] == 255)
        throw std::runtime_error(file.string() + ": a unit stands on impassable ground at column " +
                                 std::to_string(c / 11) + ", row " + std::to_string(c % 11));

    const fs::path data = fs::path(p.game) / "data";
    const std::string stem = "mpgo" + std::string(nn);
    WriteBytesFile((data / (stem + ".aik")).string(), std::to_string(map) + "\r\n" + std::to_string(music) + "\r\n");
    WriteBytesFile((data / (stem + ".drm")).string(), drm);
    WriteBytesFile((data / (stem + ".hzk")).string(), hzk);
    ++built;
  }
  std::printf("mkcontent: %d stages\n", built);
}

}  // namespace mk
