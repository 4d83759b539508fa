// The player's commands: picking a unit, its destination, the action menu,
// the skill list, the target, the battle menu, and the right button that
// steps back. Each click follows the frame that set up its hover state.
#include <vector>

#include "BattleStage.h"

namespace {

using namespace battlepics;

class BattleCommandsTest : public BattleBoard {
 protected:
  // A frame with the mouse on tile (x, y), then a left click there.
  void ClickTile(int x, int y) {
    MouseTile(x, y);
    Frame();
    form.BattleClick();
    EXPECT_EQ(CheckBattleInvariants(form), "");
  }
  void ClickAt(int px, int py) {
    Mouse(px, py);
    Frame();
    form.BattleClick();
    EXPECT_EQ(CheckBattleInvariants(form), "");
  }
  void RightUp() {
    form.BattleRightUp();
    EXPECT_EQ(CheckBattleInvariants(form), "");
  }
  int SkillOfShape(int shape) const {
    for (int id = 0; id < 50; ++id)
      if (form.Skills[id].Reach == shape && !form.Skills[id].Name.empty()) return id;
    return -1;
  }
  int MarkCount() const {
    int n = 0;
    for (int c = 0; c < GridCells; ++c) n += form.ReachGrid[c] == 1;
    return n;
  }
  size_t CancelSounds() const {
    size_t n = 0;
    for (const auto& s : host.Sounds) n += s.path.find("cancel.wav") != std::string::npos;
    return n;
  }
};

TEST_F(BattleCommandsTest, OnlyAPartyUnitThatHasNotActedCanBePicked) {
  PDATA& leon = Place(0, 0, 2, 2);
  leon.Move = 2;
  Place(1, 1, 4, 2).Acted = 1;
  Place(2, 8, 6, 2);
  form.GameState = 5;

  ClickTile(4, 2);  // acted
  EXPECT_EQ(form.GameState, 5);
  ClickTile(6, 2);  // an enemy: shown, not picked
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.CurrentUnit, 2);
  ClickTile(9, 9);  // nothing there
  EXPECT_EQ(form.GameState, 5);
  ClickAt(2 * 32 + 16, 360);  // the panel under the unit
  EXPECT_EQ(form.GameState, 5);

  // A click that no frame saw hovered (before the player phase's first
  // frame, CurrentUnit is the enemies' last actor) picks nothing.
  form.CurrentUnit = 2;
  form.CursorTileX = form.CursorTileY = 2;
  form.BattleClick();
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.CurrentUnit, 2);

  ClickTile(2, 2);
  EXPECT_EQ(form.GameState, 6);
  EXPECT_EQ(form.CurrentUnit, 0);
  EXPECT_EQ(form.MoveFromX, 2);
  EXPECT_EQ(form.MoveFromY, 2);
  EXPECT_EQ(form.ReachGrid[Cell(2, 2)], 1);
  EXPECT_EQ(form.ReachGrid[Cell(2, 4)], 1);
  EXPECT_EQ(form.ReachGrid[Cell(4, 2)], 0) << "an ally blocks";
}

TEST_F(BattleCommandsTest, DestinationMovesTheUnitAndRightButtonUndoesIt) {
  PDATA& leon = Place(0, 0, 2, 2);
  leon.Move = 3;
  Place(1, 8, 15, 8);
  form.GameState = 5;
  ClickTile(2, 2);
  ASSERT_EQ(form.GameState, 6);
  const int marks = MarkCount();

  ClickTile(9, 9);  // unmarked
  EXPECT_EQ(form.GameState, 6);
  Mouse(2 * 32 + 16, 2 * 32 + 16);
  Frame();
  Mouse(3 * 32 + 16, 360);  // in the panel at the moment of the click
  form.BattleClick();
  EXPECT_EQ(form.GameState, 6);
  Mouse(-5, 2 * 32 + 16);  // left of the window
  form.BattleClick();
  EXPECT_EQ(form.GameState, 6);

  ClickTile(4, 3);
  ASSERT_EQ(form.GameState, 7);
  EXPECT_EQ(form.HoverItem, 255);
  EXPECT_EQ(leon.X, 4);
  EXPECT_EQ(leon.Y, 3);
  EXPECT_EQ(form.KindGrid[Cell(2, 2)], 255);
  EXPECT_EQ(form.UnitGrid[Cell(4, 3)], 0);
  EXPECT_EQ(leon.Acted, 0) << "moving alone does not end the action";

  const size_t sounds = host.Sounds.size();
  RightUp();
  EXPECT_EQ(form.GameState, 6);
  EXPECT_EQ(leon.X, 2);
  EXPECT_EQ(leon.Y, 2);
  EXPECT_EQ(form.KindGrid[Cell(4, 3)], 255);
  EXPECT_EQ(form.UnitGrid[Cell(2, 2)], 0);
  EXPECT_EQ(MarkCount(), marks) << "the same reach again";
  EXPECT_EQ(host.Sounds.size(), sounds) << "no sound for the undo";

  ClickTile(2, 2);  // its own tile: stays, the menu opens
  EXPECT_EQ(form.GameState, 7);
  EXPECT_EQ(leon.X, 2);
  RightUp();
  EXPECT_EQ(form.GameState, 6);
  EXPECT_EQ(MarkCount(), marks);
  const std::vector<int> moveMarks(form.ReachGrid, form.ReachGrid + GridCells);
  auto reachNow = [&] { return std::vector<int>(form.ReachGrid, form.ReachGrid + GridCells); };

  // Back from a skill's target choice: the skill's marks gave way to the
  // move's again when the move is undone.
  ClickTile(2, 2);
  ClickTile(9, 4);  // use a skill
  ClickTile(9, 3);  // slot 0
  ASSERT_EQ(form.GameState, 9);
  ASSERT_NE(reachNow(), moveMarks);
  RightUp();
  RightUp();
  ASSERT_EQ(form.GameState, 7);
  RightUp();
  EXPECT_EQ(form.GameState, 6);
  EXPECT_EQ(reachNow(), moveMarks);
  const size_t cancels = CancelSounds();
  RightUp();
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(CancelSounds(), cancels + 1);
}

TEST_F(BattleCommandsTest, ActionMenuEndsTheActionOrOpensTheSkills) {
  Place(0, 0, 2, 2);
  Place(1, 8, 15, 8);
  form.CurrentUnit = 0;
  form.MoveFromX = form.MoveFromY = 2;
  form.GameState = 7;
  ClickTile(12, 4);  // beside both entries
  EXPECT_EQ(form.GameState, 7);
  Mouse(9 * 32, 5 * 32 + 5);
  Frame();
  Mouse(9 * 32, 400);  // hovered last frame, but the click is in the panel
  form.BattleClick();
  EXPECT_EQ(form.GameState, 7);
  ClickTile(9, 4);
  EXPECT_EQ(form.GameState, 8);
  EXPECT_EQ(form.HoverItem, 255);
  RightUp();
  EXPECT_EQ(form.GameState, 7);
  ClickTile(9, 5);
  EXPECT_EQ(form.GameState, 5);
  EXPECT_EQ(form.Units[0].Acted, 1);
}

TEST_F(BattleCommandsTest, AMenuClickActsOnlyOnTheEntryThatIsUnderThePointer) {
  // The last frame highlighted an entry; the pointer has since left it
  // (a jump, or a click that reached a menu opened after that frame).
  struct Case {
    int state, hoverX, hoverY;
  } cases[] = {{7, 9, 5}, {8, 9, 3}, {40, 9, 4}, {40, 9, 5}, {42, 9, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + " tile " + std::to_string(c.hoverX) + "," +
                 std::to_string(c.hoverY));
    SetUp();
    PDATA& u = Place(0, 0, 2, 2);
    Place(1, 8, 15, 8);
    u.SkillCount = 1;
    form.CurrentUnit = 0;
    form.MoveFromX = form.MoveFromY = 2;
    form.GameState = c.state;
    MouseTile(c.hoverX, c.hoverY);
    Frame();
    ASSERT_NE(form.HoverItem, 255);
    MouseTile(3, 8);  // on the map, beside every menu
    form.Image1Click();
    EXPECT_EQ(form.GameState, c.state);
    EXPECT_EQ(form.Units[0].Acted, 0);
    EXPECT_EQ(form.SettingsPicture, nullptr);
  }
}

TEST_F(BattleCommandsTest, SkillNeedsItsCostInSkillPoints) {
  PDATA& u = Place(0, 0, 5, 5);
  Place(1, 8, 7, 5);
  const int id = SkillOfShape(0);
  ASSERT_GE(id, 0);
  u.SkillCount = 2;
  u.Skill[1] = id;
  form.Skills[id].Cost = 6;
  form.CurrentUnit = 0;
  form.GameState = 8;

  u.Sp = 5;
  ClickTile(9, 4);  // slot 1
  EXPECT_EQ(form.GameState, 8) << "one point short";
  EXPECT_EQ(MarkCount(), 0);
  ClickTile(9, 5);  // below the list: nothing
  EXPECT_EQ(form.GameState, 8);

  u.Sp = 6;
  ClickTile(9, 4);
  EXPECT_EQ(form.GameState, 9);
  EXPECT_EQ(form.ChosenSlot, 1);
  EXPECT_GT(MarkCount(), 0);
  EXPECT_EQ(u.Sp, 6) << "paid only when the skill is used";

  form.ChoiceFlag = 1;
  RightUp();
  EXPECT_EQ(form.GameState, 8);
  EXPECT_EQ(form.ChoiceFlag, 0);
}

// A skill of one shape aimed at one tile: is it used?
struct Other {
  int kind, x, y;  // kind -1: none
};
struct TargetCase {
  const char* name;
  int shape;
  Other a, b;  // units besides the user at (5, 5)
  int clickX, clickY;
  bool used;
};

// Test names and failure reports name the case, the same in every build.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class BattleTargetTest : public BattleCommandsTest, public ::testing::WithParamInterface<TargetCase> {};

constexpr Other kNone{-1, 0, 0};
const TargetCase kTargets[] = {
    {"SingleOnEnemy", 0, {8, 6, 5}, kNone, 6, 5, true},
    {"SingleOnAlly", 0, {1, 6, 5}, kNone, 6, 5, false},
    {"SingleOnEmpty", 0, kNone, kNone, 6, 5, false},
    {"SingleOutsideReach", 0, {8, 12, 5}, kNone, 12, 5, false},
    {"LineWithEnemy", 1, {8, 7, 5}, kNone, 6, 5, true},
    {"LineAllyBeforeEnemy", 1, {1, 6, 5}, {8, 7, 5}, 6, 5, true},
    {"LineAllyOnly", 1, {1, 6, 5}, kNone, 6, 5, false},
    {"LineEmpty", 1, kNone, kNone, 5, 4, false},
    {"LineEnemyInAnotherDirection", 1, {8, 5, 7}, kNone, 6, 5, false},
    {"LineAtTheMapEdge", 1, {8, 0, 5}, kNone, 4, 5, true},
    {"SquareWithEnemy", 4, {8, 6, 6}, kNone, 5, 5, true},
    {"SquareWithAllyOnly", 4, {1, 6, 6}, kNone, 5, 5, false},
    {"SquareClickedOnItsArea", 4, {8, 6, 6}, kNone, 6, 6, false},
    {"AreaWithEnemy", 6, {8, 5, 7}, kNone, 5, 5, true},
    {"AreaWithAllyOnly", 6, {1, 5, 7}, kNone, 5, 5, false},
    {"AreaEnemyOutside", 6, {8, 5, 10}, kNone, 5, 5, false},
};

TEST_P(BattleTargetTest, UsedOnlyWhenAnEnemyWillBeHit) {
  const TargetCase& c = GetParam();
  PDATA& u = Place(0, 0, 5, 5);
  Place(9, 8, 19, 0);  // an enemy far away keeps the battle going
  if (c.a.kind >= 0) Place(1, c.a.kind, c.a.x, c.a.y);
  if (c.b.kind >= 0) Place(2, c.b.kind, c.b.x, c.b.y);
  const int id = SkillOfShape(c.shape);
  ASSERT_GE(id, 0);
  u.SkillCount = 1;
  u.Skill[0] = id;
  u.Sp = u.SpMax = 99;
  form.CurrentUnit = 0;
  form.ChosenSlot = 0;
  form.SkillReach(0, 0);
  form.GameState = 9;
  ClickTile(c.clickX, c.clickY);
  if (c.used) {
    EXPECT_EQ(form.GameState, 10);
    EXPECT_EQ(form.PresentFrame, 0) << "the frame after the attack is drawn, not shown";
    EXPECT_GE(form.HitCount, 1);
    EXPECT_EQ(u.Sp, 99 - form.Skills[id].Cost);
  } else {
    EXPECT_EQ(form.GameState, 9);
    EXPECT_EQ(u.Sp, 99);
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BattleTargetTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BattleCommandsTest, EndingTheTurnClearsEveryMarkAndHidesTheCursor) {
  Place(0, 0, 2, 2).Acted = 1;
  Place(1, 1, 3, 2).Acted = 1;
  Place(2, 8, 9, 9).Acted = 1;
  form.GameState = 5;
  RightUp();  // the battle menu
  ASSERT_EQ(form.GameState, 40);
  ClickTile(9, 7);  // beside the entries
  EXPECT_EQ(form.GameState, 40);
  ClickTile(9, 6);
  EXPECT_EQ(form.GameState, 42);
  ClickTile(9, 4);  // the question itself is no answer
  EXPECT_EQ(form.GameState, 42);
  ClickTile(9, 6);  // no
  EXPECT_EQ(form.GameState, 5);
  RightUp();
  RightUp();
  EXPECT_EQ(form.GameState, 5) << "the right button leaves the menu";
  EXPECT_EQ(CancelSounds(), 0u);
  RightUp();

  form.ActingEnemy = 7;
  ClickTile(9, 4);
  EXPECT_EQ(form.GameState, 31);
  EXPECT_EQ(form.PresentFrame, 0);
  EXPECT_EQ(form.PhaseTimer, 640);
  EXPECT_EQ(form.ActingEnemy, 0);
  EXPECT_EQ(host.GetCursor(), plat::crNone);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(form.Units[i].Acted, 0) << i;
}

TEST_F(BattleCommandsTest, RightButtonStepsBackWithTheCancelSoundWhereDue) {
  Place(0, 0, 2, 2);
  Place(1, 8, 9, 9);
  form.CurrentUnit = 0;
  struct Case {
    int from, to;
    bool sound;
  } cases[] = {{5, 40, false}, {6, 5, true},    {8, 7, true},    {9, 8, true},
               {40, 5, false}, {10, 10, false}, {13, 13, false}, {42, 42, false}};
  for (const Case& c : cases) {
    const size_t before = CancelSounds();
    form.GameState = c.from;
    RightUp();
    EXPECT_EQ(form.GameState, c.to) << "from " << c.from;
    EXPECT_EQ(CancelSounds() - before, c.sound ? 1u : 0u) << "from " << c.from;
  }
  for (const auto& s : host.Sounds) {
    EXPECT_EQ(s.path, form.ExeDir + "snd\\cancel.wav");
    EXPECT_FALSE(s.sync);
  }
}

}  // namespace
