// The drawing of the battle screen, piece by piece (battle/Draw.h).
#include <algorithm>

#include "battle/Draw.h"

using namespace layout;

namespace turn {

namespace {

// How far a line skill's preview runs from its user.
constexpr int kLinePreviewTiles = 18;

void DrawSprite(TForm1& f, const PDATA& u, int tx, int ty, int sx) {
  TForm1::DrawKeyed(f.BackBuffer, *f.UnitSprites, *f.UnitSpritesMask, tx * kTile, ty * kTile, kTile, kTile, sx,
                    u.Kind * kTile);
  DrawHitPointBar(f, u, tx, ty);
}

void DrawUnit(TForm1& f, const PDATA& u) {
  DrawSprite(f, u, u.X, u.Y, f.SpriteFrame < kSpriteHalf ? 0 : kTile);
  if (u.Acted == 1) DrawPiece(f, u.X, u.Y, kDoneMarkX, kDoneMarkY);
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

}  // namespace

void DrawPiece(TForm1& f, int tx, int ty, int sx, int sy) {
  TForm1::DrawKeyed(f.BackBuffer, *f.DigitSheet, *f.DigitSheetMask, tx * kTile, ty * kTile, kTile, kTile, sx, sy);
}

void DrawPanel(TForm1& f) { plat::BitBlt(f.BackBuffer, kPanelX, kPanelY, kPanelW, kPanelH, f.PanelFrame, 0, 0); }

void DrawMapPicture(TForm1& f) { plat::BitBlt(f.BackBuffer, 0, 0, kMapPixelW, kMapPixelH, *f.MapPicture, 0, 0); }

// The map, tinted where enemies could strike while the party picks its moves.
void DrawMap(TForm1& f, int state) {
  DrawMapPicture(f);
  if ((state == gs::PickUnit || state == gs::PickDestination) && (f.DangerKey || f.DangerHeld)) {
    f.UpdateDangerZone();
    f.TintDangerZone();
  }
}

// A mark on every tile whose reach value is `value`.
void DrawReachMarks(TForm1& f, int value, int sx, int sy) {
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y)
      if (f.ReachGrid[Cell(x, y)] == value) DrawPiece(f, x, y, sx, sy);
  if (value == 1) OutlineReach(f, value);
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
    DrawSkillPower(f, u.Skill[i], y + kSkillTextDy);
  }
}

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
  const std::string openBracket = f.Text("【"), closeBracket = f.Text("】");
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
  const std::string levelUpText = f.Text("のLEVELがあがったッス！");
  const std::string newSkillText = f.Text("が使用可能ッス");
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
  if (f.Options.LevelUpGains && f.PhaseTimer >= kLevelUpFrames) f.DrawLevelGains();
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

}  // namespace turn
