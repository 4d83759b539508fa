// The drawing of the battle screen piece by piece, for the turn controller
// (battle/Turn.cpp): the map and its marks, the units, the panel with the
// status, defeat and level-up texts, the menus, the result numbers and the
// banners. Nothing here moves the battle on; the steps of Turn.cpp decide
// what is drawn when, and change the state around the drawing.
#pragma once

#include "app/Unit1.h"
#include "battle/Layout.h"

namespace turn {

// Pieces of the digit sheet (keyed), a tile each.
constexpr int kCursorFrameX = 0, kCursorFrameY = 41;
constexpr int kCursorMoveX = 0, kCursorMoveY = 9;
constexpr int kMoveMarkX = 32, kMoveMarkY = 41;
constexpr int kRangeMarkX = 64, kRangeMarkY = 41;
constexpr int kTargetMarkX = 64, kTargetMarkY = 9;
constexpr int kDoneMarkX = 32, kDoneMarkY = 9;

// Sprite animation: the first picture for frames 0-4, the second for 5-9.
constexpr int kSpriteCycle = 10;
constexpr int kSpriteHalf = 5;

// A menu entry of the select sheet: drawn on tile row `row` of the menu
// column, from (sx, sy) of the sheet, or (hx, hy) while hovered.
struct MenuEntry {
  int item, row, sx, sy, hx, hy;
};

constexpr MenuEntry kActionMenu[] = {
    {0, 4, 0, 32, 96, 32},
    {1, 5, 0, 64, 96, 64},
};
constexpr MenuEntry kBattleMenu[] = {
    {1, 4, 384, 0, 480, 0},
    {2, 5, 384, 32, 480, 32},
    {3, 6, 384, 64, 480, 64},
};
constexpr MenuEntry kTitleQuestion[] = {
    {1, 5, 192, 32, 288, 32},
    {2, 6, 192, 64, 288, 64},
};

inline bool Hot(const MenuEntry& e, int cx, int cy) {
  return cy == e.row && cx >= layout::kMenuFirstColumn && cx <= layout::kMenuLastColumn;
}

// The skill list's rows: slot i on tile row layout::kSkillFirstRow + i.
inline bool SkillRowHot(int slot, int cx, int cy) {
  return cy == slot + layout::kSkillFirstRow && cx >= layout::kSkillFirstColumn && cx <= layout::kSkillLastColumn;
}

inline bool ValidSlot(int i) { return i >= 0 && i < 30; }

// What one battle frame sees of the pointer.
struct View {
  int state;   // the state the frame began in: its steps follow it
  int cx, cy;  // the pointer's tile, clamped into the map
  bool onMap;  // the pointer is over the map (always true outside the picking states)
};

// Result numbers: the digits appear one after another, two frames apart,
// and each rises for a while (kRiseUntil, by digit).
constexpr int kRiseUntil[3] = {7, 9, 10};

// Piece (sx, sy) of the digit sheet on tile (tx, ty).
void DrawPiece(TForm1& f, int tx, int ty, int sx, int sy);
// The panel frame under the map.
void DrawPanel(TForm1& f);
// The stage's map picture, over the whole map.
void DrawMapPicture(TForm1& f);

// The map, tinted where enemies could strike while the party picks its moves.
void DrawMap(TForm1& f, int state);

// A mark on every tile whose reach value is `value`.
void DrawReachMarks(TForm1& f, int value, int sx, int sy);

// The pointer's tile: the reach cursor (sx, sy) where the reach map says 1,
// the plain frame elsewhere.
void DrawTileCursor(TForm1& f, const View& v, int sx, int sy);

// Every unit on the map with its done mark; while a destination is picked,
// the chosen unit stands under the pointer instead, on reachable tiles only.
void DrawUnits(TForm1& f, const View& v);

// What the chosen skill would strike from the pointer's tile. Returns what
// ChoiceFlag becomes: 1 when a line marks a tile, 0 when only the cursor is
// drawn, -1 to leave it as it is.
int DrawTargetPreview(TForm1& f, const View& v);

// The n entries of a menu, the one under the pointer hovered.
void DrawMenu(TForm1& f, const MenuEntry* e, int n, const View& v);
// The current unit's listed skills with their costs, the row under the
// pointer hovered.
void DrawSkillList(TForm1& f, const View& v);
// The digits of the result numbers shown by PhaseTimer, where they stand now.
void DrawResultNumbers(TForm1& f);

// The defeat display: the first defeated unit's hurt face and last words.
void DrawDefeatPanel(TForm1& f);

// The level-up message, with the new skill's name when one came with it.
void DrawLevelUp(TForm1& f);
// Frames of the level-up message, and the frames after them that show the
// level's gains (an option).
constexpr int kLevelUpFrames = 15;
constexpr int kLevelGainFrames = 15;

// A bar of unit u's hit points along the bottom of tile (tx, ty), with a
// mark when they are down to a quarter (an option).
void DrawHitPointBar(TForm1& f, const PDATA& u, int tx, int ty);
// The battle's goal under its first banner and in the battle menu, the
// greyed skill command, the offer to end the turn (each an option).
void DrawGuides(TForm1& f, int state);
// Skill `id`'s power and range on the skill list's row at text top y, left
// of its cost (an option).
void DrawSkillPower(TForm1& f, int id, int y);
constexpr int kSkillPowerGap = 14;  // between the power and the cost
// An outline around the tiles whose reach value is `value` (an option).
void OutlineReach(TForm1& f, int value);
constexpr plat::TColor kOutlineDark = plat::RGB(16, 16, 32);
constexpr plat::TColor kOutlineLight = plat::RGB(255, 255, 255);

// The acting enemy: the cursor on it and its status.
void DrawActingEnemy(TForm1& f);

// The turn banner of `state` at x = PhaseTimer.
void DrawBanner(TForm1& f, int state);

}  // namespace turn
