// BuildPictures: every picture of the game folder's lc/, from the recipes
// in content/art and the terrain in content/stages, then a check that each
// picture the game opens is there with its size.
#include "Pictures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "mkcontent.h"

namespace art {

namespace fs = std::filesystem;

namespace {
// Pads to at least two digits: 7 becomes "07", 12 stays "12" and 100 would keep its three digits.
// The list of expected pictures and the list of worded ones both build names with it, so the
// padding is part of the file names.
std::string Two(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Lines of a recipe file without comments ('#' at the start) and blanks.
std::vector<std::vector<std::string>> ReadTable(const std::string& file) {
  // Fields are split at white space, so no field can hold a blank, and a '#' counts as a comment
  // mark only in the first column. The number of fields is left for the caller to check; a file
  // that cannot be opened throws.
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

// Writes an 8-bit BMP when the picture has at most 256 colours (sprites,
// marks and effect strips), which keeps the game folder small; returns
// false when it has more.
bool SaveIndexed(const Bitmap& b, const std::string& file) {
  // First pass collects the distinct colours with a dummy number, second pass numbers them, and
  // only then is the file put together in memory and written in one go.
  std::map<TColor, int> index;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      auto it = index.find(b.Pixel(x, y));
      if (it != index.end()) continue;
      // The test comes before the insert, so exactly 256 colours still fit and the 257th gives up.
      // Nothing has been written by then, and Save can fall back to Bitmap's own writer.
      if (index.size() == 256) return false;
      index.emplace(b.Pixel(x, y), 0);
    }
  int n = 0;
  // Numbering waits until all colours are known, because a late colour may sort before an early
  // one. The palette below walks the same sorted map, so number i is palette entry i.
  for (auto& [c, i] : index) i = n++;
  // BMP rows are padded to a multiple of four bytes: a width of 150 gives 153 & ~3 = 152, a width
  // of 200 stays 200.
  const uint32_t stride = (uint32_t(b.Width()) + 3) & ~3u, image = stride * uint32_t(b.Height());
  // The pixels start after the 14-byte file header, the 40-byte info header and four bytes per
  // colour; a full palette puts them at 1078.
  const uint32_t offset = 54 + 4 * uint32_t(index.size());
  std::string out;
  auto u32 = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 255));
  };
  auto u16 = [&](uint32_t v) {
    out.push_back(char(v & 255));
    out.push_back(char((v >> 8) & 255));
  };
  out += "BM";
  u32(offset + image);
  u32(0);
  u32(offset);
  u32(40);
  u32(uint32_t(b.Width()));
  // A positive height tells BMP readers that the bottom row is stored first, which is why the
  // pixel loop below runs y downwards.
  u32(uint32_t(b.Height()));
  u16(1);
  u16(8);
  u32(0);
  u32(image);
  u32(3780);
  u32(3780);
  u32(uint32_t(index.size()));
  u32(0);
  // A palette entry is blue, green, red and a zero byte, in that order.
  for (auto& [c, i] : index) {
    out.push_back(char(B(c)));
    out.push_back(char(G(c)));
    out.push_back(char(R(c)));
    out.push_back(0);
  }
  for (int y = b.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < b.Width(); ++x) out.push_back(char(index[b.Pixel(x, y)]));
    for (uint32_t k = uint32_t(b.Width()); k < stride; ++k) out.push_back(0);
  }
  mk::WriteBytesFile(file, out);
  return true;
}

// Reads just the first 26 bytes, which end with the height field at offsets 22 to 25. Returns
// false for a file that is missing, shorter than that or without the "BM" mark, and leaves w and h
// untouched then.
bool ReadBmpSize(const std::string& file, int& w, int& h) {
  std::ifstream in(file, std::ios::binary);
  unsigned char hdr[26];
  if (!in.read(reinterpret_cast<char*>(hdr), 26) || hdr[0] != 'B' || hdr[1] != 'M') return false;
  auto i32 = [&](int o) {
    return int(uint32_t(hdr[o]) | uint32_t(hdr[o + 1]) << 8 | uint32_t(hdr[o + 2]) << 16 | uint32_t(hdr[o + 3]) << 24);
  };
  w = i32(18);
  // BMP marks a picture stored top row first with a negative height; the size check wants the
  // plain number.
  h = std::abs(i32(22));
  return true;
}
}  // namespace

// Two heights depend on what the build produced: "nf" is 100 per face row, and an effect strip is
// 240 per frame, so 12 frames give 240x2880. That is why BuildPictures calls this after its parts
// have finished.
std::vector<PictureSpec> GamePictures(const std::vector<std::pair<int, int>>& effects, int backgrounds, int faceRows) {
  std::vector<PictureSpec> v = {
      {"title", 640, 480, false},         {"sette", 200, 100, false}, {"hozon", 640, 480, false},
      {"yomidasi", 640, 480, false},      {"wk", 640, 128, false},    {"sub_00", 640, 480, false},
      {"btlset", 640, 480, false},        {"bf", 200, 1800, false},   {"u", 64, 576, true},
      {"select", 640, 128, false},        {"num", 96, 73, true},      {"turn", 150, 150, true},
      {"btl_waku", 640, 480, false},      {"kati", 640, 480, false},  {"make", 640, 480, false},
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

const char* Folder(Lang lang) { return lang == Lang::En ? "lc_en" : "lc"; }

std::vector<std::string> WordedPictures() {
  std::vector<std::string> v = {"title", "sette", "hozon", "yomidasi", "btlset", "select", "turn", "kati", "make"};
  // sub_00 is not among these, so it needs no English edition; sub_01 to sub_06 do.
  for (int i = 1; i <= 6; ++i) v.push_back("sub_" + Two(i));
  return v;
}

void Out::Save(const std::string& name, const Bitmap& b, bool keyed, Lang lang) {
  // A keyed picture must hold the exact key colour somewhere, and no colour that NearKey reports
  // as close to it, since such a pixel would not match the key and would show as a green speck.
  // Both faults throw before anything is written.
  if (keyed) {
    bool any = false;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        const TColor c = b.Pixel(x, y);
        if (c == kKey)
          any = true;
        else if (NearKey(c))
          throw std::runtime_error(std::string(Folder(lang)) + "/" + name + ".lc: almost-green pixel at " +
                                   std::to_string(x) + "," + std::to_string(y));
      }
    if (!any)
      throw std::runtime_error(std::string(Folder(lang)) + "/" + name + ".lc: keyed picture without the key colour");
  }
  const std::string file = game + "/" + Folder(lang) + "/" + name + ".lc";
  if (!SaveIndexed(b, file) && !b.SaveToFile(file)) throw std::runtime_error("cannot write " + file);
  // The lock covers the record alone, so parts running side by side can encode and write at the
  // same time. In return, two parts must not save the same name in the same language at once.
  std::lock_guard<std::mutex> l(m_);
  saved_.push_back({name, b.Width(), b.Height(), keyed, lang});
}

void WriteContactSheets(const Out& out, const std::string& dir);

ArtSources ReadSources(const std::string& content) {
  ArtSources s;
  for (auto& f : ReadTable(content + "/art/maps.txt")) {
    if (f.size() != 4) throw std::runtime_error("art/maps.txt: want 'NN scene tint amount'");
    s.maps.push_back({std::stoi(f[0]), f[1], PaletteColour(f[2]), std::stod(f[3])});
  }
  for (auto& f : ReadTable(content + "/art/effects.txt")) {
    // Further fields are allowed but not kept here; this part needs the id and the frame count.
    if (f.size() < 3) throw std::runtime_error("art/effects.txt: want 'id frames style ...'");
    s.effects.push_back({std::stoi(f[0]), std::stoi(f[1])});
  }
  return s;
}

// Thumbnails of every picture written, read back with the game's own
// loader, on sheets of 5 x 5 cells with their names: for looking at them.
void WriteContactSheets(const Out& out, const std::string& dir) {
  fs::create_directories(dir);
  auto saved = out.saved();
  // The parts save in whatever order their threads reach it; sorting by name makes the sheets come
  // out the same each run. With equal names Japanese goes before English, as in the enum.
  std::sort(saved.begin(), saved.end(), [](const Out::Saved& a, const Out::Saved& b) {
    return std::tie(a.name, a.lang) < std::tie(b.name, b.lang);
  });
  constexpr int CW = 200, CH = 170, N = 5;
  int sheet = 0;
  for (size_t first = 0; first < saved.size(); first += N * N) {
    Bitmap s(CW * N, CH * N);
    Fill(s, 0x303030);
    for (size_t i = first; i < std::min(saved.size(), first + N * N); ++i) {
      Bitmap pic;
      const std::string folder = Folder(saved[i].lang);
      pic.LoadFromFile(out.game + "/" + folder + "/" + saved[i].name + ".lc");
      if (saved[i].name.rfind("ba", 0) == 0 && pic.Height() > 240) {
        // an effect strip: six of its frames side by side, as the battle scene shows them
        Bitmap bk, bd, row(240 * 6, 240);
        bk.LoadFromFile(out.game + "/lc/btl_bk01.lc");
        bd.LoadFromFile(out.game + "/lc/bd09.lc");
        const int frames = pic.Height() / 240;
        for (int k = 0; k < 6; ++k) {
          plat::BitBlt(row, k * 240, 0, 240, 240, bk, 0, 0);
          BlitKeyed(row, k * 240, 0, bd);
          // Spreads the six samples from first to last frame by integer division: a strip of 12
          // frames shows 0, 2, 4, 6, 8 and 11.
          BlitKeyed(row, k * 240, 0, pic, 0, (k * (frames - 1) / 5) * 240, 240, 240);
        }
        pic = row;
      }
      const int cx = int((i - first) % N) * CW, cy = int((i - first) / N) * CH;
      // Fits the picture into the cell less its margins and the caption, and enlarges at most
      // twice. For 640x480 the limits are 190/640 = 0.297 and 144/480 = 0.3, so the width decides
      // and the thumbnail is 190x142.
      const double k = std::min({double(CW - 10) / pic.Width(), double(CH - 26) / pic.Height(), 2.0});
      const int w = std::max(1, int(pic.Width() * k)), h = std::max(1, int(pic.Height() * k));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.Row(cy + 5 + y)[cx + 5 + x] = pic.Pixel(int(x / k), int(y / k));
      Text(s, cx + 5, cy + CH - 20,
           (saved[i].lang == Lang::Ja ? "" : folder + "/") + saved[i].name + " " + std::to_string(pic.Width()) + "x" +
               std::to_string(pic.Height()),
           10, 0xFFFFFF);
    }
    s.SaveToFile(dir + "/sheet_" + std::to_string(++sheet) + ".bmp");
  }
}

// Every picture that holds words has its English edition, the same size
// and just as keyed: the game puts its hit boxes on either in one place.
void CheckEnglishEdition(const Out& out) {
  const auto saved = out.saved();
  // The pointer goes into the local copy `saved`, which lives until the end of the check; null
  // means no such edition was recorded.
  auto find = [&](const std::string& name, Lang lang) -> const Out::Saved* {
    for (const Out::Saved& s : saved)
      if (s.name == name && s.lang == lang) return &s;
    return nullptr;
  };
  for (const std::string& name : WordedPictures()) {
    const Out::Saved *ja = find(name, Lang::Ja), *en = find(name, Lang::En);
    if (!ja || !en) throw std::runtime_error("lc_en/" + name + ".lc: no English edition of lc/" + name + ".lc");
    if (ja->w != en->w || ja->h != en->h || ja->keyed != en->keyed)
      throw std::runtime_error("lc_en/" + name + ".lc is " + std::to_string(en->w) + "x" + std::to_string(en->h) +
                               (en->keyed ? " keyed" : "") + ", lc/" + name + ".lc " + std::to_string(ja->w) + "x" +
                               std::to_string(ja->h) + (ja->keyed ? " keyed" : ""));
  }
  // The other direction: an English picture without a Japanese one under the same name is refused
  // as well.
  for (const Out::Saved& s : saved)
    if (s.lang == Lang::En && !find(s.name, Lang::Ja))
      throw std::runtime_error("lc_en/" + s.name + ".lc has no Japanese edition");
}

}  // namespace art

namespace mk {

// Reads the sources, runs the parts side by side, waits for all of them, and then compares the
// folder with what the game expects. Any failure ends in an exception with a message.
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
  run([&] { BuildEffects(out); });
  BuildScenes(out, src);  // fills src.sceneNames
  std::string firstError;
  for (auto& j : jobs) {
    try {
      // get() waits for the part and rethrows its exception here. The loop goes on after a
      // failure, so the message kept is that of the first failing part in the order of starting,
      // not in time. Only after this loop may faceRows be read, as BuildFaces sets it on another
      // thread.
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
    if (!ReadBmpSize(file, w, h)) throw std::runtime_error("picture missing: lc/" + s.name + ".lc");
    if (w != s.w || h != s.h)
      throw std::runtime_error("lc/" + s.name + ".lc is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                               std::to_string(s.w) + "x" + std::to_string(s.h));
    // The size can be read from the file, but whether it was drawn keyed is known only from the
    // record Save made, so the answer is looked up there.
    bool keyedSaved = false;
    for (const auto& sv : out.saved())
      if (sv.name == s.name && sv.lang == Lang::Ja) keyedSaved = sv.keyed;
    if (s.keyed && !keyedSaved) throw std::runtime_error("lc/" + s.name + ".lc must be drawn keyed");
  }
  CheckEnglishEdition(out);
  if (const char* dir = std::getenv("VELMORA_CONTACT_SHEETS")) WriteContactSheets(out, dir);
  std::printf("mkcontent: %zu pictures\n", out.saved().size());
}

}  // namespace mk
