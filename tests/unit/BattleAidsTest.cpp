// Battle aids beyond the mouse: the danger zone (D or the middle button
// held tints every tile some enemy could strike next turn, checked against
// each enemy's turn played out with a unit on the tile), the hurried enemy
// phase, and the tactical line.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "BattleStage.h"
#include "DangerOracle.h"

namespace {

using namespace battlepics;

class DangerZoneTest : public BattleBoard {
 protected:
  plat::HeadlessHost spareHost;  // never started: the copy the turns are played on
  TForm1 spare{spareHost};

  // The named skill of that shape with the longest range.
  int SkillOfShape(int shape) const {
    int best = -1;
    for (int id = 0; id < 50; ++id)
      if (form.Skills[id].Reach == shape && !form.Skills[id].Name.empty() &&
          (best < 0 || form.Skills[id].Range > form.Skills[best].Range))
        best = id;
    return best;
  }
  // The tiles the enemies' own turns strike, played out one by one.
  std::vector<int> Expected() { return danger_oracle::StruckTiles(form, spare); }
  // Tinted tiles of the back buffer, read where no unit stands.
  std::vector<int> Tinted() {
    std::vector<int> t(GridCells, -1);
    for (int c = 0; c < GridCells; ++c) {
      if (form.UnitGrid[c] != Nothing) continue;
      const plat::TColor p = At((c / MapH) * 32 + 1, (c % MapH) * 32 + 1);
      t[size_t(c)] = p == TForm1::DangerTint(MapColour(1)) ? 1 : p == MapColour(1) ? 0 : 2;
    }
    return t;
  }
  static std::vector<int> Visible(std::vector<int> want, const std::vector<int>& seen) {
    for (size_t c = 0; c < want.size(); ++c)
      if (seen[c] < 0) want[c] = -1;
    return want;
  }
  // Moves unit i to (x, y) on the grids, as a finished move leaves it.
  void MoveUnit(int i, int x, int y) {
    PDATA& u = form.Units[i];
    form.KindGrid[Cell(u.X, u.Y)] = Nothing;
    form.UnitGrid[Cell(u.X, u.Y)] = Nothing;
    u.X = x;
    u.Y = y;
    form.KindGrid[Cell(x, y)] = u.Kind;
    form.UnitGrid[Cell(x, y)] = i;
  }
};

// One enemy of each shape behind a wall with a single gap: its zone is what
// its own turn strikes. The burst goes round corners and through the gap
// (not only along its straight lines), a shape that never attacks tints
// nothing, and a party move changes the zone in the next frame.
TEST_F(DangerZoneTest, EachShapeTintsWhatItsOwnTurnStrikes) {
  struct Case {
    int shape;
    int minTiles;            // at least this many tiles tinted
    int offLineX, offLineY;  // a tile off the enemy's lines that must be tinted (-1: none)
  };
  const Case cases[] = {{0, 6, -1, -1}, {1, 4, -1, -1}, {2, 20, 10, 6}, {4, 0, -1, -1}};
  host.MoveMouse(320, 420);  // over the panel: no cursor frame on the map
  for (const Case& k : cases) {
    SCOPED_TRACE("shape " + std::to_string(k.shape));
    board.ClearUnits();
    std::fill(form.TerrainGrid, form.TerrainGrid + GridCells, 1);
    for (int y = 0; y < MapH; ++y) form.TerrainGrid[Cell(9, y)] = y == 5 ? 1 : 255;
    const int skill = SkillOfShape(k.shape);
    ASSERT_GE(skill, 0);
    Place(0, 0, 4, 4);
    Place(1, 1, 12, 7);
    PDATA& e = Place(2, 8, 12, 4, skill);
    e.Move = 2;
    form.DangerKey = true;
    form.GameState = 5;
    form.FrameLoop();
    std::vector<int> seen = Tinted();
    EXPECT_EQ(seen, Visible(Expected(), seen));
    const long tinted = std::count(seen.begin(), seen.end(), 1);
    if (k.shape == 4) {
      EXPECT_EQ(tinted, 0);
    } else {
      EXPECT_GE(tinted, k.minTiles);
    }
    if (k.offLineX >= 0) {
      EXPECT_EQ(seen[size_t(Cell(k.offLineX, k.offLineY))], 1);
    }
    MoveUnit(1, 11, 3);  // next to the enemy, blocking its way
    form.FrameLoop();
    seen = Tinted();
    EXPECT_EQ(seen, Visible(Expected(), seen));
    form.DangerKey = false;
  }
}

TEST_F(DangerZoneTest, TintsWhatTheEnemiesCanStrikeNextTurnAndNothingElse) {
  // Costs and walls, so that moves and lines are not plain diamonds.
  for (int y = 0; y < MapH; ++y) form.TerrainGrid[Cell(9, y)] = y == 5 ? 1 : 255;
  for (int x = 12; x < 16; ++x) form.TerrainGrid[Cell(x, 3)] = 3;
  Place(0, 0, 2, 2);
  Place(1, 1, 10, 5);
  PDATA& lancer = Place(2, 8, 14, 2, SkillOfShape(1));
  lancer.Move = 3;
  PDATA& mage = Place(3, 9, 4, 8, SkillOfShape(0));
  mage.Move = 2;
  ASSERT_GE(form.Skills[lancer.Skill[0]].Range, 2);
  host.MoveMouse(320, 420);  // over the panel: no cursor frame on the map
  form.GameState = 5;
  form.FrameLoop();
  const plat::Bitmap plain = form.BackBuffer;
  int reachBefore[GridCells];
  std::copy(form.ReachGrid, form.ReachGrid + GridCells, reachBefore);

  form.KeyDown(plat::Key::Danger);
  form.FrameLoop();
  const std::vector<int> seen = Tinted();
  EXPECT_EQ(seen, Visible(Expected(), seen));
  EXPECT_GT(std::count(seen.begin(), seen.end(), 1), 10);
  EXPECT_EQ(CheckBattleInvariants(form), "");
  EXPECT_TRUE(std::equal(reachBefore, reachBefore + GridCells, form.ReachGrid));
  EXPECT_EQ(lancer.X, 14);
  EXPECT_EQ(form.KindGrid[Cell(14, 2)], 8);

  form.KeyDown(plat::Key::Danger);  // pressed again: the map as before
  form.FrameLoop();
  EXPECT_TRUE(form.BackBuffer.Pixels() &&
              std::equal(plain.Pixels(), plain.Pixels() + 640 * 480, form.BackBuffer.Pixels()));

  form.Image1MouseDown(plat::MouseButton::Middle);  // held: shown
  form.FrameLoop();
  EXPECT_EQ(Tinted(), seen);
  form.Image1MouseUp(plat::MouseButton::Middle);  // released: gone
  form.FrameLoop();
  EXPECT_TRUE(std::equal(plain.Pixels(), plain.Pixels() + 640 * 480, form.BackBuffer.Pixels()));

  form.GameState = 14;  // not the party's phase: D does nothing
  form.KeyDown(plat::Key::Danger);
  EXPECT_FALSE(form.DangerKey);
}

}  // namespace

namespace {

// The enemy phase hurried (Ctrl, the right button, the option) plays the
// very same turns, frame for frame, at a quarter of the wait per frame.
class FastEnemyPhaseTest : public BattleBoard {
 protected:
  struct Result {
    uint32_t elapsed;
    size_t frames;
    std::vector<int> state;  // every unit's place and hit points
  };
  Result RunPhase(const std::function<void()>& hurry) {
    board.ClearUnits();
    Place(0, 0, 3, 3);
    Place(1, 1, 6, 4);
    Place(2, 8, 12, 4).Move = 5;
    Place(3, 9, 10, 8).Move = 4;
    form.Random.Seed(1234);
    form.ActingEnemy = 0;
    form.PhaseTimer = 640;
    form.GameState = 31;
    hurry();
    const uint32_t start = host.Now();
    const size_t presents = host.Presents.size();
    // To the party's banner, which opens the party's phase.
    for (int i = 0; i < 2000 && form.GameState != 30; ++i) form.FrameLoop();
    EXPECT_EQ(form.GameState, 30);
    Result r{host.Now() - start, host.Presents.size() - presents, {}};
    for (int i = 0; i < 4; ++i) r.state.insert(r.state.end(), {form.Units[i].X, form.Units[i].Y, form.Units[i].Hp});
    return r;
  }
};

TEST_F(FastEnemyPhaseTest, SameTurnsAtFourTimesThePace) {
  const Result plain = RunPhase([] {});
  ASSERT_GT(plain.frames, 20u);
  const std::function<void()> hurries[] = {
      [&] { form.KeyDown(plat::Key::Race); },
      [&] {
        form.KeyUp(plat::Key::Race);
        form.Image1MouseDown(plat::MouseButton::Right);
      },
      [&] {
        form.Image1MouseUp(plat::MouseButton::Right);
        form.Options.FastEnemyPhase = true;
      },
  };
  for (const auto& hurry : hurries) {
    const Result fast = RunPhase(hurry);
    EXPECT_EQ(fast.state, plain.state);
    EXPECT_EQ(fast.frames, plain.frames);
    // A quarter of 66 ms is 16.5: whole milliseconds make it a little quicker.
    EXPECT_NEAR(double(fast.elapsed) * 4, double(plain.elapsed), plain.elapsed * 0.05)
        << fast.elapsed << " against " << plain.elapsed;
  }
}

}  // namespace

namespace {

// The tactical line (option, off by default) right of the name row: the
// blow's damage by the game's formula and whether it fells the target, an
// empty tile's move cost, a hovered skill's range and shape.
class TacticalLineTest : public BattleBoard {
 protected:
  // The band of the panel where the line goes, against the same band with
  // `text` drawn on a plain panel in the line's colour: from x 400, or, when
  // it is too long for that, ending 8 pixels inside the panel's right edge.
  bool BandShows(const std::string& utf8) {
    constexpr int kBandLeft = 260;
    plat::Bitmap want = form.BackBuffer;
    want.FillRect(kBandLeft, 366, 640, 390, kPanel);
    if (!utf8.empty()) {
      want.Canvas = form.BackBuffer.Canvas;
      want.Canvas.Brush = plat::BrushStyle::Clear;
      want.Canvas.FontColor = plat::clAqua;
      const std::string text = TForm1::SJ(utf8.c_str());
      want.TextOut(std::min(400, 640 - 8 - want.TextWidth(text)), 369, text);
    }
    for (int y = 366; y < 390; ++y)
      for (int x = kBandLeft; x < 640; ++x)
        if (want.Pixel(x, y) != At(x, y)) return false;
    return true;
  }
};

TEST_F(TacticalLineTest, ForecastsTheBlowTheMoveCostAndTheSkillsShape) {
  PDATA& leon = Place(0, 0, 5, 5);
  PDATA& foe = Place(1, 8, 6, 5);
  form.TerrainGrid[Cell(2, 2)] = 3;
  form.TerrainGrid[Cell(3, 2)] = 255;
  form.CurrentUnit = 0;
  form.ChosenSlot = 0;
  const ADATA& skill = form.Skills[leon.Skill[0]];
  form.GameState = 9;
  form.SkillReach(0, 0);
  ASSERT_NE(form.ReachGrid[Cell(6, 5)], 0) << "the foe stands in reach";
  const int damage = std::max(1, int(double(leon.Attack) * skill.Power - double(foe.Defence)));

  MouseTile(6, 5);
  form.BattleFrame();
  EXPECT_TRUE(BandShows("")) << "off by default";
  form.KeyDown(plat::Key::Info);
  struct Case {
    int hp;
    std::string text;
  };
  for (const Case& c : {Case{damage + 1, "予測 " + std::to_string(damage) + " ダメージ"},
                        Case{damage, "予測 " + std::to_string(damage) + " ダメージ（倒せる）"}}) {
    foe.Hp = c.hp;
    form.BattleFrame();
    EXPECT_TRUE(BandShows(c.text)) << c.text;
  }
  MouseTile(2, 2);
  form.BattleFrame();
  EXPECT_TRUE(BandShows("地形 移動 3"));
  MouseTile(3, 2);
  form.BattleFrame();
  EXPECT_TRUE(BandShows("地形 通れない"));

  form.GameState = 8;
  MouseTile(9, 3);  // the first skill's row
  form.BattleFrame();
  static const char* const kShapes[] = {"ひし形", "直線・貫通", "十字", "斜め", "周囲", "十字・手前まで", "範囲"};
  ASSERT_GE(skill.Reach, 0);
  ASSERT_LE(skill.Reach, 6);
  EXPECT_TRUE(BandShows("射程 " + std::to_string(skill.Range) + "　形 " + kShapes[skill.Reach]));
  form.KeyDown(plat::Key::Info);
  form.BattleFrame();
  EXPECT_TRUE(BandShows(""));
}

// The skill list's line for a skill of each shape: its range and shape, and
// no range for the ring around the user, which never reaches farther.
TEST_F(TacticalLineTest, TheSkillListNamesEachShapeAndARangeWhereItHasOne) {
  static const char* const kLines[] = {
      "射程 %d　形 ひし形",         "射程 %d　形 直線・貫通", "射程 %d　形 十字", "射程 %d　形 斜め", "形 周囲",
      "射程 %d　形 十字・手前まで", "射程 %d　形 範囲"};
  PDATA& leon = Place(0, 0, 5, 5);
  leon.SkillCount = 1;
  form.CurrentUnit = 0;
  form.GameState = 8;
  form.KeyDown(plat::Key::Info);
  MouseTile(9, 3);  // the first skill's row
  for (int shape = 0; shape <= 6; ++shape) {
    int id = -1;
    for (int k = 0; k < 50 && id < 0; ++k)
      if (form.Skills[k].Reach == shape && !form.Skills[k].Name.empty()) id = k;
    if (id < 0) continue;  // no skill of that shape in the table
    SCOPED_TRACE("shape " + std::to_string(shape));
    leon.Skill[0] = id;
    form.BattleFrame();
    char want[64];
    std::snprintf(want, sizeof want, kLines[shape], form.Skills[id].Range);
    EXPECT_TRUE(BandShows(want)) << want;
  }
}

// With the skill's power shown too, the skill list's line leads with it.
TEST_F(TacticalLineTest, TheSkillsPowerLeadsTheLineWhenShown) {
  Place(0, 0, 5, 5);  // レオン: 斬り払い first, power 1.0, range 2, a diamond
  Place(1, 8, 12, 5);
  form.CurrentUnit = 0;
  form.GameState = 8;
  form.Options.TacticalInfo = true;
  form.Options.SkillPower = true;
  MouseTile(9, 3);
  form.BattleFrame();
  EXPECT_TRUE(BandShows("威力 100%　射程 2　形 ひし形"));
}

}  // namespace
