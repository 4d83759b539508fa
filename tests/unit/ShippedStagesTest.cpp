// The stage files the game ships: both grids of every stage are 220 bytes,
// the deployment holds only defined codes, at most 30 units, each party
// member once and exactly those who have joined by that battle, every enemy
// a kind the stage's table block has, and no unit on an impassable tile;
// and every enemy kind takes the field in two battles, or in its one if
// only one block of the table has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "battle/Data.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The battle from which each roster row fights (the story's joins).
constexpr int kJoins[8] = {1, 1, 3, 4, 5, 1, 8, 10};

class ShippedStageFiles : public ::testing::TestWithParam<int> {};

TEST_P(ShippedStageFiles, GridsAreWholeAndTheDeploymentIsPlayable) {
  const int stage = GetParam();
  const std::string data = std::string(VELMORA_GAME_DIR) + "/data/";
  const std::string nn = (stage < 10 ? "0" : "") + std::to_string(stage);
  if (!std::filesystem::exists(data + "mpgo" + nn + ".hzk")) GTEST_SKIP() << "no built game folder";
  const auto terrain = ReadAll(data + "mpgo" + nn + ".drm");
  const auto deploy = ReadAll(data + "mpgo" + nn + ".hzk");
  ASSERT_EQ(terrain.size(), 220u);
  ASSERT_EQ(deploy.size(), 220u);
  int units = 0, enemies = 0;
  int party[8] = {};
  for (int c = 0; c < 220; ++c) {
    const int code = deploy[size_t(c)];
    if (code == 255) continue;
    const std::string at = "tile (" + std::to_string(c / 11) + "," + std::to_string(c % 11) + ")";
    ++units;
    ASSERT_LE(code, 17) << at;
    EXPECT_NE(terrain[size_t(c)], 255) << "a unit on an impassable " << at;
    if (code < 8) {
      ++party[code];
    } else {
      ++enemies;
      EXPECT_TRUE(TForm1::EnemyRowExists(stage, code)) << "kind " << code << " at " << at;
    }
  }
  EXPECT_LE(units, 30);
  EXPECT_GE(enemies, 1);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(party[r], stage >= kJoins[r] ? 1 : 0) << "roster row " << r;
}

INSTANTIATE_TEST_SUITE_P(Game, ShippedStageFiles, ::testing::Range(1, 13));

TEST(ShippedStages, EveryEnemyKindTakesTheFieldTwiceWhereTheTablesAllow) {
  const std::string data = std::string(VELMORA_GAME_DIR) + "/data/";
  if (!std::filesystem::exists(data + "mpgo12.hzk")) GTEST_SKIP() << "no built game folder";
  int battles[18] = {}, blocks[18] = {};
  for (int stage = 1; stage <= 12; ++stage) {
    const std::string nn = (stage < 10 ? "0" : "") + std::to_string(stage);
    bool seen[18] = {};
    for (unsigned char code : ReadAll(data + "mpgo" + nn + ".hzk"))
      if (code >= 8 && code <= 17) seen[code] = true;
    for (int kind = 8; kind <= 17; ++kind) {
      battles[kind] += seen[kind] ? 1 : 0;
      blocks[kind] += TForm1::EnemyRowExists(stage, kind) ? 1 : 0;
    }
  }
  for (int kind = 8; kind <= 17; ++kind)
    EXPECT_GE(battles[kind], std::min(2, blocks[kind]))
        << "enemy kind " << kind << " takes the field in " << battles[kind] << " battles";
}

}  // namespace
