// The battle turn controller frame by frame: banners, hover, the move
// preview, menus, result numbers, the defeat display, the level-up message
// and the enemy phase. Every frame must leave the battle consistent.
#include "BattleStage.h"
#include "TextProbe.h"

namespace {

using namespace battlepics;

class BattleFrameTest : public BattleBoard {
 protected:
  // The sprite column the last frame drew (the counter has moved on since).
  int LastColumn() const { return (form.SpriteFrame + 9) % 10 < 5 ? 0 : 1; }
};

TEST_F(BattleFrameTest, BannersTake27FramesSlidingFromTheRight) {
  Place(0, 0, 1, 1);
  Place(1, 8, 10, 5);
  Mouse(320, 400);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "party banner" : "enemy banner");
    form.GameState = side == 0 ? 30 : 31;
    form.PhaseTimer = 640;
    int frames = 0;
    std::vector<int> xs;
    while (form.GameState == (side == 0 ? 30 : 31) && frames < 100) {
      xs.push_back(form.PhaseTimer);
      Frame();
      ++frames;
      if (xs.back() == 100) {
        // Rows 138..212 (the picture's keyed edge lets the map through).
        const TColor banner = side == 0 ? kPartyBanner : kEnemyBanner;
        EXPECT_EQ(At(175, 175), banner);
        EXPECT_EQ(At(175, 140), banner);
        EXPECT_EQ(At(175, 210), banner);
        EXPECT_EQ(At(175, 139), MapColour(1));
        EXPECT_EQ(At(175, 211), MapColour(1));
      }
      if (xs.back() == 640) {  // still off screen
        EXPECT_EQ(At(630, 175), MapColour(1));
      }
    }
    EXPECT_EQ(frames, 27);
    EXPECT_EQ(xs.front(), 640);
    EXPECT_EQ(xs.back(), -140);
    if (side == 0) {
      EXPECT_EQ(form.GameState, 5);
    } else {
      EXPECT_EQ(form.GameState, 13);
      EXPECT_EQ(form.PhaseTimer, 0);
    }
  }
}

TEST_F(BattleFrameTest, HoverInUnitPickShowsAnyUnitAndTheMouseOffTheMapShowsNone) {
  Place(0, 0, 1, 1);
  Place(1, 9, 6, 4);
  Place(2, 1, 1, 10);  // on the bottom row, right above the panel
  form.GameState = 5;
  form.CurrentUnit = 0;

  MouseTile(6, 4);  // an enemy: shown and made current, though it cannot be picked
  Frame();
  EXPECT_EQ(form.CurrentUnit, 1);
  EXPECT_EQ(At(15, 371), FaceColour(0, 9));
  EXPECT_EQ(At(6 * 32 + 1, 4 * 32 + 1), MapColour(1));  // the keyed border lets the map through
  EXPECT_EQ(At(6 * 32 + 3, 4 * 32 + 3), SpriteColour(0, 9));

  MouseTile(3, 3);  // empty tile: the cursor frame, a bare panel
  Frame();
  EXPECT_EQ(TileAt(3, 3), kCursorFrame);
  EXPECT_EQ(At(15, 371), kPanel);
  EXPECT_EQ(form.CurrentUnit, 1);

  Mouse(1 * 32 + 16, 400);  // in the panel, below the party unit's column
  Frame();
  EXPECT_EQ(form.CursorTileY, 12);
  EXPECT_EQ(At(15, 371), kPanel);
  EXPECT_EQ(form.CurrentUnit, 1);
  for (int x = 0; x < 20; ++x) EXPECT_NE(At(x * 32 + 16, 10 * 32 + 16), kCursorFrame);
}

TEST_F(BattleFrameTest, SpritesAnimateEveryFiveFramesAndActedUnitsAreMarked) {
  Place(0, 0, 2, 2);
  Place(1, 8, 12, 2).Acted = 1;
  form.GameState = 10;  // a state that only draws the units over the map
  form.HitCount = 0;
  form.PhaseTimer = -100;  // keep the result phase running
  Mouse(600, 450);
  for (int f = 0; f < 12; ++f) {
    form.PhaseTimer = -100;
    const int frame = form.SpriteFrame;
    Frame();
    EXPECT_EQ(TileAt(2, 2) == SpriteColour(0, 0), frame < 5) << "sprite frame " << frame;
    EXPECT_EQ(TileAt(12, 2), kDoneMark);
    EXPECT_EQ(At(12 * 32 + 3, 2 * 32 + 3), SpriteColour(frame < 5 ? 0 : 1, 8));
  }
  EXPECT_EQ(form.SpriteFrame, 2);
}

TEST_F(BattleFrameTest, MoveChoiceCarriesTheUnitOverReachableTilesOnly) {
  Place(0, 0, 5, 5);
  Place(1, 8, 15, 5);
  form.ReachGrid[Cell(5, 5)] = 1;
  form.ReachGrid[Cell(6, 5)] = 1;
  form.ReachGrid[Cell(7, 5)] = 1;
  form.CurrentUnit = 0;
  form.GameState = 6;
  plat::BitBlt(form.BackBuffer, 0, 352, 640, 128, form.FaceSheet, 0, 0);  // last status panel

  MouseTile(7, 5);
  Frame();
  EXPECT_EQ(At(7 * 32 + 3, 5 * 32 + 3), SpriteColour(0, 0));  // the preview, frame 0
  EXPECT_EQ(At(5 * 32 + 3, 5 * 32 + 3), kMoveMark);           // gone from its tile
  EXPECT_EQ(At(6 * 32 + 3, 6 * 32 + 3), MapColour(1));
  EXPECT_EQ(TileAt(6, 5), kMoveMark);
  EXPECT_EQ(At(15, 371), FaceColour(0, 0)) << "the panel is not redrawn";

  MouseTile(9, 5);  // not reachable: no preview anywhere, the plain cursor frame
  Frame();
  EXPECT_EQ(TileAt(9, 5), kCursorFrame);
  for (int x = 0; x < 20; ++x)
    if (x != 15) {
      EXPECT_NE(At(x * 32 + 3, 5 * 32 + 3), SpriteColour(0, 0)) << x;
    }

  MouseTile(6, 5);
  for (int i = 0; i < 7; ++i) Frame();  // no animation for the preview
  EXPECT_EQ(At(6 * 32 + 3, 5 * 32 + 3), SpriteColour(0, 0));
  EXPECT_EQ(At(15 * 32 + 3, 5 * 32 + 3), SpriteColour(LastColumn(), 8)) << "other units keep animating";
}

// Mouse tile -> hovered entry, for each battle menu.
struct MenuCase {
  int state, tileX, tileY, item;
};

TEST_F(BattleFrameTest, MenusHighlightTheEntryUnderTheMouse) {
  PDATA& u = Place(0, 0, 1, 1);
  u.SkillCount = 2;
  Place(1, 8, 18, 9);
  form.CurrentUnit = 0;
  const MenuCase cases[] = {
      {7, 8, 4, 0},    {7, 10, 4, 0}, {7, 9, 5, 1},  {7, 11, 4, 255},  {7, 9, 6, 255},
      {7, 7, 5, 255},  {8, 5, 3, 0},  {8, 13, 4, 1}, {8, 9, 5, 255},   {8, 14, 3, 255},
      {8, 4, 3, 255},  {40, 9, 4, 1}, {40, 9, 5, 2}, {40, 9, 6, 3},    {40, 9, 7, 255},
      {42, 9, 4, 255}, {42, 9, 5, 1}, {42, 8, 6, 2}, {42, 11, 6, 255},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " tile " + std::to_string(c.tileX) + "," +
                 std::to_string(c.tileY));
    form.GameState = c.state;
    form.HoverItem = 77;
    MouseTile(c.tileX, c.tileY);
    Frame();
    EXPECT_EQ(form.HoverItem, c.item);
    EXPECT_EQ(form.ChoiceFlag, c.item == 255 ? 0 : 1);
  }

  // The highlighted picture replaces the normal one; the others stay normal.
  form.GameState = 40;
  MouseTile(9, 5);
  Frame();
  EXPECT_EQ(At(260, 132), SelectColour(384, 0));
  EXPECT_EQ(At(260, 164), SelectColour(480, 32));
  EXPECT_EQ(At(260, 196), SelectColour(384, 64));
  form.GameState = 42;
  Frame();
  EXPECT_EQ(At(230, 132), SelectColour(192, 0));  // the question
  EXPECT_EQ(At(260, 164), SelectColour(288, 32));

  // A mouse far below the menu counts as its clamped tile: row 10, nothing.
  form.GameState = 7;
  Mouse(300, 470);
  Frame();
  EXPECT_EQ(form.HoverItem, 255);
}

TEST_F(BattleFrameTest, SkillListShowsNamesAndCostsOfUsableSlots) {
  PDATA& u = Place(0, 0, 1, 1);
  Place(1, 8, 18, 9);
  u.SkillCount = 1;
  form.CurrentUnit = 0;
  form.GameState = 8;
  MouseTile(9, 3);
  Frame();
  EXPECT_EQ(form.HoverItem, 0);
  EXPECT_EQ(At(162, 98), SelectColour(320, 96));
  EXPECT_EQ(At(162, 130), MapColour(1));  // slot 1 is not usable: no row
  const ADATA& s = form.Skills[u.Skill[0]];
  EXPECT_EQ(textprobe::DrawnAt(form.BackBuffer, 166, 102, s.Name, plat::clWhite, 14), "");
  EXPECT_EQ(textprobe::DrawnAt(form.BackBuffer, 454, 102, std::to_string(s.Cost), plat::clWhite, 14), "");
  // The name and cost texts are drawn on the row.
  bool text = false;
  for (int x = 166; x < 300; ++x)
    for (int y = 102; y < 120; ++y) text |= At(x, y) == plat::clWhite;
  EXPECT_TRUE(text);
}

TEST_F(BattleFrameTest, EmptySkillSlotsAreNeitherListedNorChosen) {
  // ミーナ fights with no skill at all: both her slots hold skills without a name.
  PDATA& u = Place(0, 5, 1, 1);
  Place(1, 8, 18, 9);
  ASSERT_EQ(u.SkillCount, 2);
  ASSERT_TRUE(form.Skills[u.Skill[0]].Name.empty());
  form.CurrentUnit = 0;
  for (int row = 0; row < 2; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    form.GameState = 8;
    MouseTile(9, 3 + row);
    Frame();
    EXPECT_EQ(form.HoverItem, 255);
    EXPECT_EQ(At(162, 98 + 32 * row), MapColour(1)) << "no nameless row";
    form.BattleClick();
    EXPECT_EQ(form.GameState, 8);
    for (int c = 0; c < GridCells; ++c) ASSERT_EQ(form.ReachGrid[c], 0) << "no target mode";
  }

  // Between two named skills an empty slot leaves a gap; the others keep their rows.
  u.SkillCount = 3;
  u.Skill[0] = 4;
  u.Skill[1] = 20;
  u.Skill[2] = 5;
  u.Sp = 99;
  form.GameState = 8;
  MouseTile(9, 5);
  Frame();
  EXPECT_EQ(form.HoverItem, 2);
  EXPECT_EQ(At(162, 98), SelectColour(0, 96));
  EXPECT_EQ(At(162, 130), MapColour(1));
  EXPECT_EQ(At(162, 162), SelectColour(320, 96));
  form.BattleClick();
  EXPECT_EQ(form.GameState, 9);
  EXPECT_EQ(form.ChosenSlot, 2);
}

TEST_F(BattleFrameTest, ResultDigitsAppearTwoFramesApartAndRise) {
  Place(0, 0, 1, 1);
  Place(1, 8, 2, 2);
  Place(2, 8, 5, 5);
  Place(3, 8, 8, 8);
  form.CurrentUnit = 0;
  const char* texts[3] = {"7", "45", "123"};
  for (int i = 0; i < 3; ++i) {
    const PDATA& t = form.Units[i + 1];
    form.HitUnit[i] = i + 1;
    form.HitText[i] = texts[i];
    for (int k = 0; k < 3; ++k) {
      form.HitDigitX[k][i] = t.X * 32 + 3 + 9 * k;
      form.HitDigitY[k][i] = t.Y * 32 + 15;
    }
  }
  form.HitCount = 3;
  form.DefeatedCount = 0;
  form.LevelUpFlag = 0;
  form.GameState = 10;
  form.PhaseTimer = 0;
  Mouse(600, 450);

  const int riseUntil[3] = {7, 9, 10};
  for (int t = 0; t <= 10; ++t) {
    SCOPED_TRACE("t = " + std::to_string(t));
    int before[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) before[k][i] = form.HitDigitY[k][i];
    Frame();
    for (int i = 0; i < 3; ++i) {
      const int n = int(std::string(texts[i]).size());
      for (int k = 0; k < 3; ++k) {
        const int j = k - (3 - n);  // which digit of the number sits in column k
        const bool shown = j >= 0 && t >= 2 * j;
        const plat::TColor c = At(form.HitDigitX[k][i] + 4, before[k][i] + 4);
        if (shown) {
          EXPECT_EQ(c, DigitColour(texts[i][j] - '0')) << "hit " << i << " column " << k;
          EXPECT_EQ(form.HitDigitY[k][i], before[k][i] - (t <= riseUntil[j] ? 2 : 0));
        } else {
          EXPECT_NE(c, DigitColour(0)) << "hit " << i << " column " << k;
          EXPECT_EQ(form.HitDigitY[k][i], before[k][i]);
        }
      }
    }
    if (t < 10) {
      EXPECT_EQ(form.GameState, 10);
    }
  }
  // After 11 frames the unit has acted and the player picks again.
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.Units[0].Acted, 1);
  EXPECT_EQ(form.HitDigitY[0][2], 8 * 32 + 15 - 16);  // rose on t = 0..7
  EXPECT_EQ(form.HitDigitY[2][2], 8 * 32 + 15 - 14);  // rose on t = 4..10
}

// What follows the result numbers.
struct AfterNumbers {
  int state, defeated, levelUp, next, timer;
};

TEST_F(BattleFrameTest, ResultNumbersLeadToDefeatLevelUpOrTheNextTurn) {
  const AfterNumbers cases[] = {
      {10, 1, 0, 11, 0}, {10, 1, 1, 11, 0}, {10, 0, 1, 12, 0}, {10, 0, 0, 5, 11}, {14, 1, 0, 15, 0}, {14, 0, 0, 13, -1},
  };
  for (const AfterNumbers& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " defeated " + std::to_string(c.defeated) + " level " +
                 std::to_string(c.levelUp));
    SetUp();
    Place(0, 0, 1, 1);
    Place(1, 8, 2, 2);
    form.CurrentUnit = 0;
    form.ActingEnemy = 1;
    form.HitCount = 1;
    form.HitUnit[0] = c.state == 10 ? 1 : 0;
    form.HitText[0] = "5";
    form.DefeatedCount = c.defeated;
    form.DefeatedUnit[0] = form.HitUnit[0];
    form.LevelUpFlag = uint8_t(c.levelUp);
    form.GameState = c.state;
    form.PhaseTimer = 0;
    for (int f = 0; f < 11; ++f) Frame();
    EXPECT_EQ(form.GameState, c.next);
    EXPECT_EQ(form.PhaseTimer, c.timer);
    if (c.next == 5) {
      EXPECT_EQ(form.Units[0].Acted, 1);
    }
    if (c.next == 13) {
      EXPECT_EQ(form.Units[1].Acted, 1);
      EXPECT_EQ(form.ActingEnemy, 2);
    }
  }
}

TEST_F(BattleFrameTest, DefeatDisplayShowsTheFirstAndRemovesAllAtTheSixteenthFrame) {
  Place(0, 0, 1, 1);
  Place(1, 9, 4, 4).Line[4] = TForm1::SJ("むねん");
  form.Units[1].Line[3] = TForm1::SJ("まだだ");
  Place(2, 8, 5, 4);
  Place(3, 8, 6, 4);
  Place(4, 8, 15, 9);  // one enemy is left standing
  for (int i = 1; i <= 3; ++i) form.Units[i].Hp = 0;
  form.DefeatedCount = 3;
  form.DefeatedUnit[0] = 1;
  form.DefeatedUnit[1] = 2;
  form.DefeatedUnit[2] = 3;
  form.CurrentUnit = 0;
  form.LevelUpFlag = 0;
  form.GameState = 11;
  form.PhaseTimer = 0;
  Mouse(600, 450);
  for (int f = 1; f <= 15; ++f) {
    Frame();
    ASSERT_EQ(form.GameState, 11) << "frame " << f;
    EXPECT_EQ(form.Units[3].Alive, 1);
    EXPECT_EQ(At(15, 371), FaceColour(1, 9)) << "the first defeated unit's hurt face";
    const int below = 369 + form.BackBuffer.TextHeight(form.Units[1].Name) + 5;
    EXPECT_EQ(textprobe::DrawnAt(form.BackBuffer, 145, below, TForm1::SJ("むねん"), plat::clWhite, 14), "")
        << "its defeat line";
    EXPECT_EQ(TileAt(4, 4), SpriteColour(LastColumn(), 9));
  }
  Frame();
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.EnemyAlive, 1);
  EXPECT_EQ(form.PlayerAlive, 1);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(form.Units[i].Alive, 0);
    EXPECT_EQ(form.Units[i].X, 255);
    EXPECT_EQ(form.Units[i].Y, 255);
    EXPECT_EQ(form.KindGrid[Cell(3 + i, 4)], 255);
    EXPECT_EQ(form.UnitGrid[Cell(3 + i, 4)], 255);
  }
  EXPECT_EQ(form.Units[0].Acted, 1);
  Frame();
  EXPECT_EQ(TileAt(4, 4), MapColour(1));
}

TEST_F(BattleFrameTest, LevelUpMessageFollowsTheDefeatDisplayForSixteenFrames) {
  PDATA& u = Place(0, 0, 1, 1);
  u.SkillCount = 3;
  Place(1, 8, 4, 4).Hp = 0;
  Place(2, 8, 9, 9);
  form.DefeatedCount = 1;
  form.DefeatedUnit[0] = 1;
  form.CurrentUnit = 0;
  form.LevelUpFlag = 1;
  form.NewSkillFlag = 1;
  form.GameState = 11;
  form.PhaseTimer = 0;
  Mouse(600, 450);
  for (int f = 0; f < 16; ++f) Frame();
  ASSERT_EQ(form.GameState, 12);
  EXPECT_EQ(form.PhaseTimer, 0);
  EXPECT_EQ(form.Units[0].Acted, 0);
  for (int f = 1; f <= 16; ++f) {
    Frame();
    if (f < 16) {
      ASSERT_EQ(form.GameState, 12) << f;
      EXPECT_EQ(At(15, 371), FaceColour(0, 0));
    }
  }
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.Units[0].Acted, 1);
}

TEST_F(BattleFrameTest, LevelUpMessageNamesTheUnitAndItsNewSkill) {
  PDATA& u = Place(0, 0, 1, 1);
  Place(1, 8, 9, 9);
  u.SkillCount = 2;
  form.CurrentUnit = 0;
  form.LevelUpFlag = 1;
  form.GameState = 12;
  Mouse(600, 450);
  auto drawn = [&](int y0) {
    int n = 0;
    for (int y = y0; y < y0 + 19; ++y)
      for (int x = 145; x < 600; ++x) n += At(x, y) == plat::clWhite;
    return n;
  };
  const int second = 369 + form.BackBuffer.TextHeight(u.Name) + 5;
  form.NewSkillFlag = 0;
  form.PhaseTimer = 0;
  Frame();
  EXPECT_GT(drawn(369), 0);
  EXPECT_EQ(drawn(second), 0);

  // The reference: the same two texts drawn by hand over the same frame.
  form.NewSkillFlag = 1;
  form.PhaseTimer = 0;
  Frame();
  plat::Bitmap want(640, 480);
  want.Canvas = form.BackBuffer.Canvas;
  plat::BitBlt(want, 0, 352, 640, 128, form.PanelFrame, 0, 0);
  plat::BitBlt(want, 10, 366, 100, 100, form.FaceSheet, 0, 0);
  want.TextOut(145, 369, u.Name + TForm1::SJ("のLEVELがあがったッス！"));
  want.TextOut(145, second, form.Skills[u.Skill[1]].Name + TForm1::SJ("が使用可能ッス"));
  int diff = 0;
  for (int y = 352; y < 480; ++y)
    for (int x = 0; x < 640; ++x) diff += want.Pixel(x, y) != At(x, y);
  EXPECT_EQ(diff, 0);
}

TEST_F(BattleFrameTest, EnemyPhaseEndsWhenNoEnemyIsLeftAfterTheActingSlot) {
  Place(0, 8, 1, 1).Acted = 1;  // an enemy before the acting slot has had its turn
  Place(1, 0, 3, 3).Acted = 1;
  Place(2, 8, 5, 5);
  board.Remove(2);  // defeated
  host.SetCursor(plat::crNone);
  form.GameState = 13;
  form.ActingEnemy = 1;
  form.PhaseTimer = 0;
  Frame();
  EXPECT_EQ(form.GameState, 30);
  EXPECT_EQ(form.PhaseTimer, 640);
  EXPECT_EQ(form.ActingEnemy, 30);
  EXPECT_EQ(form.Units[0].Acted, 0) << "enemies' marks are cleared";
  EXPECT_EQ(form.Units[1].Acted, 1) << "the party's stay until the player ends the turn";
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
}

TEST_F(BattleFrameTest, ResetActedClearsThePartyOnlyFromTheBattleMenu) {
  Place(0, 0, 1, 1).Acted = 1;
  Place(1, 8, 3, 3).Acted = 1;
  form.GameState = 13;
  form.ResetActed();
  EXPECT_EQ(form.Units[0].Acted, 1);
  EXPECT_EQ(form.Units[1].Acted, 0);
  form.Units[1].Acted = 1;
  form.GameState = 40;
  form.ResetActed();
  EXPECT_EQ(form.Units[0].Acted, 0);
  EXPECT_EQ(form.Units[1].Acted, 0);
}

TEST_F(BattleFrameTest, EnemyTurnTakesNineFramesThenAttacks) {
  Place(0, 0, 3, 3);
  PDATA& e = Place(1, 8, 4, 3, 32);  // adjacent, skill 32: a reach of one tile
  e.Move = 3;
  form.GameState = 13;
  form.ActingEnemy = 0;
  form.PhaseTimer = 0;
  Mouse(600, 450);
  Frame();  // t = 0: the first enemy at or after slot 0 is slot 1
  EXPECT_EQ(form.ActingEnemy, 1);
  EXPECT_EQ(form.PhaseTimer, 1);
  EXPECT_EQ(form.ReachGrid[Cell(4, 3)], 1) << "its movement reach";
  EXPECT_EQ(TileAt(4, 3), SpriteColour(0, 8));
  EXPECT_EQ(At(15, 371), FaceColour(0, 8)) << "its status";
  for (int t = 1; t <= 6; ++t) {
    form.BackBuffer.FillRect(0, 352, 640, 480, RGB(1, 2, 3));  // the panel must be drawn again
    Frame();
    SCOPED_TRACE("frame " + std::to_string(t));
    EXPECT_EQ(form.PhaseTimer, t + 1);
    EXPECT_EQ(form.ChoiceFlag, 0);
    EXPECT_EQ(At(15, 371), FaceColour(0, 8)) << "the acting enemy's status, drawn in every frame of its turn";
  }
  Frame();  // t = 7: the decision
  EXPECT_EQ(form.PhaseTimer, 8);
  EXPECT_EQ(form.ChoiceFlag, 1);
  EXPECT_EQ(form.CurrentUnit, 0);
  EXPECT_EQ(form.MoveFromX, 3);
  EXPECT_EQ(form.MoveFromY, 3);
  Frame();  // t = 8: the attack
  EXPECT_EQ(form.GameState, 14);
  EXPECT_EQ(form.PhaseTimer, 0);
  EXPECT_EQ(form.HitCount, 1);
  EXPECT_EQ(form.HitUnit[0], 0);
  EXPECT_LT(form.Units[0].Hp, form.Units[0].HpMax);
}

TEST_F(BattleFrameTest, EnemyThatCannotAttackEndsItsTurnAndTheNextIsFound) {
  Place(0, 0, 0, 0);
  Place(3, 8, 19, 10, 32).Move = 0;  // far away, cannot move
  Place(5, 8, 19, 0, 32).Move = 0;
  form.GameState = 13;
  form.ActingEnemy = 0;
  form.PhaseTimer = 0;
  Mouse(600, 450);
  for (int f = 0; f < 9; ++f) Frame();
  EXPECT_EQ(form.GameState, 13);
  EXPECT_EQ(form.Units[3].Acted, 1);
  EXPECT_EQ(form.ActingEnemy, 4);
  EXPECT_EQ(form.PhaseTimer, 0);
  Frame();
  EXPECT_EQ(form.ActingEnemy, 5);
  for (int f = 0; f < 8; ++f) Frame();
  EXPECT_EQ(form.ActingEnemy, 6);
  EXPECT_EQ(form.GameState, 13);
  Frame();
  EXPECT_EQ(form.GameState, 30);
  EXPECT_EQ(form.Units[3].Acted, 0);
  EXPECT_EQ(form.Units[5].Acted, 0);
}

TEST_F(BattleFrameTest, TargetHoverPreviewsLinesSquaresAndAreas) {
  PDATA& u = Place(0, 0, 5, 5);
  Place(1, 8, 8, 5);
  form.CurrentUnit = 0;
  form.ChosenSlot = 0;
  form.GameState = 9;
  auto skillOfShape = [&](int shape) {
    for (int id = 0; id < 50; ++id)
      if (form.Skills[id].Reach == shape && !form.Skills[id].Name.empty()) return id;
    return -1;
  };

  // A line skill: hovering a marked tile to the right marks that line only.
  u.Skill[0] = skillOfShape(1);
  ASSERT_GE(u.Skill[0], 0);
  for (int x = 6; x <= 9; ++x) form.ReachGrid[Cell(x, 5)] = 1;
  for (int x = 1; x <= 4; ++x) form.ReachGrid[Cell(x, 5)] = 1;
  MouseTile(7, 5);
  Frame();
  EXPECT_EQ(form.ChoiceFlag, 1);
  for (int x = 6; x <= 9; ++x) EXPECT_EQ(At(x * 32 + 3, 5 * 32 + 3), x == 8 ? SpriteColour(0, 8) : kTargetMark) << x;
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(At(x * 32 + 3, 5 * 32 + 3), kRangeMark) << x;
  MouseTile(7, 7);  // unmarked: the cursor frame and no choice
  Frame();
  EXPECT_EQ(form.ChoiceFlag, 0);
  EXPECT_EQ(TileAt(7, 7), kCursorFrame);

  // A single-target skill: the target mark on a marked tile, else the frame.
  u.Skill[0] = skillOfShape(0);
  ASSERT_GE(u.Skill[0], 0);
  MouseTile(6, 5);
  Frame();
  EXPECT_EQ(TileAt(6, 5), kTargetMark);
  EXPECT_EQ(TileAt(9, 5), kRangeMark);
  MouseTile(6, 6);
  Frame();
  EXPECT_EQ(TileAt(6, 6), kCursorFrame);
  EXPECT_EQ(TileAt(6, 5), kRangeMark);

  // A square skill: hovering the user marks the area tiles and the user.
  for (int c = 0; c < GridCells; ++c) form.ReachGrid[c] = 0;
  u.Skill[0] = skillOfShape(4);
  ASSERT_GE(u.Skill[0], 0);
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) form.ReachGrid[Cell(5 + dx, 5 + dy)] = 2;
  form.ReachGrid[Cell(5, 5)] = 1;
  form.ReachGrid[Cell(12, 2)] = 2;  // a stray area mark outside the square is not shown
  MouseTile(5, 5);
  Frame();
  EXPECT_EQ(TileAt(4, 4), kTargetMark);
  EXPECT_EQ(TileAt(6, 6), kTargetMark);
  EXPECT_EQ(TileAt(12, 2), MapColour(1));

  // An area skill marks every area tile.
  u.Skill[0] = skillOfShape(6);
  ASSERT_GE(u.Skill[0], 0);
  Frame();
  EXPECT_EQ(TileAt(12, 2), kTargetMark);
  EXPECT_EQ(At(15, 371), FaceColour(0, 0)) << "the hovered unit's status";
}

}  // namespace
