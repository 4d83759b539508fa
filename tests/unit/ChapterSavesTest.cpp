// The saves kept before each battle: written by the save prompt beside the
// one slot (a copy of the same 92 bytes), listed by the load screen with
// the chapter's card and the party's levels, and loaded from there; "はい"
// still loads the latest save.
#include <filesystem>

#include "BattleStage.h"

namespace {

namespace fs = std::filesystem;
using plat::RGB;

class ChapterSavesTest : public BattleFixture {
 protected:
  void Prepare(bool chapterSaves) {
    WriteBattleAssets();
    for (int stage : {3, 7}) {
      StageFiles s;
      s.Put(2, 2, 0);
      int enemy = 8;
      while (!TForm1::EnemyRowExists(stage, enemy)) ++enemy;
      s.Put(15, 5, enemy);
      WriteStage(stage, s);
    }
    WritePicture("lc\\sub_02.lc", 380, 85, RGB(7, 77, 177));
    form->FormCreate();
    host.SetSink(form.get());
    form->Options.ChapterSaves = chapterSaves;
  }
  std::vector<uint8_t> Bytes(const std::string& name) {
    std::vector<uint8_t> b;
    plat::ReadFile(ExeDir() + "data\\" + name, b);
    return b;
  }
  // The save prompt before battle `battle` in chapter `chapter`, answered
  // yes by its save; every party member at level `level`.
  void SaveBefore(int battle, int chapter, int level, int state = 50) {
    form->StageNo = battle - 1;
    form->ScenarioNo = battle + 1;
    form->ChapterNo = chapter;
    for (PDATA& p : form->Roster) p.Level = level;
    form->GameState = state;
    form->SaveGame();
  }
  void Hover(int x, int y) {
    host.MoveMouse(x, y);
    form->DrawSaveLoadScreen();
  }
  std::vector<std::string> DataFiles() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir() + "/data")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ChapterSavesTest, EachBattlesSaveIsKeptAndTheLoadScreenLoadsTheOneChosen) {
  Prepare(true);
  SaveBefore(3, 2, 5);
  SaveBefore(4, 2, 6, 51);  // before a scene: the slot only
  SaveBefore(7, 4, 9);
  const std::vector<uint8_t> latest = Bytes("mpgo00.onp");
  ASSERT_EQ(latest.size(), 92u);
  EXPECT_EQ(Bytes("mpgo00.b07"), latest);
  const std::vector<uint8_t> third = Bytes("mpgo00.b03");
  ASSERT_EQ(third.size(), 92u);
  EXPECT_EQ(third[3], 2);      // the stage counter before battle 3
  EXPECT_EQ(third[4 + 9], 5);  // the first member's level then
  EXPECT_FALSE(fs::exists(Dir() + "/data/mpgo00.b04"));

  form->OpenLoadScreen();
  form->GameState = 52;
  // The entries, by battle: 3 first, then 7 under it. The one under the
  // pointer shows its chapter's card below the list.
  Hover(40, 290);
  EXPECT_EQ(form->HoverItem, 10);
  EXPECT_EQ(form->BackBuffer.Pixel(10, 400), RGB(7, 77, 177));
  Hover(40, 318);
  EXPECT_EQ(form->HoverItem, 11);
  EXPECT_NE(form->BackBuffer.Pixel(10, 400), RGB(7, 77, 177)) << "battle 7 is in chapter 4, which has no card";

  // The arrows go through them after "はい" and "いいえ", as the mouse does.
  for (int press = 0; press < 3; ++press) form->KeyDown(plat::Key::Down);
  form->DrawSaveLoadScreen();
  EXPECT_EQ(form->HoverItem, 10);

  Hover(40, 290);
  form->LoadScreenClick();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->GameState, 30);
  EXPECT_EQ(form->StageNo, 3);
  EXPECT_EQ(form->ChapterNo, 2);
  EXPECT_EQ(form->Roster[0].Level, 5);

  // "はい": the latest save, battle 7.
  form->OpenLoadScreen();
  form->GameState = 52;
  Hover(30, 210);
  ASSERT_EQ(form->HoverItem, 1);
  form->LoadScreenClick();
  EXPECT_EQ(form->StageNo, 7);
  EXPECT_EQ(form->Roster[0].Level, 9);
}

TEST_F(ChapterSavesTest, WithoutTheOptionOnlyTheSlotIsWrittenAndNothingIsListed) {
  Prepare(false);
  WriteBytes("data\\mpgo00.b02", std::vector<uint8_t>(92, 1));  // left by a game with the option on
  const std::vector<std::string> before = DataFiles();
  SaveBefore(3, 2, 5);
  std::vector<std::string> after = DataFiles();
  after.erase(std::remove(after.begin(), after.end(), "mpgo00.onp"), after.end());
  EXPECT_EQ(after, before);
  form->OpenLoadScreen();
  form->GameState = 52;
  Hover(40, 290);
  EXPECT_EQ(form->HoverItem, 0);
}

}  // namespace
