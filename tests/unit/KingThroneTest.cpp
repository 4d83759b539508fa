// The shipped last battle, with the game's own skill reach, hits and enemy
// turn: from tiles behind the throne's walls a straight line of 5 and the
// lance strike the Mist King and his next burst does not reach the
// striker, while a blow struck from beside him in the hall is paid for.
// The last battle is winnable for a sharing party only with those blows
// (content/stages/README.md, "The last battle").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

namespace {

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KingThrone : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  std::unique_ptr<TForm1> form = std::make_unique<TForm1>(host);
  int kx = -1, ky = -1;

  bool Load() {
    const std::string data = std::string(VELMORA_GAME_DIR) + "/data/";
    const auto terrain = ReadAll(data + "mpgo12.drm"), deploy = ReadAll(data + "mpgo12.hzk");
    if (terrain.size() != 220 || deploy.size() != 220) return false;
    TForm1& f = *form;
    f.FillRoster();
    f.FillSkills();
    f.StageNo = 12;
    f.AnimationOn = 0;
    for (int c = 0; c < GridCells; ++c) {
      f.TerrainGrid[c] = terrain[size_t(c)];
      f.KindGrid[c] = f.UnitGrid[c] = Nothing;
      if (deploy[size_t(c)] == 17) kx = c / MapH, ky = c % MapH;
    }
    if (kx < 0) return false;
    f.UnitCount = 2;
    f.Units[0] = f.Roster[2];  // any party unit; its skills are set per case
    f.Units[0].Alive = 1;
    f.Units[0].Attack = 150, f.Units[0].Defence = 0, f.Units[0].HpMax = 999;
    f.FillEnemy(17, kx, ky, 1);
    f.KindGrid[Cell(kx, ky)] = 17, f.UnitGrid[Cell(kx, ky)] = 1;
    return true;
  }

  // Whether the unit on (x, y) with skill `id` strikes the King, aiming at
  // any tile the skill marks; and then whether his burst hurts it.
  struct Outcome {
    bool strikes = false, hurt = false;
  };
  Outcome Try(int id, int x, int y) {
    TForm1& f = *form;
    PDATA& u = f.Units[0];
    u.X = x, u.Y = y, u.Hp = 999, u.Sp = 99, u.Skill[0] = id, u.SkillCount = 1;
    f.KindGrid[Cell(x, y)] = uint8_t(u.Kind), f.UnitGrid[Cell(x, y)] = 0;
    Outcome o;
    f.SkillReach(0, 0);
    std::vector<int> aims;
    for (int c = 0; c < GridCells; ++c)
      if (f.ReachGrid[c] == 1) aims.push_back(c);
    for (int c : aims) {
      const int before = f.Units[1].Hp;
      f.CurrentUnit = 0, f.ChosenSlot = 0, f.CursorTileX = c / MapH, f.CursorTileY = c % MapH;
      f.ResolvePlayerAction();
      o.strikes = o.strikes || f.Units[1].Hp < before;
      f.Units[1].Hp = f.Units[1].HpMax;
      u.Sp = 99;
    }
    if (o.strikes) {
      f.ActingEnemy = 1;
      f.MoveReach(1);
      f.EnemyDecision();
      if (f.ChoiceFlag == 1) f.ResolveEnemyAction(1, f.MoveFromX, f.MoveFromY);
      o.hurt = u.Hp < 999;
    }
    f.KindGrid[Cell(x, y)] = f.UnitGrid[Cell(x, y)] = Nothing;
    return o;
  }
};

TEST_F(KingThrone, LinesAndTheLanceStrikeFromOutsideTheBurstWhileTheHallPays) {
  if (!std::filesystem::exists(std::string(VELMORA_GAME_DIR) + "/data/mpgo12.hzk")) GTEST_SKIP() << "no built game";
  ASSERT_TRUE(Load());
  struct Case {
    const char* what;
    int skill;
    int atLeast;  // tiles that strike him and are not burnt
  } cases[] = {
      {"the sword's line (range 5)", 7, 3},  // rows 0 and 1
      {"the bow's line (range 5)", 19, 3},   // row 4
      {"the lance's diagonals", 9, 2},       // row 2
  };
  for (const Case& k : cases) {
    int safe = 0;
    for (int c = 0; c < GridCells; ++c) {
      if (form->TerrainGrid[c] == 255 || c == Cell(kx, ky)) continue;
      const Outcome o = Try(k.skill, c / MapH, c % MapH);
      safe += o.strikes && !o.hurt;
    }
    EXPECT_GE(safe, k.atLeast) << k.what;
  }
  // Every tile from which a blow of one step strikes him is within his burst.
  int beside = 0;
  for (int c = 0; c < GridCells; ++c) {
    if (form->TerrainGrid[c] == 255 || c == Cell(kx, ky)) continue;
    const Outcome o = Try(5, c / MapH, c % MapH);
    if (!o.strikes) continue;
    ++beside;
    EXPECT_TRUE(o.hurt) << "a blow of one step from (" << c / MapH << "," << c % MapH << ") costs nothing";
  }
  EXPECT_GE(beside, 1) << "nothing reaches him from the hall";
}

}  // namespace
