// Clicks that come before the next screen's first frame: while the confirm
// or cancel sound of the click that opened it still plays, or together with
// a jump of the pointer. Such a click acts on the item under its own place
// on the screen being shown, never on the item the previous frame had
// under the pointer.
#include <gtest/gtest.h>

#include "ShellFixture.h"

using namespace shelltest;

namespace {

struct Spot {
  int x, y;
};

// A click on an item of one screen, a second click at the same spot 40 ms
// later (during the item's sound, before the next screen has drawn a frame),
// then a hover and a click at a normal pace on the screen that opened.
struct QuickCase {
  const char* name;
  bool fromSettings;  // the first click is made on the settings screen
  Spot first;
  int stateAfterFirst;
  Spot thenNormal;
  int stateAfterNormal;
};

const QuickCase kQuick[] = {
    // "設定" (item 3) then a click on the settings screen: item 3 there is SOUND.
    {"SettingsThenSound", false, {320, 330}, 3, {110, 275}, 3},
    // "RETURN" (item 4) then a click on the title: item 4 there is quit.
    {"ReturnThenQuit", true, {110, 410}, 2, {320, 330}, 3},
    // "読出" (item 2) then a click on the load screen: item 2 there is "いいえ".
    {"LoadThenNo", false, {320, 290}, 52, {130, 210}, 2},
};

TEST(ShellQuickClick, AClickBeforeTheNextScreensFirstFrameFindsNoItem) {
  for (const QuickCase& c : kQuick) {
    SCOPED_TRACE(c.name);
    ShellGame g;
    g.StartToTitle();
    if (c.fromSettings) {
      g.host.Click(320, 330);
      ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 3; }, 5000));
      g.host.RunFor(300);
    }
    const int soundBefore = g.form->SoundOn;
    const size_t soundsBefore = g.host.Sounds.size();
    const uint32_t firstAt = g.host.Now() + g.host.ClickLead();
    g.host.Click(c.first.x, c.first.y);
    g.host.ClickAt(c.first.x, c.first.y, firstAt + 40);
    g.host.RunFor(1500);

    EXPECT_FALSE(g.host.Finished()) << "the quick click quit the game";
    EXPECT_EQ(g.form->GameState, c.stateAfterFirst);
    EXPECT_EQ(g.form->SoundOn, soundBefore);
    EXPECT_EQ(g.host.Sounds.size(), soundsBefore + 1) << "only the first click's item may sound";

    // At a normal pace the next screen answers as it always has.
    g.host.MoveMouse(c.thenNormal.x, c.thenNormal.y);
    g.host.RunFor(200);
    g.host.Click(c.thenNormal.x, c.thenNormal.y);
    g.host.RunFor(1500);
    EXPECT_EQ(g.form->GameState, c.stateAfterNormal);
    if (c.stateAfterFirst == 3) {
      EXPECT_EQ(g.form->SoundOn, soundBefore == 1 ? 0 : 1) << "SOUND at a normal pace";
    }
  }
}

// The pointer on "設定" (hovered by a frame), then one jump and a click at
// once, before any frame sees the new place: the click acts on the item it
// lands on, as a click there always does, and on nothing off every item.
TEST(ShellQuickClick, APointerThatJumpsActsOnTheItemItLandsOn) {
  struct JumpCase {
    const char* name;
    Spot to;
    int stateAfter;  // -1: the game has quit
    size_t sounds;
  };
  const JumpCase cases[] = {
      {"ToLoad", {320, 290}, 52, 1},
      {"ToQuit", {320, 370}, -1, 1},
      {"OffEveryItem", {600, 460}, 2, 0},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    ShellGame g;
    g.StartToTitle();
    g.host.MoveMouse(320, 330);
    g.host.RunFor(200);
    ASSERT_EQ(g.form->HoverItem, 3);
    g.host.SetClickLead(0);
    g.host.ClickAt(c.to.x, c.to.y, g.host.Now());
    g.host.RunFor(1500);
    if (c.stateAfter < 0) {
      EXPECT_TRUE(g.host.Finished());
      continue;
    }
    EXPECT_FALSE(g.host.Finished());
    EXPECT_EQ(g.form->GameState, c.stateAfter);
    EXPECT_EQ(g.host.Sounds.size(), c.sounds);
  }
}

}  // namespace
