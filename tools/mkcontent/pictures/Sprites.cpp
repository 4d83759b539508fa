// Unit sprites lc/u.lc: 32x32 cells, two animation frames a row, a row per
// unit kind, keyed. Bodies and colours come from content/art/sprites.txt.
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Pictures.h"

namespace art {
namespace {

struct Kind {
  std::string templ;
  std::map<char, TColor> colours;  // template character -> colour
};

void ParseMaterial(const std::string& entry, std::map<char, TColor>& out) {
  static const std::map<std::string, char> names = {{"hair", 'H'},  {"skin", 'S'},   {"main", 'A'},   {"second", 'B'},
                                                    {"metal", 'M'}, {"weapon", 'W'}, {"accent", 'X'}, {"leather", 'L'}};
  const size_t eq = entry.find('=');
  if (eq == std::string::npos) throw std::runtime_error("sprites.txt: bad material " + entry);
  auto it = names.find(entry.substr(0, eq));
  if (it == names.end()) throw std::runtime_error("sprites.txt: unknown material " + entry);
  const std::string v = entry.substr(eq + 1);
  const size_t sl = v.find('/');
  const TColor light = PaletteColour(v.substr(0, sl));
  const TColor dark = sl == std::string::npos ? Shade(light, 0.68) : PaletteColour(v.substr(sl + 1));
  out[it->second] = light;
  out[char(it->second - 'A' + 'a')] = dark;
}

using Templates = std::map<std::string, std::vector<std::string>>;

// Reads art/sprites.txt: "template NAME" and its 16 rows of 16 up to "end",
// and "kind K TEMPLATE MATERIAL..." lines.
void ReadSprites(std::ifstream& in, Templates& templates, std::map<int, Kind>& kinds) {
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!current.empty()) {
      if (line == "end") {
        if (templates[current].size() != 16)
          throw std::runtime_error("sprites.txt: template " + current + " is not 16 rows");
        current.clear();
      } else {
        if (line.size() != 16)
          throw std::runtime_error("sprites.txt: template " + current + " row is not 16 wide: " + line);
        templates[current].push_back(line);
      }
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "template") {
      s >> current;
      templates[current].clear();
    } else if (word == "kind") {
      int k = -1;
      Kind kd;
      s >> k >> kd.templ;
      kd.colours['o'] = pal::Night;
      kd.colours['E'] = pal::Night;
      std::string m;
      while (s >> m) ParseMaterial(m, kd.colours);
      kinds[k] = kd;
    } else {
      throw std::runtime_error("sprites.txt: unknown line " + line);
    }
  }
}

// Kind k's two frames, side by side in row k of the sheet, each pixel of its
// template doubled and the figure outlined.
void DrawKind(Bitmap& b, int k, const Kind& kind, const std::vector<std::string>& rows) {
  for (int f = 0; f < 2; ++f) {
    const int ox = f * 32, oy = k * 32;
    for (int ty = 0; ty < 16; ++ty)
      for (int tx = 0; tx < 16; ++tx) {
        const char ch = rows[size_t(ty)][size_t(tx)];
        if (ch == '.') continue;
        auto c = kind.colours.find(ch);
        if (c == kind.colours.end())
          throw std::runtime_error("sprites.txt: kind " + std::to_string(k) + " has no colour for '" + ch + "'");
        // frame 1 lowers the upper body (rows above the legs) by one pixel: breathing
        const int lift = (f == 1 && ty < 10) ? 1 : 0;
        for (int j = 0; j < 2; ++j)
          for (int i = 0; i < 2; ++i) {
            const int py = oy + ty * 2 + j + lift;
            if (py < oy || py >= oy + 32) continue;
            b.Row(py)[ox + tx * 2 + i] = c->second;
          }
      }
    OutlineKeyed(b, ox, oy, ox + 32, oy + 32, pal::Night);
  }
}

}  // namespace

void BuildSprites(Out& out) {
  const std::string file = out.content + "/art/sprites.txt";
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open " + file);
  Templates templates;
  std::map<int, Kind> kinds;
  ReadSprites(in, templates, kinds);

  Bitmap b(64, 18 * 32);
  Fill(b, kKey);
  for (int k = 0; k < 18; ++k) {
    auto it = kinds.find(k);
    if (it == kinds.end()) throw std::runtime_error("sprites.txt: no sprite for kind " + std::to_string(k));
    auto t = templates.find(it->second.templ);
    if (t == templates.end()) throw std::runtime_error("sprites.txt: no template " + it->second.templ);
    DrawKind(b, k, it->second, t->second);
  }
  out.Save("u", b, true);
}

}  // namespace art
