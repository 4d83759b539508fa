// The built game folder's pictures: every picture the game
// can open is there with the size it relies on (the list comes from the
// game's own tables and from the built scripts and stages), keyed pictures
// hold the exact key colour and nothing almost green; and the pictures show
// what they stand for: a speaker's moods are four faces, camps differ, a
// hall's carpet runs to the throne and a road through a gate stays a road.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Bitmap.h"
#include "platform/headless/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = VELMORA_GAME_DIR;
constexpr plat::TColor kKey = 0x00FF00;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A pixel a viewer would take for the key colour without it being the key.
bool AlmostGreen(plat::TColor c) {
  const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
  return c != kKey && g >= 200 && r <= 90 && b <= 90;
}

class ContentPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kGame / "lc" / "title.lc")) GTEST_SKIP() << "the game's content is not built in " << kGame;
  }

  // Loads with the game's own picture loader.
  static plat::Bitmap Load(const std::string& name, const char* folder = "lc") {
    plat::Bitmap b;
    b.LoadFromFile((kGame / folder / (name + ".lc")).string());
    return b;
  }

  // Skill ids with a row in the game's skill table and their frame counts.
  static std::map<int, int> SkillFrames() {
    plat::HeadlessHost host;
    TForm1 form{host};
    form.FillSkills();
    std::map<int, int> out;
    for (int id = 0; id < 50; ++id)
      if (form.Skills[id].Frames > 0) out[id] = form.Skills[id].Frames;
    return out;
  }

  // All lines of the built scripts (Shift-JIS bytes).
  static std::vector<std::string> ScriptLines() {
    std::vector<std::string> lines;
    for (const auto& e : fs::directory_iterator(kGame / "sx")) {
      std::ifstream in(e.path(), std::ios::binary);
      std::string l;
      while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
      }
    }
    return lines;
  }

  static const std::vector<std::string>& Keyed() {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n = {"u", "num", "turn"};
      for (int k = 0; k <= 17; ++k) n.push_back("bd" + Two(k));
      for (auto [id, frames] : SkillFrames()) n.push_back("ba" + Two(id));
      return n;
    }();
    return names;
  }
};

struct Want {
  std::string name;
  int w, h;
  bool exact;  // false: at least this size (only the top-left part is used)
};

TEST_F(ContentPictures, EveryPictureTheGameOpensIsThereWithItsSize) {
  std::vector<Want> want = {
      {"title", 640, 480, true},    {"sette", 200, 100, false}, {"hozon", 640, 480, true},
      {"yomidasi", 640, 480, true}, {"wk", 640, 128, true},     {"sub_00", 640, 480, true},
      {"btlset", 640, 480, true},   {"bf", 200, 1800, false},   {"u", 64, 576, false},
      {"select", 640, 128, false},  {"num", 96, 73, false},     {"turn", 150, 150, false},
      {"btl_waku", 640, 480, true}, {"kati", 640, 480, true},   {"make", 640, 480, true},
      {"nf", 400, 800, false},
  };
  for (int k = 0; k <= 17; ++k) want.push_back({"bd" + Two(k), 240, 240, true});
  for (int m = 1; m <= 12; ++m) {
    want.push_back({"btl_mp" + Two(m), 640, 352, true});
    want.push_back({"btl_bk" + Two(m), 240, 240, false});
  }
  for (int c = 1; c <= 6; ++c) want.push_back({"sub_" + Two(c), 380, 85, false});
  const auto skills = SkillFrames();
  ASSERT_FALSE(skills.empty()) << "the skill table is empty";
  for (auto [id, frames] : skills) want.push_back({"ba" + Two(id), 240, 240 * frames, true});

  for (const Want& w : want) {
    SCOPED_TRACE(w.name);
    plat::Bitmap b;
    ASSERT_NO_THROW(b = Load(w.name));
    if (w.exact) {
      EXPECT_EQ(b.Width(), w.w);
      EXPECT_EQ(b.Height(), w.h);
    } else {
      EXPECT_GE(b.Width(), w.w);
      EXPECT_GE(b.Height(), w.h);
    }
  }
}

TEST_F(ContentPictures, WhatScriptsAndStagesNameIsThere) {
  // Backgrounds "$NN" (not padded), faces "#row,col" inside the face sheet,
  // one chapter title per "~".
  const plat::Bitmap faces = Load("nf");
  int chapters = 0;
  for (const std::string& l : ScriptLines()) {
    if (l.size() > 1 && l[0] == '$' && l.substr(1) != "00") {
      SCOPED_TRACE(l);
      plat::Bitmap b;
      ASSERT_NO_THROW(b = Load("vl_bk" + l.substr(1)));
      EXPECT_GE(b.Width(), 640);
      EXPECT_GE(b.Height(), 352);
    } else if (l.size() >= 4 && l[0] == '#') {
      SCOPED_TRACE(l);
      const int row = std::stoi(l.substr(1, l.size() - 3)), col = l.back() - '0';
      EXPECT_LE((row + 1) * 100, faces.Height());
      EXPECT_LE((col + 1) * 100, faces.Width());
    } else if (l == "~") {
      ++chapters;
    }
  }
  for (int c = 1; c <= chapters; ++c) EXPECT_NO_THROW(Load("sub_" + Two(c))) << "chapter " << c;
  // The map picture and scene background each stage's description names.
  for (int s = 1; fs::exists(kGame / "data" / ("mpgo" + Two(s) + ".aik")); ++s) {
    std::ifstream in(kGame / "data" / ("mpgo" + Two(s) + ".aik"));
    int map = 0;
    ASSERT_TRUE(in >> map) << "stage " << s;
    EXPECT_NO_THROW(Load("btl_mp" + Two(map))) << "stage " << s;
    EXPECT_NO_THROW(Load("btl_bk" + Two(map))) << "stage " << s;
  }
}

TEST_F(ContentPictures, KeyedPicturesHoldTheExactKeyAndNothingAlmostGreen) {
  for (const std::string& name : Keyed()) {
    SCOPED_TRACE(name);
    const plat::Bitmap b = Load(name);
    size_t key = 0, almost = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) {
        key += b.Pixel(x, y) == kKey;
        almost += AlmostGreen(b.Pixel(x, y));
      }
    EXPECT_GT(key, 0u) << "no transparent background";
    EXPECT_LT(key, size_t(b.Width()) * size_t(b.Height())) << "nothing drawn";
    EXPECT_EQ(almost, 0u);
  }
  // Figures and banners stand on a clear background: their corners are the key.
  for (const char* name : {"bd00", "bd12", "bd17", "turn"}) {
    const plat::Bitmap b = Load(name);
    EXPECT_EQ(b.Pixel(0, 0), kKey) << name;
    EXPECT_EQ(b.Pixel(b.Width() - 1, 0), kKey) << name;
  }
}

TEST_F(ContentPictures, EveryKindHasTwoSpriteFramesAndEveryCellOfTheSheetsIsDrawn) {
  const plat::Bitmap u = Load("u");
  for (int k = 0; k <= 17; ++k)
    for (int f = 0; f < 2; ++f) {
      int drawn = 0;
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) drawn += u.Pixel(f * 32 + x, k * 32 + y) != kKey;
      EXPECT_GT(drawn, 60) << "kind " << k << " frame " << f;
    }
  // The two frames of a kind differ (the units are animated).
  for (int k = 0; k <= 17; ++k) {
    bool differ = false;
    for (int y = 0; y < 32 && !differ; ++y)
      for (int x = 0; x < 32; ++x) differ |= u.Pixel(x, k * 32 + y) != u.Pixel(32 + x, k * 32 + y);
    EXPECT_TRUE(differ) << "kind " << k;
  }
  const plat::Bitmap num = Load("num");
  auto drawnIn = [&](int sx, int sy, int w, int h) {
    int n = 0;
    for (int y = sy; y < sy + h; ++y)
      for (int x = sx; x < sx + w; ++x) n += num.Pixel(x, y) != kKey;
    return n;
  };
  for (int d = 0; d < 10; ++d) EXPECT_GT(drawnIn(d * 9, 0, 9, 9), 8) << "digit " << d;
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 41}, {0, 9}, {32, 41}, {64, 41}, {64, 9}, {32, 9}})
    EXPECT_GT(drawnIn(x, y, 32, 32), 30) << "tile piece at " << x << "," << y;
}

TEST_F(ContentPictures, PartyFacesAreTheSameInStoryAndBattle) {
  // The party's rows (0..7, roster order) of both sheets: the calm story face
  // is the battle's normal face; the battle's hurt face is another picture.
  const plat::Bitmap nf = Load("nf"), bf = Load("bf");
  for (int r = 0; r < 8; ++r) {
    int same = 0, hurtSame = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) {
        same += nf.Pixel(x, r * 100 + y) == bf.Pixel(x, r * 100 + y);
        hurtSame += bf.Pixel(x, r * 100 + y) == bf.Pixel(100 + x, r * 100 + y);
      }
    EXPECT_EQ(same, 100 * 100) << "row " << r;
    EXPECT_LT(hurtSame, 100 * 100 / 2) << "row " << r;
  }
}

TEST_F(ContentPictures, EachSkillHasItsOwnAnimation) {
  std::map<size_t, int> seen;
  for (auto [id, frames] : SkillFrames()) {
    const plat::Bitmap b = Load("ba" + Two(id));
    size_t h = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) h = h * 1099511628211u + b.Pixel(x, y);
    auto [it, fresh] = seen.emplace(h, id);
    EXPECT_TRUE(fresh) << "ba" << Two(id) << " is the same picture as ba" << Two(it->second);
    // frames change over the animation
    int changed = 0;
    for (int f = 1; f < frames; ++f) {
      bool d = false;
      for (int y = 0; y < 240 && !d; y += 2)
        for (int x = 0; x < 240; x += 2) d |= b.Pixel(x, f * 240 + y) != b.Pixel(x, (f - 1) * 240 + y);
      changed += d;
    }
    EXPECT_GE(changed, frames / 2) << "ba" << Two(id);
  }
}

TEST_F(ContentPictures, EverySpeakersExpressionsAreFourDifferentFaces) {
  const plat::Bitmap nf = Load("nf");
  std::set<int> rows;  // the face rows the scripts show
  for (const std::string& l : ScriptLines())
    if (l.size() >= 4 && l[0] == '#') rows.insert(std::stoi(l.substr(1, l.size() - 3)));
  ASSERT_FALSE(rows.empty());
  for (int r : rows) {
    int blank = 0;  // the narration row shows no face at all
    for (int y = 1; y < 99; ++y) blank += nf.Pixel(50, r * 100 + y) == nf.Pixel(50, r * 100 + 1);
    if (blank == 98) continue;
    for (int a = 0; a < 4; ++a)
      for (int b = a + 1; b < 4; ++b) {
        int differ = 0;
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 100; ++x)
            differ += nf.Pixel(a * 100 + x, r * 100 + y) != nf.Pixel(b * 100 + x, r * 100 + y);
        EXPECT_GE(differ, 100) << "row " << r << ": expressions " << a << " and " << b;
      }
  }
}

TEST_F(ContentPictures, TheFourCampsAreLaidOutApart) {
  // Where each camp's fire burns: the middle of its flame pixels below the
  // horizon. Two camps with their fires in one place are one picture again.
  const char* camps[] = {"vl_bk04", "vl_bk21", "vl_bk22", "vl_bk23"};
  std::vector<double> fires;
  for (const char* name : camps) {
    const plat::Bitmap b = Load(name);
    double sum = 0;
    int n = 0;
    for (int y = 200; y < 352; ++y)
      for (int x = 0; x < 640; ++x) {
        const plat::TColor c = b.Pixel(x, y);
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), bl = int(c & 255);
        if (r > 220 && g > 90 && g < 200 && bl < 100) sum += x, ++n;
      }
    ASSERT_GT(n, 50) << name << ": no fire";
    fires.push_back(sum / n);
  }
  for (size_t a = 0; a < fires.size(); ++a)
    for (size_t b = a + 1; b < fires.size(); ++b)
      EXPECT_GT(std::abs(fires[a] - fires[b]), 40)
          << camps[a] << " and " << camps[b] << " have their fires at " << fires[a] << " and " << fires[b];
}

TEST_F(ContentPictures, AHallsCarpetRunsToTheThroneAndAGateRoadIsARoad) {
  // Road tiles of the maps (content/stages/mapNN.txt) and whether each is a
  // red carpet: the throne hall's carpet, the three tiles before the throne
  // included; the road through the city gate and over the field is not.
  struct Tile {
    const char* map;
    int x, y;
    bool carpet;
  };
  const Tile tiles[] = {
      {"btl_mp12", 8, 4, true},   {"btl_mp12", 11, 5, true},  {"btl_mp12", 12, 5, true},  {"btl_mp12", 13, 5, true},
      {"btl_mp12", 14, 5, true},  {"btl_mp12", 9, 6, true},   {"btl_mp08", 3, 5, false},  {"btl_mp08", 14, 5, false},
      {"btl_mp08", 15, 5, false}, {"btl_mp08", 17, 5, false}, {"btl_mp08", 18, 5, false},
  };
  for (const Tile& t : tiles) {
    const plat::Bitmap b = Load(t.map);
    int red = 0;  // of the tile's middle 16x16 pixels
    for (int y = 8; y < 24; ++y)
      for (int x = 8; x < 24; ++x) {
        const plat::TColor c = b.Pixel(t.x * 32 + x, t.y * 32 + y);
        red += int(c >> 16 & 255) > 2 * int(c >> 8 & 255) + 20;
      }
    EXPECT_EQ(red > 128, t.carpet) << t.map << " tile (" << t.x << "," << t.y << "): " << red << " red pixels of 256";
  }
}

// ------------------------------------------------- the English edition

// The pictures that hold words: the title, the settings heading, the save
// and load prompts, the battle menus and turn banners, the battle's start,
// victory and defeat, and the chapter cards.
std::vector<std::string> WordedPictures() {
  std::vector<std::string> v = {"title", "sette", "hozon", "yomidasi", "select", "turn", "btlset", "kati", "make"};
  for (int c = 1; c <= 6; ++c) v.push_back("sub_" + Two(c));
  return v;
}

struct Box {
  int l, t, r, b;  // r and b outside
};

// Pixels of the box where the two pictures differ.
int Differing(const plat::Bitmap& a, const plat::Bitmap& b, const Box& x) {
  int n = 0;
  for (int y = x.t; y < x.b; ++y)
    for (int xx = x.l; xx < x.r; ++xx) n += a.Pixel(xx, y) != b.Pixel(xx, y);
  return n;
}

TEST_F(ContentPictures, EveryPictureWithWordsHasAnEnglishEditionOfItsSize) {
  for (const std::string& name : WordedPictures()) {
    SCOPED_TRACE(name);
    plat::Bitmap ja, en;
    ASSERT_NO_THROW(ja = Load(name));
    ASSERT_NO_THROW(en = Load(name, "lc_en")) << "no lc_en/" << name << ".lc";
    ASSERT_EQ(en.Width(), ja.Width());
    ASSERT_EQ(en.Height(), ja.Height());
    EXPECT_GT(Differing(ja, en, {0, 0, ja.Width(), ja.Height()}), 100) << "the words were not drawn again";
  }
  // A picture without words has no second edition: the game falls back on it.
  for (const char* name : {"wk", "sub_00", "btl_waku", "num", "nf", "vl_bk01"})
    EXPECT_FALSE(fs::exists(kGame / "lc_en" / (std::string(name) + ".lc"))) << name;
}

// Where the game puts its items on a picture (its hit boxes, the answers it
// writes, the plates it copies out), the English edition is the Japanese
// one pixel for pixel: only the words around them change.
TEST_F(ContentPictures, TheEnglishEditionsKeepTheItemsWhereTheGameLooksForThem) {
  struct Case {
    const char* name;
    const char* what;
    Box box;
  };
  const Case cases[] = {
      {"title", "the banner behind the menu (hit boxes x 297..348, y 240..383)", {254, 218, 386, 414}},
      {"hozon", "the band of the answers (y 200) between its rules", {0, 170, 340, 245}},
      {"yomidasi", "the band of the answers (y 200) between its rules", {0, 170, 340, 245}},
      {"yomidasi", "where the load screen lists its further choices", {0, 275, 340, 480}},
      {"sette", "the rule under the heading", {0, 78, 200, 100}},
      {"select", "the skill bars", {0, 96, 640, 128}},
      {"btlset", "the card's frame", {0, 0, 640, 70}},
      {"kati", "the place above the band", {0, 0, 640, 200}},
      {"make", "the place below the band", {0, 280, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.what);
    const plat::Bitmap ja = Load(c.name), en = Load(c.name, "lc_en");
    ASSERT_EQ(en.Width(), ja.Width());
    EXPECT_EQ(Differing(ja, en, c.box), 0);
  }
  // Each plate of the battle menus, where the game copies it from: its
  // frame is the Japanese one and its middle holds the English word, in ink
  // on the plain plate and in white on the lit one.
  const plat::Bitmap ja = Load("select"), en = Load("select", "lc_en");
  const int plates[][2] = {{0, 32}, {0, 64}, {384, 0}, {384, 32}, {384, 64}, {192, 32}, {192, 64}};
  for (const auto& p : plates)
    for (int lit = 0; lit < 2; ++lit) {
      const int x = p[0] + 96 * lit, y = p[1];
      SCOPED_TRACE("plate at " + std::to_string(x) + "," + std::to_string(y));
      int frame = 0, word = 0;
      for (int yy = y; yy < y + 32; ++yy)
        for (int xx = x; xx < x + 96; ++xx) {
          const bool edge = xx < x + 2 || xx >= x + 94 || yy < y + 2 || yy >= y + 30;
          if (edge) frame += en.Pixel(xx, yy) != ja.Pixel(xx, yy);
          const plat::TColor c = en.Pixel(xx, yy);
          const int light = int(c >> 16 & 255) + int(c >> 8 & 255) + int(c & 255);
          if (!edge) word += lit ? light > 3 * 230 : light < 3 * 80;
        }
      EXPECT_EQ(frame, 0) << "the plate moved";
      EXPECT_GT(word, 20) << "no word on the plate";
      EXPECT_GT(Differing(ja, en, {x + 2, y + 2, x + 94, y + 30}), 20) << "still the Japanese word";
    }
  // The turn banners stand where they did: the same pixels are see-through.
  const plat::Bitmap tja = Load("turn"), ten = Load("turn", "lc_en");
  int moved = 0;
  for (int y = 0; y < tja.Height(); ++y)
    for (int x = 0; x < tja.Width(); ++x) moved += (tja.Pixel(x, y) == kKey) != (ten.Pixel(x, y) == kKey);
  EXPECT_EQ(moved, 0);
}

}  // namespace
