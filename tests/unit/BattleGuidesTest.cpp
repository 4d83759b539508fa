// What the battle tells a player beyond the designed game, each behind its
// option: hit-point bars under the units, the battle's goal, the greyed
// skill command of a unit that cannot fight, the turn's end offered, a
// skill's power, a level's gains and the outline of the move marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleStage.h"

namespace {

using namespace battlepics;
using plat::TColor;

int R(TColor c) { return int((c >> 16) & 255); }
int G(TColor c) { return int((c >> 8) & 255); }
int B(TColor c) { return int(c & 255); }

bool Dark(TColor c) { return R(c) < 30 && G(c) < 30 && B(c) < 40; }
bool Light(TColor c) { return R(c) > 200 && G(c) > 200 && B(c) > 200; }

enum class Hue { Green, Yellow, Red, Other };
Hue HueOf(TColor c) {
  if (G(c) > 150 && R(c) < 120 && B(c) < 120) return Hue::Green;
  if (R(c) > 150 && G(c) > 150 && B(c) < 100) return Hue::Yellow;
  if (R(c) > 150 && G(c) < 100 && B(c) < 100) return Hue::Red;
  return Hue::Other;
}

class BattleGuidesTest : public BattleBoard {
 protected:
  // Pixels of rectangle [l, r) x [t, b) that differ from colour c.
  int Differing(int l, int t, int r, int b, TColor c) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += At(x, y) != c;
    return n;
  }
  void Key(plat::Key k) {
    form.KeyDown(k);
    form.FrameLoop();
  }
};

// The bar along a unit's tile bottom (rows 28-30, columns 3-28): its filled
// share and colour by how hurt the unit is, and the mark in the top right
// corner from a quarter down.
TEST_F(BattleGuidesTest, HitPointBarsShowHowHurtEachUnitIs) {
  struct Case {
    int hp, hpMax, filled;
    Hue hue;
    bool mark;
  };
  const Case cases[] = {
      {40, 40, 26, Hue::Green, false}, {21, 40, 13, Hue::Green, false}, {20, 40, 13, Hue::Yellow, false},
      {11, 40, 7, Hue::Yellow, false}, {10, 40, 6, Hue::Red, true},     {1, 43, 1, Hue::Red, true},
  };
  form.Options.HitPointBars = true;
  PDATA& leon = Place(0, 0, 4, 4);
  Place(1, 8, 10, 6);
  form.GameState = 5;
  Mouse(700, 100);
  for (const Case& c : cases) {
    leon.HpMax = c.hpMax;
    leon.Hp = c.hp;
    Frame();
    const int l = 4 * 32 + 3, y = 4 * 32 + 29;
    const std::string what = std::to_string(c.hp) + "/" + std::to_string(c.hpMax);
    EXPECT_EQ(HueOf(At(l, y)), c.hue) << what;
    EXPECT_EQ(HueOf(At(l + c.filled - 1, y)), c.hue) << what;
    if (c.filled < 26) {
      EXPECT_EQ(HueOf(At(l + c.filled, y)), Hue::Other) << what << ": the bar runs on past its share";
    }
    EXPECT_EQ(HueOf(At(4 * 32 + 28, 4 * 32 + 4)) == Hue::Red, c.mark) << what;
  }
  // The enemy's bar too, full.
  EXPECT_EQ(HueOf(At(10 * 32 + 3, 6 * 32 + 29)), Hue::Green);

  // Hidden: the sprite shows where the bar was, and no mark.
  form.Options.HitPointBars = false;
  Frame();
  for (TColor p : {At(4 * 32 + 3, 4 * 32 + 29), At(4 * 32 + 27, 4 * 32 + 4)})
    EXPECT_TRUE(p == SpriteColour(0, 0) || p == SpriteColour(1, 0)) << std::hex << p;
}

// The goal under the battle's first party banner (not under later ones),
// and in the battle menu's panel; nothing of it with the option off.
TEST_F(BattleGuidesTest, TheGoalShowsAtTheStartAndInTheBattleMenu) {
  Place(0, 0, 4, 1);
  Place(1, 8, 10, 9);
  constexpr int kStripTop = 138 + 75 + 6, kStripBottom = kStripTop + 26;
  for (bool on : {false, true}) {
    form.Options.GoalLine = on;
    form.GoalAtStart = true;
    form.GameState = 30;
    form.PhaseTimer = 640;
    Frame();
    const int strip = Differing(0, kStripTop, 640, kStripBottom, MapColour(1));
    EXPECT_EQ(strip > 640 * 20, on) << "strip under the first banner, option " << on;
    // The strip carries text: not all of it one colour.
    if (on) {
      EXPECT_GT(Differing(0, kStripTop, 640, kStripBottom, At(2, kStripTop + 2)), 100);
    }
    while (form.GameState == 30) Frame();
    ASSERT_EQ(form.GameState, 5);
    form.GameState = 30;  // a later turn's banner
    form.PhaseTimer = 640;
    Frame();
    EXPECT_EQ(Differing(0, kStripTop, 640, kStripBottom, MapColour(1)), 0) << "a later banner, option " << on;

    form.GameState = 40;
    Mouse(600, 40);
    Frame();
    const int text = Differing(145, 369, 500, 369 + 2 * 24, kPanel);
    EXPECT_EQ(text > 200, on) << "the goal in the battle menu's panel, option " << on << ": " << text;
  }
}

// Minna has no skill to use: with the goal shown, "技を使う" is greyed and a
// click on it does nothing; a unit that fights opens its list; without
// the option her list opens (empty), as designed.
TEST_F(BattleGuidesTest, TheSkillCommandOfAUnitThatCannotFightIsGreyedAndDead) {
  struct Case {
    int kind;
    bool option;
    bool greyed;
  };
  for (const Case& c : {Case{5, true, true}, Case{0, true, false}, Case{5, false, false}}) {
    board.ClearUnits();
    Place(0, c.kind, 4, 4);
    Place(1, 8, 10, 6);
    form.Options.GoalLine = c.option;
    form.CurrentUnit = 0;
    form.GameState = 7;
    MouseTile(9, 4);  // the skill command's row
    Frame();
    const TColor p = At(256 + 40, 4 * 32 + 16);
    EXPECT_EQ(R(p) == G(p) && G(p) == B(p), c.greyed) << "kind " << c.kind << ", option " << c.option;
    form.BattleClick();
    EXPECT_EQ(form.GameState, c.greyed ? 7 : 8) << "kind " << c.kind << ", option " << c.option;
  }
}

// Once every party unit has acted: EndTurn 1 opens the battle menu with
// "手番終了" lit (Enter ends the turn, Escape goes back and it is not
// offered again that turn), 2 ends the turn, 0 leaves the map as it is.
TEST_F(BattleGuidesTest, TheTurnsEndIsOfferedOnceEveryUnitHasActed) {
  struct Case {
    int endTurn;
    std::vector<plat::Key> keys;
    int state;  // after the keys
  };
  const Case cases[] = {
      {0, {}, 5},
      {1, {}, 40},
      {1, {plat::Key::Confirm}, 31},
      {1, {plat::Key::Cancel}, 5},
      {1, {plat::Key::Cancel, plat::Key::Confirm}, 5},  // declined: the map, no second offer
      {2, {}, 31},
  };
  for (const Case& c : cases) {
    board.ClearUnits();
    PDATA& a = Place(0, 0, 4, 4);
    PDATA& b = Place(1, 1, 5, 4);
    Place(2, 8, 10, 6);
    form.Options.EndTurn = c.endTurn;
    form.EndTurnOffered = false;
    form.GameState = 5;
    form.KeyPointer = false;
    Mouse(600, 300);
    a.Acted = 1;
    Frame();
    EXPECT_EQ(form.GameState, 5) << "one unit still to act";
    b.Acted = 1;
    form.FrameLoop();
    if (c.endTurn == 1) {
      EXPECT_EQ(form.HoverItem, 1) << "手番終了 is not lit";
    }
    for (plat::Key k : c.keys) Key(k);
    form.FrameLoop();
    EXPECT_EQ(form.GameState, c.state) << "EndTurn " << c.endTurn << ", " << c.keys.size() << " keys";
    if (c.state == 31) {
      EXPECT_EQ(a.Acted + b.Acted, 0) << "the done marks stay";
    }
  }
}

// A skill's power as a share of the attack, and its range.
TEST_F(BattleGuidesTest, ASkillsPowerAndRangeAreWrittenOut) {
  struct Case {
    int id;
    const char* text;
  };
  for (const Case& c : {Case{8, "威力95　射程1"}, Case{6, "威力115　射程4"}, Case{29, "威力135　射程4"}})
    EXPECT_EQ(form.SkillPowerText(c.id), TForm1::SJ(c.text)) << c.id;

  // On the list, between the name and the cost; the rest of the row as without it.
  Place(0, 0, 4, 4);
  Place(1, 8, 10, 6);
  form.CurrentUnit = 0;
  form.GameState = 8;
  Mouse(600, 440);
  form.Options.SkillPower = false;
  Frame();
  const plat::Bitmap plain = form.BackBuffer;
  form.Options.SkillPower = true;
  Frame();
  int inside = 0, outside = 0;
  for (int y = 96; y < 96 + 32; ++y)
    for (int x = 160; x < 480; ++x) (x >= 300 && x < 454 ? inside : outside) += At(x, y) != plain.Pixel(x, y);
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

// The level's gains: what LevelUp added to each statistic, shown on the
// panel's third row once the message has had its designed frames, for as
// many frames again.
TEST_F(BattleGuidesTest, ALevelsGainsShowAfterItsMessage) {
  PDATA& leon = Place(0, 0, 4, 4);
  Place(1, 8, 10, 6);
  leon.Exp = 100;
  const PDATA before = leon;
  form.LevelUp(0);
  EXPECT_EQ(form.LevelGain[0], leon.HpMax - before.HpMax);
  EXPECT_EQ(form.LevelGain[1], leon.SpMax - before.SpMax);
  EXPECT_EQ(form.LevelGain[2], leon.Attack - before.Attack);
  EXPECT_EQ(form.LevelGain[3], leon.Defence - before.Defence);

  for (bool on : {false, true}) {
    form.Options.LevelUpGains = on;
    form.CurrentUnit = 0;
    form.GameState = 12;
    form.PhaseTimer = 0;
    int frames = 0, withGains = 0, firstWithGains = -1;
    for (; form.GameState == 12 && frames < 100; ++frames) {
      Frame();
      if (Differing(145, 369 + 48, 600, 369 + 48 + 19, kPanel) > 50 && withGains++ == 0) firstWithGains = frames;
    }
    EXPECT_EQ(frames, on ? 31 : 16) << "option " << on;
    EXPECT_EQ(withGains, on ? 16 : 0) << "option " << on;
    if (on) {
      EXPECT_EQ(firstWithGains, 15) << "the gains come after the designed frames";
    }
  }
}

// The move marks' outline: on the region's edge a dark line with a light
// one inside it; none between two marked tiles, none with the option off.
TEST_F(BattleGuidesTest, TheMoveMarksAreOutlined) {
  PDATA& leon = Place(0, 0, 4, 4);
  leon.Move = 1;
  Place(1, 8, 10, 6);
  form.CurrentUnit = 0;
  form.MoveReach(0);
  ASSERT_EQ(form.ReachGrid[Cell(5, 4)], 1);
  ASSERT_NE(form.ReachGrid[Cell(6, 4)], 1);
  form.GameState = 6;
  Mouse(600, 300);
  for (bool on : {false, true}) {
    form.Options.MarkOutlines = on;
    Frame();
    // Tile (5, 4): its right side borders an unmarked tile.
    EXPECT_EQ(Dark(At(6 * 32 - 1, 4 * 32 + 16)), on);
    EXPECT_EQ(Light(At(6 * 32 - 2, 4 * 32 + 16)), on);
    // Its left side borders the unit's own marked tile.
    EXPECT_FALSE(Dark(At(5 * 32, 4 * 32 + 16)));
  }
}

// The question whether to return to the title, answered as it reads: Up
// is "はい" above, Down "いいえ" below, from the first press and without
// going round; as designed, the first Down lands on the first answer.
TEST_F(BattleGuidesTest, TheTitleQuestionsArrowsPickTheirSide) {
  Place(0, 0, 4, 4);
  Place(1, 8, 10, 6);
  struct Case {
    bool clear;
    std::vector<plat::Key> keys;
    int item;
  };
  const Case cases[] = {
      {true, {plat::Key::Down}, 2},
      {true, {plat::Key::Up}, 1},
      {true, {plat::Key::Down, plat::Key::Down}, 2},
      {true, {plat::Key::Up, plat::Key::Up}, 1},
      {false, {plat::Key::Down}, 1},
      {false, {plat::Key::Down, plat::Key::Down}, 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    form.Options.ClearPrompts = c.clear;
    form.GameState = 42;
    Mouse(600 + ++n, 440);  // the mouse moved: the keys start afresh
    form.FrameLoop();
    for (plat::Key k : c.keys) Key(k);
    EXPECT_EQ(form.HoverItem, c.item) << "case " << n;
  }
}

}  // namespace
