// Story scenes from the keyboard and the wheel: Enter/Space end a page's
// wait, Ctrl held races like the right button, and the text history shows
// the scene's earlier pages over a dimmed picture and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameFixture.h"

namespace {

using plat::Bitmap;
using plat::Key;
using plat::RGB;
using plat::TColor;

const TColor kBack = RGB(200, 100, 50);

bool SameRect(const Bitmap& a, const Bitmap& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y)
    if (!std::equal(a.Row(y), a.Row(y) + 640, b.Row(y))) return false;
  return true;
}

class StoryKeysTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    WriteMinimalAssets();
    WritePicture("lc\\vl_bk5.lc", 640, 480, kBack);
    Bitmap faces(400, 1300);
    for (int r = 0; r < 13; ++r)
      for (int c = 0; c < 4; ++c)
        faces.FillRect(c * 100, r * 100, c * 100 + 100, r * 100 + 100, RGB(c * 40 + 1, r * 15 + 1, 9));
    WriteBitmap("lc\\nf.lc", faces);
    form->FormCreate();
    host.SetSink(form.get());
    form->GameState = 4;
  }
  void StartScene(const std::vector<std::string>& lines) {
    WriteText("sx\\snr_01.sx", lines);
    TForm1* f = form.get();
    host.Start([f] {
      f->GameState = 4;
      f->RunScenario();
    });
  }
  bool NextWait() {
    TForm1* f = form.get();
    if (!host.RunUntil([f] { return f->WaitingForClick == 1; }, 60000)) return false;
    host.RunFor(50);
    return true;
  }
  void Press(Key k) {
    host.PressKey(k);
    host.RunFor(50);
  }
};

TEST_F(StoryKeysTest, EnterAndSpaceEndAPagesWaitAndCtrlRacesThroughPages) {
  StartScene({"a;", "b;", "c", "d;", "e;", "f;", "!"});
  ASSERT_TRUE(NextWait());
  Press(Key::Confirm);  // Enter and Space are one key to the game
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->PageHistory.size(), 2u);
  Press(Key::Cancel);  // a right click: the page still waits
  EXPECT_EQ(form->WaitingForClick, 1);
  EXPECT_EQ(form->PageHistory.size(), 2u);
  // Ctrl held: pages go by without a key, as with the right button held.
  const uint32_t before = host.Now();
  host.KeyDown(Key::Race);
  ASSERT_TRUE(host.RunUntil([&] { return form->PageHistory.size() == 5u; }, 5000));
  EXPECT_LT(host.Now() - before, 200u);
  EXPECT_EQ(host.GetCursor(), plat::crSkip);
  host.KeyUp(Key::Race);
  ASSERT_TRUE(NextWait());
  EXPECT_EQ(form->Skipping, 0);
  Press(Key::Confirm);
  host.RunUntil(nullptr, 10000);
  EXPECT_TRUE(host.Finished()) << host.BodyError();
  EXPECT_EQ(form->GameState, 51);
}

// Wheel up and Page Up step back through the earlier pages, wheel down and
// Page Down forward; each shows the page's own text and face in the panel
// exactly as it was, over the picture dimmed to half. A click (or a step
// past the newest) puts the waiting page back pixel for pixel, and the page
// still waits.
struct HistoryKeys {
  Key back, forward;
};
class StoryHistoryTest : public StoryKeysTest, public ::testing::WithParamInterface<HistoryKeys> {};

TEST_P(StoryHistoryTest, ShowsEarlierPagesAndPutsTheWaitingOneBack) {
  const HistoryKeys keys = GetParam();
  {
    StartScene({"$5", "#0,1", "first page;", "#3,2", "second", "page;", "#5,0", "third page, the one that waits;",
                "last;", "!"});
    std::vector<Bitmap> pages;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(NextWait());
      pages.push_back(host.Screen());
      if (i < 2) Press(Key::Confirm);
    }
    const int textX = form->TextX, textY = form->TextY;
    const TFaceCell face = form->FaceCell;

    Press(keys.back);
    const Bitmap second = host.Screen();
    EXPECT_TRUE(SameRect(second, pages[1], 352, 480)) << "the second page's panel";
    EXPECT_EQ(second.Pixel(320, 100), (kBack >> 1) & 0x7F7F7F) << "the picture dimmed";
    Press(keys.back);
    EXPECT_TRUE(SameRect(host.Screen(), pages[0], 352, 480)) << "the first page's panel";
    Press(keys.back);  // there is nothing before the first
    EXPECT_TRUE(SameRect(host.Screen(), pages[0], 352, 480));
    Press(keys.forward);
    EXPECT_TRUE(SameRect(host.Screen(), pages[1], 352, 480));
    Press(keys.forward);
    EXPECT_TRUE(SameRect(host.Screen(), pages[2], 0, 480)) << "past the newest: the waiting page";
    Press(keys.back);
    host.Click(320, 240);  // a click returns and does not end the wait
    host.RunFor(200);
    EXPECT_TRUE(SameRect(host.Screen(), pages[2], 0, 480));
    EXPECT_EQ(form->WaitingForClick, 1);
    EXPECT_EQ(form->TextX, textX);
    EXPECT_EQ(form->TextY, textY);
    EXPECT_EQ(form->FaceCell.Row, face.Row);
    EXPECT_EQ(form->FaceCell.Column, face.Column);
    EXPECT_EQ(form->PageHistory.size(), 3u);

    Press(Key::Confirm);
    ASSERT_TRUE(NextWait());
    EXPECT_EQ(form->PageHistory.size(), 4u);
  }
}
INSTANTIATE_TEST_SUITE_P(Keys, StoryHistoryTest,
                         ::testing::Values(HistoryKeys{Key::WheelUp, Key::WheelDown},
                                           HistoryKeys{Key::PageUp, Key::PageDown}));

TEST_F(StoryKeysTest, HistoryWaitsForAPageToWaitAndEndsWithTheScene) {
  StartScene({"only page;", "!"});
  ASSERT_TRUE(NextWait());
  Press(Key::WheelUp);  // no earlier page
  EXPECT_EQ(form->HistoryBack, 0);
  Press(Key::Confirm);
  host.RunUntil(nullptr, 10000);
  EXPECT_TRUE(form->PageHistory.empty());
  Press(Key::WheelUp);  // the save screen: nothing
  EXPECT_EQ(form->HistoryBack, 0);
}

}  // namespace
