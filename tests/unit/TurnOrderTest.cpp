// The order of a battle frame's effects. A state change made before the
// units are drawn (the defeated leaving the map) shows in the same frame; the
// result digits are drawn where they stood before the frame raises them.
// Either done the other way round, the screen runs one frame off the battle.
#include "BattleStage.h"

namespace {

using namespace battlepics;

class TurnOrderTest : public BattleBoard {
 protected:
  // The sprite column the last frame drew (the counter has moved on since).
  int LastColumn() const { return (form.SpriteFrame + 9) % 10 < 5 ? 0 : 1; }
};

// A defeat display on its last frame, after a party or an enemy action.
struct LastDefeatFrame {
  int state;         // gs::PartyDefeats or gs::EnemyDefeats
  int fallenKind;    // the kind of the unit that falls on tile (4, 4)
  int standingKind;  // a unit of the same side left standing on (15, 9)
  int next;          // the state that follows
};

TEST_F(TurnOrderTest, TheDefeatedAreGoneFromTheFrameTheyLeaveIn) {
  const LastDefeatFrame cases[] = {
      {gs::PartyDefeats, 8, 9, gs::PickUnit},
      {gs::EnemyDefeats, 1, 2, gs::EnemyPhase},
  };
  for (const LastDefeatFrame& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state));
    SetUp();
    form.UnitCount = 0;
    Place(0, c.fallenKind < 8 ? 8 : 0, 1, 1);  // the side that acted
    Place(1, c.fallenKind, 4, 4).Hp = 0;
    Place(2, c.standingKind, 15, 9);
    form.DefeatedCount = 1;
    form.DefeatedUnit[0] = 1;
    form.CurrentUnit = 0;
    form.ActingEnemy = 0;
    form.LevelUpFlag = 0;
    form.GameState = c.state;
    form.PhaseTimer = 15;  // the display has been shown: this frame they leave
    Mouse(600, 450);
    Frame();
    ASSERT_EQ(form.GameState, c.next);
    ASSERT_EQ(form.Units[1].Alive, 0);
    EXPECT_EQ(TileAt(4, 4), MapColour(1)) << "the fallen unit is still drawn";
    EXPECT_EQ(TileAt(15, 9), SpriteColour(LastColumn(), c.standingKind));
  }
}

TEST_F(TurnOrderTest, ResultDigitsAreDrawnWhereTheyStoodBeforeTheFrameRaisesThem) {
  Place(0, 0, 1, 1);
  const PDATA& target = Place(1, 8, 2, 2);
  form.CurrentUnit = 0;
  form.HitCount = 1;
  form.HitUnit[0] = 1;
  form.HitText[0] = "7";  // one digit: the third column, rising on frames 0-7
  for (int k = 0; k < 3; ++k) {
    form.HitDigitX[k][0] = target.X * 32 + 3 + 9 * k;
    form.HitDigitY[k][0] = target.Y * 32 + 15;
  }
  form.DefeatedCount = 0;
  form.LevelUpFlag = 0;
  form.GameState = gs::PartyResults;
  form.PhaseTimer = 0;
  Mouse(600, 450);
  const int x = form.HitDigitX[2][0] + 4;
  for (int t = 0; t <= 7; ++t) {
    SCOPED_TRACE("t = " + std::to_string(t));
    const int top = form.HitDigitY[2][0];
    Frame();
    EXPECT_NE(At(x, top - 1), DigitColour(7));
    EXPECT_EQ(At(x, top), DigitColour(7));
    EXPECT_EQ(At(x, top + 8), DigitColour(7)) << "the digit's last row (9 high)";
    EXPECT_EQ(form.HitDigitY[2][0], top - 2);
  }
}

}  // namespace
