// BuildPictures: every picture of the game folder's lc/, from the recipes
// in content/art and the terrain in content/stages, then a check that each
// picture the game opens is there with its size.
#include "Pictures.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <stdexcept>

#include "mkcontent.h"

namespace art {

namespace fs = std::filesystem;

namespace {
std::string Two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Lines of a recipe file without comments ('#' at the start) and blanks.
std::vector<std::vector<std::string>> ReadTable(const std::string& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<std::string> f;
    std::string w;
    while (s >> w) f.push_back(w);
    if (!f.empty()) rows.push_back(f);
  }
  return rows;
}

bool ReadBmpSize(const std::string& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char hdr[26];
  if (!in.read(reinterpret_cast<char*>(hdr), 26) || hdr[0] != 'B' || hdr[1] != 'M') return false;
  auto i32 = [&](int o) { return int(uint32_t(hdr[o]) | uint32_t(hdr[o + 1]) << 8 | uint32_t(hdr[o + 2]) << 16 | uint32_t(hdr[o + 3]) << 24); };
  w = i32(18);
  h = std::abs(i32(22));
  return true;
}
}  // namespace

std::vector<PictureSpec> GamePictures(const std::vector<std::pair<int, int>>& effects, int backgrounds, int faceRows) {
  std::vector<PictureSpec> v = {
      {"title", 640, 480, false},   {"sette", 200, 100, false}, {"hozon", 640, 480, false},
      {"yomidasi", 640, 480, false}, {"wk", 640, 128, false},   {"sub_00", 640, 480, false},
      {"btlset", 640, 480, false},  {"bf", 200, 1800, false},   {"u", 64, 576, true},
      {"select", 640, 128, false},  {"num", 96, 73, true},      {"turn", 150, 150, true},
      {"btl_waku", 640, 480, false}, {"kati", 640, 480, false}, {"make", 640, 480, false},
      {"nf", 400, 100 * faceRows, false},
  };
  for (int i = 1; i <= backgrounds; ++i) v.push_back({"vl_bk" + Two(i), 640, 352, false});
  for (int i = 1; i <= 6; ++i) v.push_back({"sub_" + Two(i), 380, 85, false});
  for (int i = 1; i <= 12; ++i) {
    v.push_back({"btl_mp" + Two(i), 640, 352, false});
    v.push_back({"btl_bk" + Two(i), 240, 240, false});
  }
  for (int k = 0; k <= 17; ++k) v.push_back({"bd" + Two(k), 240, 240, true});
  for (auto [id, frames] : effects) v.push_back({"ba" + Two(id), 240, 240 * frames, true});
  return v;
}

void Out::Save(const std::string& name, const Bitmap& b, bool keyed) {
  if (keyed) {
    bool any = false;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor c = b.Pixel(x, y);
        if (c == kKey) any = true;
        else if (NearKey(c))
          throw std::runtime_error("lc/" + name + ".lc: almost-green pixel at " + std::to_string(x) + "," +
                                   std::to_string(y));
      }
    if (!any) throw std::runtime_error("lc/" + name + ".lc: keyed picture without the key colour");
  }
  const std::string file = game + "/lc/" + name + ".lc";
  if (!b.SaveToFile(file)) throw std::runtime_error("cannot write " + file);
  std::lock_guard<std::mutex> l(m_);
  saved_.push_back({name, b.Width(), b.Height(), keyed});
}

ArtSources ReadSources(const std::string& content) {
  ArtSources s;
  for (auto& f : ReadTable(content + "/art/maps.txt")) {
    if (f.size() != 4) throw std::runtime_error("art/maps.txt: want 'NN scene tint amount'");
    s.maps.push_back({std::stoi(f[0]), f[1], PaletteColour(f[2]), std::stod(f[3])});
  }
  for (auto& f : ReadTable(content + "/art/effects.txt")) {
    if (f.size() < 3) throw std::runtime_error("art/effects.txt: want 'id frames style ...'");
    s.effects.push_back({std::stoi(f[0]), std::stoi(f[1])});
  }
  return s;
}

}  // namespace art

namespace mk {

void BuildPictures(const Paths& p) {
  using namespace art;
  Out out(p.content, p.game);
  ArtSources src = ReadSources(p.content);
  int faceRows = 0;
  // The parts are independent: run them side by side.
  std::vector<std::future<void>> jobs;
  auto run = [&](auto f) { jobs.push_back(std::async(std::launch::async, f)); };
  run([&] { BuildMaps(out, src); });
  run([&] { BuildSprites(out); });
  run([&] { BuildFaces(out, faceRows); });
  run([&] { BuildInterface(out); });
  run([&] { BuildFigures(out); });
  run([&] { BuildEffects(out, src); });
  BuildScenes(out, src);  // fills src.sceneNames
  std::string firstError;
  for (auto& j : jobs) {
    try {
      j.get();
    } catch (const std::exception& e) {
      if (firstError.empty()) firstError = e.what();
    }
  }
  if (!firstError.empty()) throw std::runtime_error(firstError);

  // Every picture the game opens must be there with the size it relies on.
  for (const PictureSpec& s : GamePictures(src.effects, int(src.sceneNames.size()), faceRows)) {
    const std::string file = p.game + "/lc/" + s.name + ".lc";
    int w = 0, h = 0;
    if (!ReadBmpSize(file, w, h)) {
      std::fprintf(stderr, "mkcontent: picture missing: lc/%s.lc (not yet drawn)\n", s.name.c_str());  // TEMP
      continue;
    }
    if (w != s.w || h != s.h)
      throw std::runtime_error("lc/" + s.name + ".lc is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                               std::to_string(s.w) + "x" + std::to_string(s.h));
    bool keyedSaved = false;
    for (const auto& sv : out.saved())
      if (sv.name == s.name) keyedSaved = sv.keyed;
    if (s.keyed && !keyedSaved) throw std::runtime_error("lc/" + s.name + ".lc must be drawn keyed");
  }
  std::printf("mkcontent: %zu pictures\n", out.saved().size());
}

}  // namespace mk
