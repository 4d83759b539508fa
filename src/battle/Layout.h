// Where the battle screen's pieces sit, in pixels of the 640x480 frame: the
// map's tiles, the status panel, the menus, the skill list, the turn banners,
// the result numbers and the attack scene. The battle's drawing, its hit
// tests and the clicks all read them from here, so a box drawn and the box
// that answers the pointer cannot drift apart.
#pragma once

#include "battle/Data.h"

namespace layout {

// The whole frame.
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// One map tile is a 32-pixel square; the map fills the frame's top from (0, 0).
constexpr int kTile = 32;
constexpr int kMapPixelW = MapW * kTile;  // 640
constexpr int kMapPixelH = MapH * kTile;  // 352

// The status panel: the panel frame picture under the map, across the frame.
constexpr int kPanelX = 0;
constexpr int kPanelY = kMapPixelH;  // 352
constexpr int kPanelW = kScreenW;
constexpr int kPanelH = kScreenH - kMapPixelH;  // 128
// The face drawn at its left, a cell of the 100x100 face sheet.
constexpr int kFaceSize = 100;
constexpr int kPanelFaceX = 10;
constexpr int kPanelFaceY = 366;
// The panel's text: the first line's left end and top, the space between
// lines (under a line's own height) and between entries of one line.
constexpr int kPanelTextX = 145;
constexpr int kPanelTextY = 369;
constexpr int kPanelLineGap = 5;
constexpr int kPanelEntryGap = 20;
// The tactical line: right of the name row, where the status draws nothing.
constexpr int kTacticalLineX = 400;

// Menu entries (action menu, battle menu, title question): boxes of the
// select sheet, one tile row high, whose left and right ends lie on tile
// edges; entry rows are tile rows.
constexpr int kMenuX = 256;
constexpr int kMenuW = 96;
constexpr int kMenuH = kTile;
constexpr int kMenuFirstColumn = kMenuX / kTile;                // 8
constexpr int kMenuLastColumn = (kMenuX + kMenuW) / kTile - 1;  // 10
// The title question's heading above its two answers, and its place on the
// select sheet.
constexpr int kQuestionX = 224;
constexpr int kQuestionY = 128;
constexpr int kQuestionW = 192;
constexpr int kQuestionH = kTile;
constexpr int kQuestionSheetX = 192;
constexpr int kQuestionSheetY = 0;

// The skill list: one row a slot from (kSkillListX, kSkillListY), a tile
// high; a row answers the pointer on tile columns kSkillFirstColumn to
// kSkillLastColumn (one short of the row's right end).
constexpr int kSkillListX = 160;
constexpr int kSkillListY = 96;
constexpr int kSkillRowW = 320;
constexpr int kSkillRowH = kTile;
constexpr int kSkillFirstRow = kSkillListY / kTile;     // tile row of slot 0: 3
constexpr int kSkillFirstColumn = kSkillListX / kTile;  // 5
constexpr int kSkillLastColumn = 13;
// The row picture on the select sheet: plain at x 0, hovered at x 320.
constexpr int kSkillRowSheetY = 96;
constexpr int kSkillRowHotSheetX = 320;
// A row's texts: the skill's name and, right-aligned by eye, its cost.
constexpr int kSkillNameX = 166;
constexpr int kSkillCostX = 454;
constexpr int kSkillTextDy = 6;  // below the row's top

// The turn banners: 150x75, sliding from x = kBannerStartX to the left by
// kBannerStep a frame until past kBannerEndX; the party's banner is the
// sheet's first row, the enemies' the second.
constexpr int kBannerY = 138;
constexpr int kBannerW = 150;
constexpr int kBannerH = 75;
constexpr int kBannerStartX = kScreenW;
constexpr int kBannerStep = 30;
constexpr int kBannerEndX = -150;

// Result numbers: 9x9 digits of the digit sheet, up to three over the hit
// unit's tile, starting kDigitDx (then kDigit apart) from its left and
// kDigitDy from its top, rising kDigitRise pixels a frame.
constexpr int kDigit = 9;
constexpr int kDigitDx = 3;
constexpr int kDigitDy = 15;
constexpr int kDigitRise = 2;

// The attack scene: the party's side top left, the enemy's bottom right,
// each a face and a line of text; the skill's effect in the window between.
constexpr int kSceneTopFaceX = 10, kSceneTopFaceY = 10;
constexpr int kSceneBottomFaceX = 530, kSceneBottomFaceY = 370;
constexpr int kSceneTopTextX = 145, kSceneTopTextY = 13;
constexpr int kSceneBottomTextX = 14, kSceneBottomTextY = 373;
constexpr int kSceneWindowX = 200, kSceneWindowY = 120;
constexpr int kSceneWindowSize = 240;

}  // namespace layout
