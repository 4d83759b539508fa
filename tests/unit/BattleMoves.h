// Moves of a battle played with the scripted mouse and keys, and the
// battle as a test copies it from the game, for the tests that take a
// battle back (a turn, a retry, a suspend) and compare what comes back.
#pragma once

#include <algorithm>
#include <string>

#include "BattleStage.h"

// The battle as the test copies it from the game, with the fields every
// frame rewrites from the pointer and the clock set aside.
struct SeenBattle {
  BattleState state;
  uint32_t random = 0;
  bool operator==(const SeenBattle&) const = default;
};

inline SeenBattle LookAt(const TForm1& f) {
  SeenBattle s{f, f.Random.State};
  s.state.CursorTileX = s.state.CursorTileY = 0;
  s.state.SpriteFrame = 0;
  s.state.PhaseTimer = 0;
  s.state.ChoiceFlag = 0;
  s.state.CurrentUnit = 0;  // in the unit choice, the unit under the pointer
  s.state.DangerHeld = false;
  return s;
}

// Which part differs, for the failure message; empty when none.
inline std::string Difference(const SeenBattle& a, const SeenBattle& b) {
  if (a.random != b.random) return "the random generator";
  for (int i = 0; i < 30; ++i)
    if (!(a.state.Units[i] == b.state.Units[i])) return "unit slot " + std::to_string(i);
  for (int i = 0; i < 8; ++i)
    if (!(a.state.Roster[i] == b.state.Roster[i])) return "roster row " + std::to_string(i);
  if (!std::equal(a.state.KindGrid, a.state.KindGrid + GridCells, b.state.KindGrid) ||
      !std::equal(a.state.UnitGrid, a.state.UnitGrid + GridCells, b.state.UnitGrid))
    return "the unit grids";
  if (a.state.PlayerAlive != b.state.PlayerAlive || a.state.EnemyAlive != b.state.EnemyAlive) return "the counts";
  return a.state == b.state ? "" : "another battle field";
}

class BattleMovesFixture : public BattleFixture {
 protected:
  // A left click on tile (x, y); true once GameState is `next`.
  bool ClickTile(int x, int y, int next, int maxFrames = 60) {
    host.Click(TileX(x), TileY(y));
    return FramesUntil([&] { return form->GameState == next; }, maxFrames);
  }
  bool WaitState(int state, int maxFrames = 400) {
    return FramesUntil([&] { return form->GameState == state; }, maxFrames);
  }
  int Slot(int x, int y) const { return form->UnitGrid[Cell(x, y)]; }

  // The unit on (x, y) strikes (ax, ay) with its first skill from where it
  // stands; back once the party picks again or the battle is lost.
  void Strike(int x, int y, int ax, int ay) {
    ASSERT_TRUE(ClickTile(x, y, 6));
    ASSERT_TRUE(ClickTile(x, y, 7));
    ASSERT_TRUE(ClickTile(9, 4, 8));
    ASSERT_TRUE(ClickTile(9, 3, 9));
    ASSERT_TRUE(ClickTile(ax, ay, 10));
    ASSERT_TRUE(FramesUntil([&] { return form->GameState == 5 || form->GameState == 2; }, 200));
  }
  void OpenBattleMenu() {
    host.RightDown();
    host.RightUp();
    ASSERT_TRUE(WaitState(40, 30));
  }
  void EndTurn() {
    OpenBattleMenu();
    ASSERT_TRUE(ClickTile(9, 4, 31));
  }
};
