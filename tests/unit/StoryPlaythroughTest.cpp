// A headless play-through of the story side: a new game, a scene with a
// chapter card, a transition and a page, the save screen, the next scene,
// back at the title, and the load that resumes where the save said.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace {

class StoryPlaythroughTest : public GameFixture {
 protected:
  bool RunUntilPageWaits(uint32_t maxMs = 60000) {
    TForm1* f = form.get();
    if (!host.RunUntil([f] { return f->GameState == 4 && f->WaitingForClick == 1; }, maxMs)) return false;
    host.RunFor(50);
    return true;
  }
  bool SawMessage(const std::string& part) {
    for (const std::string& m : host.MessageBoxes)
      if (m.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(StoryPlaythroughTest, NewGameSaveAndLoadResumeTheNextScene) {
  WriteMinimalAssets();
  WritePicture("lc\\vl_bk01.lc", 640, 480, plat::RGB(40, 60, 90));
  WritePicture("lc\\sub_00.lc", 640, 480, plat::RGB(20, 20, 20));
  WritePicture("lc\\sub_01.lc", 380, 85, plat::RGB(230, 200, 120));
  WriteWave("snd\\sub.wav", 2500);
  WriteText("sx\\snr_01.sx", {"~", "$01", "#0,1", "<", "レオン「ミーナ、こっちだ！」", "「走れ！」;", "}", "!"});
  WriteText("sx\\snr_02.sx", {"$01", "%南への道;", "!"});

  Boot();
  ASSERT_TRUE(RunUntilState(2, 20000)) << "the title menu";
  host.RunFor(200);
  host.Click(320, 250);  // 開始
  ASSERT_TRUE(RunUntilPageWaits()) << host.BodyError();
  EXPECT_EQ(form->ScenarioNo, 1);
  EXPECT_EQ(form->ChapterNo, 1);
  EXPECT_EQ(form->StageNo, 0);
  EXPECT_EQ(host.GetCursor(), plat::crClick);
  bool gong = false;
  for (const auto& s : host.Sounds) gong |= s.path == ExeDir() + "snd\\sub.wav" && s.played;
  EXPECT_TRUE(gong) << "the chapter card's sound";

  host.Click(320, 240);
  ASSERT_TRUE(RunUntilState(51, 10000)) << "the save screen after the scene";
  host.RunFor(200);
  host.Click(30, 210);  // はい
  ASSERT_TRUE(RunUntilPageWaits()) << "script 02";
  EXPECT_EQ(form->ScenarioNo, 2);
  std::vector<uint8_t> save;
  ASSERT_TRUE(plat::ReadFile(form->SavePath(), save));
  ASSERT_EQ(save.size(), 92u);
  EXPECT_EQ(save[0], 2);  // a scene follows
  EXPECT_EQ(save[2], 1);

  host.Click(320, 240);
  ASSERT_TRUE(RunUntilState(51, 10000));
  host.RunFor(200);
  host.Click(30, 210);  // はい again; script 03 is not there yet
  ASSERT_TRUE(RunUntilState(2, 10000)) << "a missing script leads back to the title";
  EXPECT_TRUE(SawMessage("snr_03.sx"));
  ASSERT_TRUE(plat::ReadFile(form->SavePath(), save));
  EXPECT_EQ(save[2], 2);

  // The same save, loaded from the title, resumes with script 03.
  WriteText("sx\\snr_03.sx", {"$01", "霧の中へ;", "!"});
  form->ScenarioNo = 0;  // whatever the run left: the file decides
  form->FillRoster();
  host.RunFor(200);
  host.Click(320, 290);  // 読出
  ASSERT_TRUE(RunUntilState(52, 10000));
  host.RunFor(200);
  host.Click(30, 210);  // はい
  ASSERT_TRUE(RunUntilPageWaits()) << "script 03";
  EXPECT_EQ(form->ScenarioNo, 3);
  EXPECT_EQ(form->ChapterNo, 1);
  EXPECT_EQ(form->SaveLoadPicture, nullptr);
  host.Click(320, 240);
  ASSERT_TRUE(RunUntilState(51, 10000));
  EXPECT_EQ(host.BodyError(), "");
}

}  // namespace
