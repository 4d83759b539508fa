// The terrain source format shared by the map pictures and the stage files:
// 11 lines of 20 tile characters, costs handed out in grid order.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// The content builder's terrain reader (its source is built into this
// test program): it is the one both the map pictures and the stages' cost
// grids come from.
#include "../../tools/mkcontent/pictures/Terrain.h"

namespace {

namespace fs = std::filesystem;

class ContentTerrain : public ::testing::Test {
 protected:
  fs::path file = fs::temp_directory_path() / ("velmora_terrain_" + std::to_string(::getpid()) + ".txt");
  void TearDown() override { fs::remove(file); }
  void Write(const std::string& text) {
    std::ofstream o(file, std::ios::binary);
    o << text;
  }
  static std::string Rows(int n, const std::string& row = std::string(20, '.'), const std::string& eol = "\n") {
    std::string s;
    for (int i = 0; i < n; ++i) s += row + eol;
    return s;
  }
  // The error text of loading the file, or "" when it loads.
  std::string Error() {
    try {
      art::LoadTerrain(file.string());
      return "";
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  }
};

TEST_F(ContentTerrain, CostsComeInGridOrderColumnByColumn) {
  std::string text = Rows(11);
  text[0] = '#';             // (0, 0)
  text[21 * 10 + 0] = '~';   // (0, 10): cell 10
  text[21 * 0 + 1] = 'h';    // (1, 0): cell 11
  text[21 * 10 + 19] = 'f';  // (19, 10): cell 219
  Write(text);
  const auto costs = art::LoadTerrain(file.string()).Costs();
  ASSERT_EQ(costs.size(), 220u);
  EXPECT_EQ(costs[0], 255);
  EXPECT_EQ(costs[10], 255);
  EXPECT_EQ(costs[11], 3);
  EXPECT_EQ(costs[219], 2);
  EXPECT_EQ(costs[1], 1);
}

TEST_F(ContentTerrain, EveryCharacterHasItsCost) {
  const std::string chars = ".bpfrhw~#cx";
  const int want[] = {1, 1, 1, 2, 2, 3, 3, 255, 255, 255, 255};
  std::string row = chars + std::string(20 - chars.size(), '.');
  Write(Rows(11, row));
  const art::TerrainMap m = art::LoadTerrain(file.string());
  for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(m.Cost(int(i), 0), want[i]) << chars[i];
}

TEST_F(ContentTerrain, WindowsLineEndsAndATrailingBlankLineAreAccepted) {
  Write(Rows(11, std::string(20, 'f'), "\r\n") + "\r\n");
  EXPECT_EQ(Error(), "");
}

TEST_F(ContentTerrain, FaultsNameTheirPlace) {
  struct Case {
    std::string text, mustSay;
  };
  std::string unknown = Rows(11);
  unknown[21 * 4 + 7] = 'Q';
  const Case cases[] = {
      {Rows(10), "10 lines, not 11"},
      {Rows(12), "more than 11 lines"},
      {Rows(3) + std::string(19, '.') + "\n" + Rows(7), "line 4: 19 characters"},
      {unknown, "line 5 column 8: unknown terrain 'Q'"},
  };
  for (const Case& c : cases) {
    Write(c.text);
    EXPECT_NE(Error().find(c.mustSay), std::string::npos) << Error();
  }
  fs::remove(file);
  EXPECT_NE(Error().find("cannot open"), std::string::npos);
}

}  // namespace
