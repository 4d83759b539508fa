// The save prompt as the keyboard answers it (the arrows pick the answer in
// their direction, Enter takes the lit default) and the short notices that
// say what happened (a save written, a screenshot taken).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "BattleStage.h"
#include "platform/MessagePanel.h"

namespace {

using plat::Key;

class PromptTest : public BattleFixture {
 protected:
  // The save screen after scene 1, a short scene after it that ends on the
  // next save screen: every answer comes back to the same prompt.
  void Prepare(bool clearPrompts, bool saveNotice = true) {
    WriteMinimalAssets();
    for (const char* s : {"sx\\snr_02.sx", "sx\\snr_03.sx", "sx\\snr_04.sx", "sx\\snr_05.sx", "sx\\snr_06.sx",
                          "sx\\snr_07.sx", "sx\\snr_08.sx", "sx\\snr_09.sx"})
      WriteText(s, {"*00", "!"});
    form->FormCreate();
    host.SetSink(form.get());
    host.SetKeepScreen(true);
    form->Options.ClearPrompts = clearPrompts;
    form->Options.SaveNotice = saveNotice;
    form->ScenarioNo = 1;
    form->OpenSaveScreen();
    form->GameState = 51;
  }
  void Key(plat::Key k) {
    form->KeyDown(k);
    form->FrameLoop();  // draws the hover; an Enter after an arrow acts here
  }
  bool Saved() const { return std::filesystem::exists(Real("data\\mpgo00.onp")); }
  // The mouse moved off the answers: it leads again, the keys start afresh.
  void MouseAway(int n) {
    host.MoveMouse(400 + n, 400);
    form->FrameLoop();
  }
};

// Each sequence of keys on the save prompt, and whether it saves.
TEST_F(PromptTest, ArrowsPickTheAnswerInTheirDirectionAndEnterTakesTheLitDefault) {
  struct Case {
    std::vector<plat::Key> keys;
    bool saves;
  };
  const Case cases[] = {
      {{Key::Left, Key::Confirm}, true},
      {{Key::Right, Key::Confirm}, false},
      {{Key::Up, Key::Confirm}, true},
      {{Key::Down, Key::Confirm}, false},
      {{Key::Confirm}, true},  // nothing pressed: the default, "はい"
      {{Key::Right, Key::Left, Key::Confirm}, true},
      {{Key::Left, Key::Left, Key::Confirm}, true},  // no wrapping round to "いいえ"
      {{Key::Right, Key::Right, Key::Confirm}, false},
  };
  Prepare(true);
  int n = 0;
  for (const Case& c : cases) {
    MouseAway(++n);
    std::filesystem::remove(Real("data\\mpgo00.onp"));
    const int scenario = form->ScenarioNo;
    for (plat::Key k : c.keys) Key(k);
    EXPECT_EQ(form->ScenarioNo, scenario + 1) << "case " << n << ": the prompt was not answered";
    EXPECT_EQ(Saved(), c.saves) << "case " << n;
    ASSERT_EQ(form->GameState, 51);
  }
}

// Each prompt opens with its default lit, whatever the keys chose on the
// one before.
TEST_F(PromptTest, EachPromptOpensWithItsDefault) {
  Prepare(true);
  MouseAway(0);
  Key(Key::Right);
  Key(Key::Confirm);
  ASSERT_EQ(form->ScenarioNo, 2);
  ASSERT_FALSE(Saved());
  form->FrameLoop();
  EXPECT_EQ(form->BackBuffer.Pixel(20, 200), plat::clRed);
  EXPECT_NE(form->BackBuffer.Pixel(120, 200), plat::clRed);
  Key(Key::Confirm);
  EXPECT_EQ(form->ScenarioNo, 3);
  EXPECT_TRUE(Saved());
}

// The designed game keeps its arrows: the first Left lands on the last
// answer, and Enter with nothing lit answers nothing.
TEST_F(PromptTest, WithoutTheAidTheArrowsAndEnterAreAsDesigned) {
  Prepare(false);
  MouseAway(0);
  Key(Key::Confirm);
  EXPECT_EQ(form->ScenarioNo, 1);
  EXPECT_NE(form->BackBuffer.Pixel(20, 200), plat::clRed);
  Key(Key::Left);
  Key(Key::Confirm);
  EXPECT_EQ(form->ScenarioNo, 2);
  EXPECT_FALSE(Saved());
}

// The default is lit from the first frame; the answer under the mouse is
// lit instead of it, and a click with nothing under the mouse still does
// nothing.
TEST_F(PromptTest, TheDefaultIsLitUntilThePointerIsOnAnAnswer) {
  Prepare(true);
  MouseAway(0);
  const Bitmap& b = form->BackBuffer;
  EXPECT_EQ(b.Pixel(20, 200), plat::clRed);
  EXPECT_NE(b.Pixel(120, 200), plat::clRed);
  host.MoveMouse(130, 210);
  form->FrameLoop();
  EXPECT_NE(b.Pixel(20, 200), plat::clRed);
  EXPECT_EQ(b.Pixel(120, 200), plat::clRed);
  MouseAway(1);
  form->SaveScreenClick();
  EXPECT_EQ(form->ScenarioNo, 1);
  EXPECT_FALSE(Saved());
}

// "保存しました" after a save that was written, over the next frames, gone
// after its moment; nothing after "いいえ", after a failed write (the
// message box says it) or with the notice off.
TEST_F(PromptTest, ASaveWrittenIsToldForAMoment) {
  const auto panelShown = [&] { return host.Screen().Pixel(640 - 8 - 2, 8 + 2) == plat::MessagePanel::kParchment; };
  Prepare(true);
  MouseAway(0);
  EXPECT_FALSE(panelShown());
  Key(Key::Right);
  Key(Key::Confirm);
  EXPECT_FALSE(form->NoticeShown());
  Key(Key::Left);
  Key(Key::Confirm);
  ASSERT_TRUE(Saved());
  EXPECT_EQ(form->NoticeText, TForm1::SJ("保存しました"));
  form->FrameLoop();
  EXPECT_TRUE(panelShown());
  host.SetNow(host.GetTickCount() + TForm1::kNoticeMs);
  form->FrameLoop();
  EXPECT_FALSE(panelShown());

  // A save that cannot be written: its folder is gone.
  std::filesystem::remove_all(Real("data"));
  Key(Key::Left);
  Key(Key::Confirm);
  ASSERT_EQ(host.MessageBoxes.size(), 1u);
  EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("かけんがな"));
  EXPECT_FALSE(form->NoticeShown());
}

// A wait that shows no new frame (a story page waiting for its click)
// takes the notice off when its time is up and puts back what it covered;
// a picture drawn over it meanwhile is left alone.
TEST_F(PromptTest, ANoticeGoesInAWaitThatDrawsNothing) {
  Prepare(true);
  MouseAway(0);
  Bitmap& screen = host.Screen();
  const plat::TColor under = screen.Pixel(630, 10);
  form->ShowNotice(TForm1::SJ("保存しました"));
  form->FrameLoop();
  ASSERT_EQ(screen.Pixel(630, 10), plat::MessagePanel::kParchment);
  form->ExpireNotice();  // not yet
  EXPECT_EQ(screen.Pixel(630, 10), plat::MessagePanel::kParchment);
  host.SetNow(host.GetTickCount() + TForm1::kNoticeMs);
  form->ExpireNotice();
  EXPECT_EQ(screen.Pixel(630, 10), under);

  form->ShowNotice(TForm1::SJ("保存しました"));
  form->FrameLoop();
  screen.FillRect(600, 0, 640, 40, plat::RGB(0, 0, 255));  // a transition's own picture
  host.SetNow(host.GetTickCount() + TForm1::kNoticeMs);
  form->ExpireNotice();
  EXPECT_EQ(screen.Pixel(630, 10), plat::RGB(0, 0, 255));
}

TEST_F(PromptTest, TheSaveNoticeCanBeTurnedOff) {
  Prepare(true, false);
  MouseAway(0);
  Key(Key::Left);
  Key(Key::Confirm);
  ASSERT_TRUE(Saved());
  EXPECT_FALSE(form->NoticeShown());
}

// F12 says that the picture was kept; a screenshot that could not be
// written says nothing of the kind.
TEST_F(PromptTest, AScreenshotTakenIsTold) {
  Prepare(true);
  MouseAway(0);
  const std::string pictures = Dir() + "/pictures";
  ASSERT_EQ(setenv("XDG_PICTURES_DIR", pictures.c_str(), 1), 0);
  Key(Key::Screenshot);
  EXPECT_EQ(form->NoticeText, TForm1::SJ("画面を保存しました"));
  EXPECT_FALSE(std::filesystem::is_empty(pictures));

  form->NoticeText.clear();
  std::filesystem::remove_all(pictures);
  { std::ofstream(pictures) << "a file where the folder should be"; }
  Key(Key::Screenshot);
  EXPECT_NE(form->NoticeText, TForm1::SJ("画面を保存しました"));
  unsetenv("XDG_PICTURES_DIR");
}

}  // namespace
