// The battle turn controller: one call per frame in every battle state.
// BattleFrame redraws the whole battle screen into BackBuffer (map, marks,
// cursor, panel, units, menus, banners, result numbers) and advances the
// timed phases: turn banners, result numbers, defeat display, level-up
// message and the enemy phase, enemy by enemy.
//
// BattleFrame only dispatches: each state, or group of states, has a step of
// its own, and each step keeps what moves the battle on (Advance..., Hover...,
// RemoveDefeated) apart from what draws it (Draw...). Their order within the
// frame is fixed: a state change made before the units are drawn (the enemy
// phase, removing the defeated) shows in this frame; one made after them (the
// result numbers, the banners) shows from the next.
#include <algorithm>

#include "app/Unit1.h"
#include "battle/Layout.h"

using namespace layout;

namespace {

// Pieces of the digit sheet (keyed), a tile each.
constexpr int kCursorFrameX = 0, kCursorFrameY = 41;
constexpr int kCursorMoveX = 0, kCursorMoveY = 9;
constexpr int kMoveMarkX = 32, kMoveMarkY = 41;
constexpr int kRangeMarkX = 64, kRangeMarkY = 41;
constexpr int kTargetMarkX = 64, kTargetMarkY = 9;
constexpr int kDoneMarkX = 32, kDoneMarkY = 9;

// Frames of the timed states.
constexpr int kDefeatFrames = 15;   // the defeat display, then the units leave
constexpr int kLevelUpFrames = 15;  // the level-up message
constexpr int kResultFrames = 10;   // the result numbers
// Sprite animation: the first picture for frames 0-4, the second for 5-9.
constexpr int kSpriteCycle = 10;
constexpr int kSpriteHalf = 5;
// How far a line skill's preview runs from its user.
constexpr int kLinePreviewTiles = 18;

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

bool Hot(const MenuEntry& e, int cx, int cy) { return cy == e.row && cx >= kMenuFirstColumn && cx <= kMenuLastColumn; }

// The skill list's rows: slot i on tile row kSkillFirstRow + i.
bool SkillRowHot(int slot, int cx, int cy) {
  return cy == slot + kSkillFirstRow && cx >= kSkillFirstColumn && cx <= kSkillLastColumn;
}

// The tile a client point counts as for the menus: clamped into the map.
void MenuTile(int px, int py, int& cx, int& cy) {
  cx = std::clamp(px / kTile, 0, MapW - 1);
  cy = std::clamp(py / kTile, 0, MapH - 1);
}

bool ValidSlot(int i) { return i >= 0 && i < 30; }

bool PickingTiles(int state) {
  return state == gs::PickUnit || state == gs::PickDestination || state == gs::PickTarget;
}

// What one battle frame sees of the pointer.
struct View {
  int state;   // the state the frame began in: its steps follow it
  int cx, cy;  // the pointer's tile, clamped into the map
  bool onMap;  // the pointer is over the map (always true outside the picking states)
};

// The pointer now: the tile under it (kept for the clicks) and the view.
View ReadPointer(TForm1& f) {
  int px = 0, py = 0;
  f.GetClientMouse(px, py);
  f.CursorTileX = px / kTile;
  f.CursorTileY = py / kTile;
  View v{f.GameState, 0, 0, true};
  MenuTile(px, py, v.cx, v.cy);
  if (PickingTiles(v.state)) v.onMap = px >= 0 && px < kMapPixelW && py >= 0 && py < kMapPixelH;
  return v;
}

// ---- drawing -------------------------------------------------------------

void DrawPiece(TForm1& f, int tx, int ty, int sx, int sy) {
  TForm1::DrawKeyed(f.BackBuffer, *f.DigitSheet, *f.DigitSheetMask, tx * kTile, ty * kTile, kTile, kTile, sx, sy);
}

void DrawPanel(TForm1& f) { plat::BitBlt(f.BackBuffer, kPanelX, kPanelY, kPanelW, kPanelH, f.PanelFrame, 0, 0); }

void DrawMapPicture(TForm1& f) { plat::BitBlt(f.BackBuffer, 0, 0, kMapPixelW, kMapPixelH, *f.MapPicture, 0, 0); }

void DrawSprite(TForm1& f, const PDATA& u, int tx, int ty, int sx) {
  TForm1::DrawKeyed(f.BackBuffer, *f.UnitSprites, *f.UnitSpritesMask, tx * kTile, ty * kTile, kTile, kTile, sx,
                    u.Kind * kTile);
}

// The map, tinted where enemies could strike while the party picks its moves.
void DrawMap(TForm1& f, int state) {
  DrawMapPicture(f);
  if ((state == gs::PickUnit || state == gs::PickDestination) && (f.DangerKey || f.DangerHeld)) {
    f.ComputeDangerZone();
    f.TintDangerZone();
  }
}

// A mark on every tile whose reach value is `value`.
void DrawReachMarks(TForm1& f, int value, int sx, int sy) {
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y)
      if (f.ReachGrid[Cell(x, y)] == value) DrawPiece(f, x, y, sx, sy);
}

// The pointer's tile: the reach cursor (sx, sy) where the reach map says 1,
// the plain frame elsewhere.
void DrawTileCursor(TForm1& f, const View& v, int sx, int sy) {
  if (!v.onMap) return;
  if (f.ReachGrid[Cell(v.cx, v.cy)] == 1)
    DrawPiece(f, v.cx, v.cy, sx, sy);
  else
    DrawPiece(f, v.cx, v.cy, kCursorFrameX, kCursorFrameY);
}

void DrawUnit(TForm1& f, const PDATA& u) {
  DrawSprite(f, u, u.X, u.Y, f.SpriteFrame < kSpriteHalf ? 0 : kTile);
  if (u.Acted == 1) DrawPiece(f, u.X, u.Y, kDoneMarkX, kDoneMarkY);
}

// Every unit on the map with its done mark; while a destination is picked,
// the chosen unit stands under the pointer instead, on reachable tiles only.
void DrawUnits(TForm1& f, const View& v) {
  if (v.state != gs::PickDestination) {
    const int n = std::clamp(f.UnitCount, 0, 30);
    for (int i = 0; i < n; ++i) {
      const PDATA& u = f.Units[i];
      if (u.Alive != 0 && OnMap(u.X, u.Y)) DrawUnit(f, u);
    }
    return;
  }
  for (int i = 0; i < 30; ++i) {
    const PDATA& u = f.Units[i];
    if (i == f.CurrentUnit) {
      if (u.Alive != 0 && v.onMap && f.ReachGrid[Cell(v.cx, v.cy)] == 1) DrawSprite(f, u, v.cx, v.cy, 0);
      continue;
    }
    if (u.Alive != 0 && OnMap(u.X, u.Y)) DrawUnit(f, u);
  }
}

// The tiles a line skill aimed at (cx, cy) would travel over; true when it
// marked one.
bool DrawLinePreview(TForm1& f, const PDATA& u, int cx, int cy) {
  int dx = 0, dy = 0;
  if (u.X < cx && u.Y == cy)
    dx = 1;
  else if (u.X == cx && u.Y < cy)
    dy = 1;
  else if (u.X > cx && u.Y == cy)
    dx = -1;
  else if (u.X == cx && u.Y > cy)
    dy = -1;
  if (dx == 0 && dy == 0) return false;
  bool marked = false;
  for (int i = 1; i <= kLinePreviewTiles; ++i) {
    const int x = u.X + dx * i, y = u.Y + dy * i;
    if (!OnMap(x, y)) break;
    if (f.ReachGrid[Cell(x, y)] == 1) {
      DrawPiece(f, x, y, kTargetMarkX, kTargetMarkY);
      marked = true;
    }
  }
  return marked;
}

// The tiles around the user that an area skill hits (reach value 2).
void DrawAroundPreview(TForm1& f, const PDATA& u) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const int x = u.X + dx, y = u.Y + dy;
      if (OnMap(x, y) && f.ReachGrid[Cell(x, y)] == 2) DrawPiece(f, x, y, kTargetMarkX, kTargetMarkY);
    }
  DrawPiece(f, u.X, u.Y, kTargetMarkX, kTargetMarkY);
}

// The reach shape of the chosen skill, -1 when there is none.
int ChosenShape(const TForm1& f) {
  if (!ValidSlot(f.CurrentUnit) || f.ChosenSlot < 0 || f.ChosenSlot >= 4) return -1;
  const int id = f.Units[f.CurrentUnit].Skill[f.ChosenSlot];
  return id >= 0 && id < 50 ? f.Skills[id].Reach : -1;
}

// What the chosen skill would strike from the pointer's tile. Returns what
// ChoiceFlag becomes: 1 when a line marks a tile, 0 when only the cursor is
// drawn, -1 to leave it as it is.
int DrawTargetPreview(TForm1& f, const View& v) {
  const PDATA* u = ValidSlot(f.CurrentUnit) ? &f.Units[f.CurrentUnit] : nullptr;
  const int shape = ChosenShape(f);
  const bool aimed = v.onMap && f.ReachGrid[Cell(v.cx, v.cy)] == 1 && u != nullptr && OnMap(u->X, u->Y);
  if (aimed && shape == 1) return DrawLinePreview(f, *u, v.cx, v.cy) ? 1 : -1;
  if (aimed && shape == 6) {
    DrawReachMarks(f, 2, kTargetMarkX, kTargetMarkY);
    DrawPiece(f, u->X, u->Y, kTargetMarkX, kTargetMarkY);
    return -1;
  }
  if (aimed && shape == 4) {
    DrawAroundPreview(f, *u);
    return -1;
  }
  DrawTileCursor(f, v, kTargetMarkX, kTargetMarkY);
  return 0;
}

void DrawMenu(TForm1& f, const MenuEntry* e, int n, const View& v) {
  for (int i = 0; i < n; ++i) {
    const bool hot = Hot(e[i], v.cx, v.cy);
    plat::BitBlt(f.BackBuffer, kMenuX, e[i].row * kTile, kMenuW, kMenuH, *f.SelectSheet, hot ? e[i].hx : e[i].sx,
                 hot ? e[i].hy : e[i].sy);
  }
}

void DrawSkillList(TForm1& f, const View& v) {
  if (!ValidSlot(f.CurrentUnit)) return;
  const PDATA& u = f.Units[f.CurrentUnit];
  for (int i = 0; i < 4; ++i) {
    if (!f.SkillListed(f.CurrentUnit, i)) continue;  // an empty slot leaves its row blank
    const bool hot = SkillRowHot(i, v.cx, v.cy);
    const int y = kSkillListY + kSkillRowH * i;
    plat::BitBlt(f.BackBuffer, kSkillListX, y, kSkillRowW, kSkillRowH, *f.SelectSheet, hot ? kSkillRowHotSheetX : 0,
                 kSkillRowSheetY);
    const ADATA& s = f.Skills[u.Skill[i]];
    f.BackBuffer.TextOut(kSkillNameX, y + kSkillTextDy, s.Name);
    f.BackBuffer.TextOut(kSkillCostX, y + kSkillTextDy, std::to_string(s.Cost));
  }
}

// Result numbers: the digits appear one after another, two frames apart,
// and each rises for a while (kRiseUntil, by digit).
constexpr int kRiseUntil[3] = {7, 9, 10};

void DrawResultNumbers(TForm1& f) {
  const int t = f.PhaseTimer;
  const int hits = std::clamp(f.HitCount, 0, 16);
  for (int i = 0; i < hits; ++i) {
    const std::string& text = f.HitText[i];
    const int n = std::min<int>(int(text.size()), 3);
    for (int j = 0; j < n && t >= 2 * j; ++j) {
      const int k = 3 - n + j;
      const int d = text[size_t(j)] - '0';
      if (d >= 0 && d <= 9)
        TForm1::DrawKeyed(f.BackBuffer, *f.DigitSheet, *f.DigitSheetMask, f.HitDigitX[k][i], f.HitDigitY[k][i], kDigit,
                          kDigit, d * kDigit, 0);
    }
  }
}

// The defeat display: the first defeated unit's hurt face and last words.
void DrawDefeatPanel(TForm1& f) {
  static const std::string openBracket = TForm1::SJ("【"), closeBracket = TForm1::SJ("】");
  if (f.DefeatedCount <= 0 || !ValidSlot(f.DefeatedUnit[0])) return;
  const PDATA& d = f.Units[f.DefeatedUnit[0]];
  Bitmap& bb = f.BackBuffer;
  DrawPanel(f);
  plat::BitBlt(bb, kPanelFaceX, kPanelFaceY, kFaceSize, kFaceSize, f.FaceSheet, kFaceSize, d.Kind * kFaceSize);
  bb.TextOut(kPanelTextX, kPanelTextY, openBracket + d.Name + closeBracket);
  bb.TextOut(kPanelTextX, kPanelTextY + bb.TextHeight(d.Name) + kPanelLineGap, d.Line[4]);
}

// The level-up message, with the new skill's name when one came with it.
void DrawLevelUp(TForm1& f) {
  static const std::string levelUpText = TForm1::SJ("のLEVELがあがったッス！");
  static const std::string newSkillText = TForm1::SJ("が使用可能ッス");
  if (!ValidSlot(f.CurrentUnit)) return;
  const PDATA& u = f.Units[f.CurrentUnit];
  Bitmap& bb = f.BackBuffer;
  DrawPanel(f);
  plat::BitBlt(bb, kPanelFaceX, kPanelFaceY, kFaceSize, kFaceSize, f.FaceSheet, 0, u.Kind * kFaceSize);
  bb.TextOut(kPanelTextX, kPanelTextY, u.Name + levelUpText);
  if (f.NewSkillFlag == 1 && u.SkillCount >= 1 && u.SkillCount <= 4) {
    const int id = u.Skill[u.SkillCount - 1];
    if (id >= 0 && id < 50)
      bb.TextOut(kPanelTextX, kPanelTextY + bb.TextHeight(u.Name) + kPanelLineGap, f.Skills[id].Name + newSkillText);
  }
}

// The acting enemy: the cursor on it and its status.
void DrawActingEnemy(TForm1& f) {
  const PDATA& e = f.Units[f.ActingEnemy];
  if (OnMap(e.X, e.Y)) DrawPiece(f, e.X, e.Y, kCursorFrameX, kCursorFrameY);
  DrawPanel(f);
  f.ShowUnitStatus(f.ActingEnemy);
}

void DrawBanner(TForm1& f, int state) {
  TForm1::DrawKeyed(f.BackBuffer, *f.TurnBanner, *f.TurnBannerMask, f.PhaseTimer, kBannerY, kBannerW, kBannerH, 0,
                    state == gs::PartyBanner ? 0 : kBannerH);
}

// ---- state changes -------------------------------------------------------

// The menu entry under the pointer becomes HoverItem, and ChoiceFlag says
// whether there is one; Nothing when the pointer is on none.
void HoverMenu(TForm1& f, const MenuEntry* e, int n, const View& v) {
  f.ChoiceFlag = 0;
  for (int i = 0; i < n; ++i)
    if (Hot(e[i], v.cx, v.cy)) {
      f.HoverItem = e[i].item;
      f.ChoiceFlag = 1;
    }
  if (f.ChoiceFlag == 0) f.HoverItem = Nothing;
}

// As HoverMenu, over the listed rows of the skill list.
void HoverSkill(TForm1& f, const View& v) {
  f.ChoiceFlag = 0;
  for (int i = 0; i < 4; ++i)
    if (f.SkillListed(f.CurrentUnit, i) && SkillRowHot(i, v.cx, v.cy)) {
      f.HoverItem = i;
      f.ChoiceFlag = 1;
    }
  if (f.ChoiceFlag == 0) f.HoverItem = Nothing;
}

// The result numbers drawn this frame rise, as long as their digit does.
void RiseResultNumbers(TForm1& f) {
  const int t = f.PhaseTimer;
  const int hits = std::clamp(f.HitCount, 0, 16);
  for (int i = 0; i < hits; ++i) {
    const int n = std::min<int>(int(f.HitText[i].size()), 3);
    for (int j = 0; j < n && t >= 2 * j; ++j)
      if (t <= kRiseUntil[j]) f.HitDigitY[3 - n + j][i] -= kDigitRise;
  }
}

// The party unit's action is over: it is marked done and the party picks again.
void EndPartyAction(TForm1& f) {
  if (ValidSlot(f.CurrentUnit)) f.Units[f.CurrentUnit].Acted = 1;
  f.GameState = gs::PickUnit;
}

// The acting enemy is done: the enemy phase goes on with the next one.
void EndEnemyAction(TForm1& f) {
  if (ValidSlot(f.ActingEnemy)) f.Units[f.ActingEnemy].Acted = 1;
  ++f.ActingEnemy;
  f.PhaseTimer = -1;
  f.GameState = gs::EnemyPhase;
}

// After the result numbers: the defeats, the level-up message, or the next
// unit's turn.
void AdvanceResults(TForm1& f, int state) {
  f.PhaseTimer += 1;
  if (f.PhaseTimer <= kResultFrames) return;
  if (f.DefeatedCount > 0) {
    f.PhaseTimer = 0;
    f.GameState = state == gs::PartyResults ? gs::PartyDefeats : gs::EnemyDefeats;
  } else if (state == gs::EnemyResults) {
    EndEnemyAction(f);
  } else if (f.LevelUpFlag == 1) {
    f.PhaseTimer = 0;
    f.GameState = gs::LevelUpMessage;
  } else {
    EndPartyAction(f);
  }
}

// Takes every defeated unit off the map, all of them first so the map is
// consistent whatever follows. Returns which side ran out first: 1 the
// party, 2 the enemies, 0 neither.
int RemoveDefeated(TForm1& f) {
  int ended = 0;
  const int n = std::clamp(f.DefeatedCount, 0, 16);
  for (int k = 0; k < n; ++k) {
    const int i = f.DefeatedUnit[k];
    if (!ValidSlot(i) || f.Units[i].Alive == 0) continue;
    PDATA& d = f.Units[i];
    int& alive = d.Kind < 8 ? f.PlayerAlive : f.EnemyAlive;
    if (--alive == 0 && ended == 0) ended = d.Kind < 8 ? 1 : 2;
    d.Alive = 0;
    if (OnMap(d.X, d.Y)) {
      f.KindGrid[Cell(d.X, d.Y)] = Nothing;
      f.UnitGrid[Cell(d.X, d.Y)] = Nothing;
    }
    d.X = Nothing;
    d.Y = Nothing;
  }
  return ended;
}

// Once the defeat display has been shown: the defeated leave and the battle
// ends, or goes on with the level-up message or the next unit. False when
// the battle is over.
bool AdvanceDefeats(TForm1& f, int state) {
  if (f.PhaseTimer >= kDefeatFrames) {
    const int ended = RemoveDefeated(f);
    if (ended != 0) {
      f.GameState = gs::Busy;
      if (ended == 1)
        f.Defeat();
      else
        f.Victory();
      return false;
    }
    if (state == gs::EnemyDefeats) {
      EndEnemyAction(f);
    } else if (f.LevelUpFlag == 1) {
      f.PhaseTimer = -1;
      f.GameState = gs::LevelUpMessage;
    } else {
      EndPartyAction(f);
    }
  }
  ++f.PhaseTimer;
  return true;
}

void AdvanceLevelUp(TForm1& f) {
  if (f.PhaseTimer >= kLevelUpFrames) EndPartyAction(f);
  ++f.PhaseTimer;
}

// What an enemy-phase frame shows of the acting enemy.
enum class EnemyShow { Nothing, Acting, ActingAfterScene };

// The next living enemy from ActingEnemy on starts its action; when none is
// left the enemy phase is over and the party's banner follows.
EnemyShow StartNextEnemy(TForm1& f) {
  int e = std::max(f.ActingEnemy, 0);
  while (e < 30 && !(f.Units[e].Alive != 0 && f.Units[e].Kind >= 8)) ++e;
  f.ActingEnemy = e;
  if (e >= 30) {
    f.ResetActed();
    f.Host.SetCursor(plat::crArrow);
    f.PhaseTimer = kBannerStartX;
    f.GameState = gs::PartyBanner;
    return EnemyShow::Nothing;
  }
  f.MoveReach(e);
  f.PhaseTimer = 1;
  return EnemyShow::Acting;
}

// The enemy phase, enemy by enemy: frame 0 finds the next enemy and its move
// reach, frames 1-6 show it, frame 7 decides and moves it, frame 8 attacks
// (the scene and the result numbers follow) or ends its action.
EnemyShow AdvanceEnemyPhase(TForm1& f) {
  const int t = f.PhaseTimer;
  const bool acting = ValidSlot(f.ActingEnemy);
  if (t == 0) return StartNextEnemy(f);
  if (t >= 1 && t <= 6 && acting) {
    ++f.PhaseTimer;
    return EnemyShow::Acting;
  }
  if (t == 7 && acting) {
    f.EnemyDecision();
    ++f.PhaseTimer;
    return EnemyShow::Acting;
  }
  if (t == 8 && acting) {
    if (f.ChoiceFlag == 1) {
      f.ResolveEnemyAction(f.ActingEnemy, f.MoveFromX, f.MoveFromY);
      f.PhaseTimer = 0;
      f.GameState = gs::EnemyResults;
      return EnemyShow::ActingAfterScene;
    }
    f.Units[f.ActingEnemy].Acted = 1;
    ++f.ActingEnemy;
    f.PhaseTimer = 0;
    return EnemyShow::Nothing;
  }
  ++f.PhaseTimer;
  return EnemyShow::Nothing;
}

// The banner slides left; once past its end the phase it announces begins.
void AdvanceBanner(TForm1& f, int state) {
  f.PhaseTimer -= kBannerStep;
  if (f.PhaseTimer >= kBannerEndX) return;
  if (state == gs::PartyBanner) {
    f.GameState = gs::PickUnit;
  } else {
    f.PhaseTimer = 0;
    f.GameState = gs::EnemyPhase;
  }
}

// ---- one step per state --------------------------------------------------

// Choosing a unit: the unit under the pointer becomes the current one (the
// click picks it) and shows its status.
void PickUnitStep(TForm1& f, const View& v) {
  const int hovered = v.onMap ? f.UnitGrid[Cell(v.cx, v.cy)] : Nothing;
  if (hovered != Nothing) f.CurrentUnit = hovered;
  if (v.onMap) DrawPiece(f, v.cx, v.cy, kCursorFrameX, kCursorFrameY);
  DrawPanel(f);
  if (hovered != Nothing) f.ShowUnitStatus(f.CurrentUnit);
  DrawUnits(f, v);
}

// Choosing the destination: the move marks and the unit under the pointer.
// The panel keeps the unit's status from the last gs::PickUnit frame.
void PickDestinationStep(TForm1& f, const View& v) {
  f.ChoiceFlag = 0;
  DrawReachMarks(f, 1, kMoveMarkX, kMoveMarkY);
  DrawTileCursor(f, v, kCursorMoveX, kCursorMoveY);
  DrawUnits(f, v);
}

// Choosing the target: the skill's reach, what it would strike from the
// pointer's tile, and the status of the unit under the pointer.
void PickTargetStep(TForm1& f, const View& v) {
  DrawReachMarks(f, 1, kRangeMarkX, kRangeMarkY);
  const int flag = DrawTargetPreview(f, v);
  if (flag >= 0) f.ChoiceFlag = uint8_t(flag);
  DrawPanel(f);
  if (v.onMap && f.UnitGrid[Cell(v.cx, v.cy)] != Nothing) f.ShowUnitStatus(f.UnitGrid[Cell(v.cx, v.cy)]);
  DrawUnits(f, v);
}

// The action menu, the skill list, the battle menu and the title question:
// the entry under the pointer is hovered, then the menu is drawn over the map.
void MenuStep(TForm1& f, const View& v) {
  switch (v.state) {
    case gs::ActionMenu: HoverMenu(f, kActionMenu, 2, v); break;
    case gs::SkillList: HoverSkill(f, v); break;
    case gs::BattleMenu: HoverMenu(f, kBattleMenu, 3, v); break;
    default: HoverMenu(f, kTitleQuestion, 2, v); break;
  }
  DrawPanel(f);
  if (v.state == gs::ActionMenu || v.state == gs::SkillList) f.ShowUnitStatus(f.CurrentUnit);
  DrawUnits(f, v);
  switch (v.state) {
    case gs::ActionMenu: DrawMenu(f, kActionMenu, 2, v); break;
    case gs::SkillList: DrawSkillList(f, v); break;
    case gs::BattleMenu: DrawMenu(f, kBattleMenu, 3, v); break;
    default:
      plat::BitBlt(f.BackBuffer, kQuestionX, kQuestionY, kQuestionW, kQuestionH, *f.SelectSheet, kQuestionSheetX,
                   kQuestionSheetY);
      DrawMenu(f, kTitleQuestion, 2, v);
      break;
  }
}

// The result numbers of the last action, over the units.
void ResultsStep(TForm1& f, const View& v) {
  DrawPanel(f);
  DrawUnits(f, v);
  DrawResultNumbers(f);
  RiseResultNumbers(f);
  AdvanceResults(f, v.state);
}

// The defeat display; the defeated are gone from the units drawn in the
// frame they leave. False when the battle ended in this frame.
bool DefeatsStep(TForm1& f, const View& v) {
  DrawDefeatPanel(f);
  if (!AdvanceDefeats(f, v.state)) return false;  // nothing more of the battle is drawn
  DrawUnits(f, v);
  return true;
}

void LevelUpStep(TForm1& f, const View& v) {
  DrawLevelUp(f);
  AdvanceLevelUp(f);
  DrawUnits(f, v);
}

// The enemy phase: it advances first, so the units drawn stand where this
// frame's decision moved them.
void EnemyPhaseStep(TForm1& f, const View& v) {
  const EnemyShow show = AdvanceEnemyPhase(f);
  if (show == EnemyShow::ActingAfterScene) DrawMapPicture(f);  // the scene drew over it
  if (show != EnemyShow::Nothing) DrawActingEnemy(f);
  DrawUnits(f, v);
}

void BannerStep(TForm1& f, const View& v) {
  DrawMapPicture(f);
  DrawPanel(f);
  DrawUnits(f, v);
  DrawBanner(f, v.state);
  AdvanceBanner(f, v.state);
}

bool BattlePicturesLoaded(const TForm1& f) {
  return f.MapPicture && f.UnitSprites && f.UnitSpritesMask && f.SelectSheet && f.DigitSheet && f.DigitSheetMask &&
         f.TurnBanner && f.TurnBannerMask;
}

bool ShowsTacticalLine(int state) {
  return state == gs::PickUnit || state == gs::PickDestination || state == gs::SkillList || state == gs::PickTarget;
}

}  // namespace

bool TForm1::SkillListed(int unit, int slot) const {
  if (unit < 0 || unit >= 30 || slot < 0 || slot >= 4 || slot >= Units[unit].SkillCount) return false;
  // A slot whose skill has no name (a unit that does not fight) is an empty
  // row: neither drawn nor chosen.
  const int id = Units[unit].Skill[slot];
  return id >= 0 && id < 50 && !Skills[id].Name.empty();
}

int TForm1::BattleMenuItemAt(int x, int y) {
  int cx = 0, cy = 0;
  MenuTile(x, y, cx, cy);
  auto entryAt = [&](const MenuEntry* e, int n) {
    for (int i = 0; i < n; ++i)
      if (Hot(e[i], cx, cy)) return e[i].item;
    return Nothing;
  };
  switch (GameState) {
    case gs::ActionMenu: return entryAt(kActionMenu, 2);
    case gs::BattleMenu: return entryAt(kBattleMenu, 3);
    case gs::TitleQuestion: return entryAt(kTitleQuestion, 2);
    case gs::SkillList:
      for (int i = 0; i < 4; ++i)
        if (SkillListed(CurrentUnit, i) && SkillRowHot(i, cx, cy)) return i;
      return Nothing;
    default: return Nothing;
  }
}

void TForm1::ResetActed() {
  for (PDATA& u : Units)
    if (u.Kind >= 8 || GameState == gs::BattleMenu) u.Acted = 0;
}

void TForm1::BattleFrame() {
  if (!BattlePicturesLoaded(*this)) return;  // nothing to draw before a battle has been set up
  const View v = ReadPointer(*this);
  DrawMap(*this, v.state);
  switch (v.state) {
    case gs::PickUnit: PickUnitStep(*this, v); break;
    case gs::PickDestination: PickDestinationStep(*this, v); break;
    case gs::PickTarget: PickTargetStep(*this, v); break;
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::BattleMenu:
    case gs::TitleQuestion: MenuStep(*this, v); break;
    case gs::PartyResults:
    case gs::EnemyResults: ResultsStep(*this, v); break;
    case gs::PartyDefeats:
    case gs::EnemyDefeats:
      if (!DefeatsStep(*this, v)) return;  // the battle is over
      break;
    case gs::LevelUpMessage: LevelUpStep(*this, v); break;
    case gs::EnemyPhase: EnemyPhaseStep(*this, v); break;
    case gs::PartyBanner:
    case gs::EnemyBanner: BannerStep(*this, v); break;
    default: DrawUnits(*this, v); break;
  }
  if (ShowsTacticalLine(v.state)) DrawTacticalLine(v.state, v.cx, v.cy, v.onMap);
  if (++SpriteFrame >= kSpriteCycle) SpriteFrame = 0;
}
