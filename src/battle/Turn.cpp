// The battle turn controller: one call per frame in every battle state.
// It redraws the whole battle screen into BackBuffer (map, marks, cursor,
// panel, units, menus, banners, result numbers) and advances the timed
// phases: turn banners, result numbers, defeat display, level-up message and
// the enemy phase, enemy by enemy.
#include <algorithm>

#include "app/Unit1.h"

namespace {

// Pieces of the digit sheet (keyed), 32 x 32 unless said otherwise.
constexpr int kCursorFrameX = 0, kCursorFrameY = 41;
constexpr int kCursorMoveX = 0, kCursorMoveY = 9;
constexpr int kMoveMarkX = 32, kMoveMarkY = 41;
constexpr int kRangeMarkX = 64, kRangeMarkY = 41;
constexpr int kTargetMarkX = 64, kTargetMarkY = 9;
constexpr int kDoneMarkX = 32, kDoneMarkY = 9;

// A menu entry of the select sheet: drawn at (x, y), w x h, hovered while the
// tile is on row `row` and columns c0..c1.
struct MenuEntry {
  int item, x, y, w, h, sx, sy, hx, hy, c0, c1, row;
};

constexpr MenuEntry kActionMenu[] = {
    {0, 256, 128, 96, 32, 0, 32, 96, 32, 8, 10, 4},
    {1, 256, 160, 96, 32, 0, 64, 96, 64, 8, 10, 5},
};
constexpr MenuEntry kBattleMenu[] = {
    {1, 256, 128, 96, 32, 384, 0, 480, 0, 8, 10, 4},
    {2, 256, 160, 96, 32, 384, 32, 480, 32, 8, 10, 5},
    {3, 256, 192, 96, 32, 384, 64, 480, 64, 8, 10, 6},
};
constexpr MenuEntry kTitleQuestion[] = {
    {1, 256, 160, 96, 32, 192, 32, 288, 32, 8, 10, 5},
    {2, 256, 192, 96, 32, 192, 64, 288, 64, 8, 10, 6},
};

bool Hot(const MenuEntry& e, int cx, int cy) { return cy == e.row && cx >= e.c0 && cx <= e.c1; }

// The skill list's rows: slot i on tile row i + 3, columns 5..13.
bool SkillRowHot(int slot, int cx, int cy) { return cy == slot + 3 && cx >= 5 && cx <= 13; }

// The tile a client point counts as for the menus: clamped into the map.
void MenuTile(int px, int py, int& cx, int& cy) {
  cx = std::clamp(px / 32, 0, MapW - 1);
  cy = std::clamp(py / 32, 0, MapH - 1);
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
  static const std::string levelUpText = SJ("のLEVELがあがったッス！");
  static const std::string newSkillText = SJ("が使用可能ッス");
  static const std::string openBracket = SJ("【"), closeBracket = SJ("】");

  // Nothing to draw before a battle has been set up.
  if (!MapPicture || !UnitSprites || !UnitSpritesMask || !SelectSheet || !DigitSheet || !DigitSheetMask ||
      !TurnBanner || !TurnBannerMask)
    return;

  Bitmap& bb = BackBuffer;
  const Bitmap& digits = *DigitSheet;
  const Bitmap& digitsMask = *DigitSheetMask;

  auto piece = [&](int tx, int ty, int sx, int sy) {
    DrawKeyed(bb, digits, digitsMask, tx * 32, ty * 32, 32, 32, sx, sy);
  };
  auto panel = [&] { plat::BitBlt(bb, 0, 352, 640, 128, PanelFrame, 0, 0); };
  auto sprite = [&](const PDATA& u, int tx, int ty, int sx) {
    DrawKeyed(bb, *UnitSprites, *UnitSpritesMask, tx * 32, ty * 32, 32, 32, sx, u.Kind * 32);
  };
  auto menu = [&](const MenuEntry* e, int n, int cx, int cy) {
    ChoiceFlag = 0;
    for (int i = 0; i < n; ++i) {
      const bool hot = Hot(e[i], cx, cy);
      plat::BitBlt(bb, e[i].x, e[i].y, e[i].w, e[i].h, *SelectSheet, hot ? e[i].hx : e[i].sx, hot ? e[i].hy : e[i].sy);
      if (hot) {
        HoverItem = e[i].item;
        ChoiceFlag = 1;
      }
    }
    if (ChoiceFlag == 0) HoverItem = Nothing;
  };
  auto validSlot = [&](int i) { return i >= 0 && i < 30; };

  // 1. Mouse: the tile under it, and clamped copies for drawing and hover.
  int px = 0, py = 0;
  GetClientMouse(px, py);
  CursorTileX = px / 32;
  CursorTileY = py / 32;
  int cx = 0, cy = 0;
  MenuTile(px, py, cx, cy);

  // Layers follow the state the frame began in; a change made by the first
  // layer (the enemy step, the defeat display) shows from the next frame on.
  const int state = GameState;
  const bool onMap = (state == gs::PickUnit || state == gs::PickDestination || state == gs::PickTarget)
                         ? (px >= 0 && px < 640 && py >= 0 && py < 352)
                         : true;

  // 2. The map.
  plat::BitBlt(bb, 0, 0, 640, 352, *MapPicture, 0, 0);
  if ((state == gs::PickUnit || state == gs::PickDestination) && (DangerKey || DangerHeld)) {
    ComputeDangerZone();
    TintDangerZone();
  }

  // 3. First layer.
  switch (state) {
    case gs::PickUnit:
      if (onMap) piece(cx, cy, kCursorFrameX, kCursorFrameY);
      panel();
      if (onMap && UnitGrid[Cell(cx, cy)] != Nothing) {
        CurrentUnit = UnitGrid[Cell(cx, cy)];
        ShowUnitStatus(CurrentUnit);
      }
      break;

    case gs::PickDestination:
      for (int x = 0; x < MapW; ++x)
        for (int y = 0; y < MapH; ++y)
          if (ReachGrid[Cell(x, y)] == 1) piece(x, y, kMoveMarkX, kMoveMarkY);
      if (onMap) {
        if (ReachGrid[Cell(cx, cy)] == 1)
          piece(cx, cy, kCursorMoveX, kCursorMoveY);
        else
          piece(cx, cy, kCursorFrameX, kCursorFrameY);
      }
      ChoiceFlag = 0;
      break;  // the panel keeps the selected unit's status from gs::PickUnit

    case gs::PickTarget: {
      for (int x = 0; x < MapW; ++x)
        for (int y = 0; y < MapH; ++y)
          if (ReachGrid[Cell(x, y)] == 1) piece(x, y, kRangeMarkX, kRangeMarkY);
      int shape = -1;
      const bool haveUser = validSlot(CurrentUnit);
      const PDATA* u = haveUser ? &Units[CurrentUnit] : nullptr;
      if (haveUser && ChosenSlot >= 0 && ChosenSlot < 4) {
        const int id = u->Skill[ChosenSlot];
        if (id >= 0 && id < 50) shape = Skills[id].Reach;
      }
      const bool aimed = onMap && ReachGrid[Cell(cx, cy)] == 1 && haveUser && OnMap(u->X, u->Y);
      if (aimed && shape == 1) {
        // Preview the line the skill would travel.
        int dx = 0, dy = 0;
        if (u->X < cx && u->Y == cy)
          dx = 1;
        else if (u->X == cx && u->Y < cy)
          dy = 1;
        else if (u->X > cx && u->Y == cy)
          dx = -1;
        else if (u->X == cx && u->Y > cy)
          dy = -1;
        if (dx != 0 || dy != 0)
          for (int i = 1; i <= 18; ++i) {
            const int x = u->X + dx * i, y = u->Y + dy * i;
            if (!OnMap(x, y)) break;
            if (ReachGrid[Cell(x, y)] == 1) {
              piece(x, y, kTargetMarkX, kTargetMarkY);
              ChoiceFlag = 1;
            }
          }
      } else if (aimed && shape == 6) {
        for (int x = 0; x < MapW; ++x)
          for (int y = 0; y < MapH; ++y)
            if (ReachGrid[Cell(x, y)] == 2) piece(x, y, kTargetMarkX, kTargetMarkY);
        piece(u->X, u->Y, kTargetMarkX, kTargetMarkY);
      } else if (aimed && shape == 4) {
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            const int x = u->X + dx, y = u->Y + dy;
            if (OnMap(x, y) && ReachGrid[Cell(x, y)] == 2) piece(x, y, kTargetMarkX, kTargetMarkY);
          }
        piece(u->X, u->Y, kTargetMarkX, kTargetMarkY);
      } else {
        if (onMap) {
          if (ReachGrid[Cell(cx, cy)] == 1)
            piece(cx, cy, kTargetMarkX, kTargetMarkY);
          else
            piece(cx, cy, kCursorFrameX, kCursorFrameY);
        }
        ChoiceFlag = 0;
      }
      panel();
      if (onMap && UnitGrid[Cell(cx, cy)] != Nothing) ShowUnitStatus(UnitGrid[Cell(cx, cy)]);
      break;
    }

    case gs::ActionMenu:
    case gs::SkillList:
      panel();
      ShowUnitStatus(CurrentUnit);
      break;

    case gs::PartyResults:
    case gs::EnemyResults:
    case gs::BattleMenu:
    case gs::TitleQuestion: panel(); break;

    case gs::PartyDefeats:
    case gs::EnemyDefeats: {
      // Only the first defeated unit is shown; all of them leave together.
      if (DefeatedCount > 0 && validSlot(DefeatedUnit[0])) {
        const PDATA& d = Units[DefeatedUnit[0]];
        panel();
        plat::BitBlt(bb, 10, 366, 100, 100, FaceSheet, 100, d.Kind * 100);
        bb.TextOut(145, 369, openBracket + d.Name + closeBracket);
        bb.TextOut(145, 369 + bb.TextHeight(d.Name) + 5, d.Line[4]);
      }
      if (PhaseTimer >= 15) {
        // Remove every defeated unit first so the map is consistent whatever
        // follows; the first side to run out decides the battle.
        int ended = 0;  // 1 = party lost, 2 = enemies lost
        const int n = std::clamp(DefeatedCount, 0, 16);
        for (int k = 0; k < n; ++k) {
          const int i = DefeatedUnit[k];
          if (!validSlot(i) || Units[i].Alive == 0) continue;
          PDATA& d = Units[i];
          if (d.Kind < 8) {
            if (--PlayerAlive == 0 && ended == 0) ended = 1;
          } else {
            if (--EnemyAlive == 0 && ended == 0) ended = 2;
          }
          d.Alive = 0;
          if (OnMap(d.X, d.Y)) {
            KindGrid[Cell(d.X, d.Y)] = Nothing;
            UnitGrid[Cell(d.X, d.Y)] = Nothing;
          }
          d.X = Nothing;
          d.Y = Nothing;
        }
        if (ended != 0) {
          GameState = gs::Busy;
          if (ended == 1)
            Defeat();
          else
            Victory();
          return;  // the battle is over; nothing more of it is drawn
        }
        if (state == gs::PartyDefeats) {
          if (LevelUpFlag == 1) {
            PhaseTimer = -1;
            GameState = gs::LevelUpMessage;
          } else {
            if (validSlot(CurrentUnit)) Units[CurrentUnit].Acted = 1;
            GameState = gs::PickUnit;
          }
        } else {
          if (validSlot(ActingEnemy)) Units[ActingEnemy].Acted = 1;
          ++ActingEnemy;
          PhaseTimer = -1;
          GameState = gs::EnemyPhase;
        }
      }
      ++PhaseTimer;
      break;
    }

    case gs::LevelUpMessage: {
      if (validSlot(CurrentUnit)) {
        const PDATA& u = Units[CurrentUnit];
        panel();
        plat::BitBlt(bb, 10, 366, 100, 100, FaceSheet, 0, u.Kind * 100);
        bb.TextOut(145, 369, u.Name + levelUpText);
        if (NewSkillFlag == 1 && u.SkillCount >= 1 && u.SkillCount <= 4) {
          const int id = u.Skill[u.SkillCount - 1];
          if (id >= 0 && id < 50) bb.TextOut(145, 369 + bb.TextHeight(u.Name) + 5, Skills[id].Name + newSkillText);
        }
        if (PhaseTimer >= 15) {
          Units[CurrentUnit].Acted = 1;
          GameState = gs::PickUnit;
        }
      } else if (PhaseTimer >= 15) {
        GameState = gs::PickUnit;
      }
      ++PhaseTimer;
      break;
    }

    case gs::EnemyPhase: {
      auto showActing = [&] {
        const PDATA& e = Units[ActingEnemy];
        if (OnMap(e.X, e.Y)) piece(e.X, e.Y, kCursorFrameX, kCursorFrameY);
        panel();
        ShowUnitStatus(ActingEnemy);
      };
      const int t = PhaseTimer;
      if (t == 0) {
        int e = std::max(ActingEnemy, 0);
        while (e < 30 && !(Units[e].Alive != 0 && Units[e].Kind >= 8)) ++e;
        ActingEnemy = e;
        if (e >= 30) {
          // The enemy phase is over: the party's turn comes next.
          ResetActed();
          Host.SetCursor(plat::crArrow);
          PhaseTimer = 640;
          GameState = gs::PartyBanner;
        } else {
          showActing();
          MoveReach(e);
          PhaseTimer = 1;
        }
      } else if (t >= 1 && t <= 6 && validSlot(ActingEnemy)) {
        showActing();
        ++PhaseTimer;
      } else if (t == 7 && validSlot(ActingEnemy)) {
        EnemyDecision();
        showActing();
        ++PhaseTimer;
      } else if (t == 8 && validSlot(ActingEnemy)) {
        if (ChoiceFlag == 1) {
          ResolveEnemyAction(ActingEnemy, MoveFromX, MoveFromY);
          plat::BitBlt(bb, 0, 0, 640, 352, *MapPicture, 0, 0);  // the scene drew over it
          showActing();
          PhaseTimer = 0;
          GameState = gs::EnemyResults;
        } else {
          Units[ActingEnemy].Acted = 1;
          ++ActingEnemy;
          PhaseTimer = 0;
        }
      } else {
        ++PhaseTimer;
      }
      break;
    }

    case gs::PartyBanner:
    case gs::EnemyBanner:
      plat::BitBlt(bb, 0, 0, 640, 352, *MapPicture, 0, 0);
      panel();
      break;

    default: break;
  }

  // 4. Units.
  if (state == gs::PickDestination) {
    for (int i = 0; i < 30; ++i) {
      const PDATA& u = Units[i];
      if (i == CurrentUnit) {
        if (u.Alive != 0 && onMap && ReachGrid[Cell(cx, cy)] == 1) sprite(u, cx, cy, 0);
        continue;
      }
      if (u.Alive == 0 || !OnMap(u.X, u.Y)) continue;
      sprite(u, u.X, u.Y, SpriteFrame < 5 ? 0 : 32);
      if (u.Acted == 1) piece(u.X, u.Y, kDoneMarkX, kDoneMarkY);
    }
  } else {
    const int n = std::clamp(UnitCount, 0, 30);
    for (int i = 0; i < n; ++i) {
      const PDATA& u = Units[i];
      if (u.Alive == 0 || !OnMap(u.X, u.Y)) continue;
      sprite(u, u.X, u.Y, SpriteFrame < 5 ? 0 : 32);
      if (u.Acted == 1) piece(u.X, u.Y, kDoneMarkX, kDoneMarkY);
    }
  }

  // 5. Second layer.
  switch (state) {
    case gs::ActionMenu: menu(kActionMenu, 2, cx, cy); break;

    case gs::SkillList: {
      ChoiceFlag = 0;
      if (validSlot(CurrentUnit)) {
        const PDATA& u = Units[CurrentUnit];
        for (int i = 0; i < 4; ++i) {
          if (!SkillListed(CurrentUnit, i)) continue;  // an empty slot leaves its row blank
          const bool hot = SkillRowHot(i, cx, cy);
          plat::BitBlt(bb, 160, 96 + 32 * i, 320, 32, *SelectSheet, hot ? 320 : 0, 96);
          if (hot) {
            HoverItem = i;
            ChoiceFlag = 1;
          }
          const ADATA& s = Skills[u.Skill[i]];
          bb.TextOut(166, 102 + 32 * i, s.Name);
          bb.TextOut(454, 102 + 32 * i, std::to_string(s.Cost));
        }
      }
      if (ChoiceFlag == 0) HoverItem = Nothing;
      break;
    }

    case gs::PartyResults:
    case gs::EnemyResults: {
      // Result numbers: the digits appear one after another, two frames
      // apart, and each rises 2 pixels a frame for a while.
      static constexpr int kRiseUntil[3] = {7, 9, 10};
      const int t = PhaseTimer;
      const int hits = std::clamp(HitCount, 0, 16);
      for (int i = 0; i < hits; ++i) {
        const std::string& text = HitText[i];
        const int n = std::min<int>(int(text.size()), 3);
        for (int j = 0; j < n; ++j) {
          if (t < 2 * j) break;
          const int k = 3 - n + j;
          const int d = text[size_t(j)] - '0';
          if (d >= 0 && d <= 9) DrawKeyed(bb, digits, digitsMask, HitDigitX[k][i], HitDigitY[k][i], 9, 9, d * 9, 0);
          if (t <= kRiseUntil[j]) HitDigitY[k][i] -= 2;
        }
      }
      PhaseTimer = t + 1;
      if (PhaseTimer > 10) {
        if (state == gs::PartyResults) {
          if (DefeatedCount > 0) {
            PhaseTimer = 0;
            GameState = gs::PartyDefeats;
          } else if (LevelUpFlag == 1) {
            PhaseTimer = 0;
            GameState = gs::LevelUpMessage;
          } else {
            if (validSlot(CurrentUnit)) Units[CurrentUnit].Acted = 1;
            GameState = gs::PickUnit;
          }
        } else {
          if (DefeatedCount > 0) {
            PhaseTimer = 0;
            GameState = gs::EnemyDefeats;
          } else {
            if (validSlot(ActingEnemy)) Units[ActingEnemy].Acted = 1;
            ++ActingEnemy;
            PhaseTimer = -1;
            GameState = gs::EnemyPhase;
          }
        }
      }
      break;
    }

    case gs::PartyBanner:
    case gs::EnemyBanner:
      DrawKeyed(bb, *TurnBanner, *TurnBannerMask, PhaseTimer, 138, 150, 75, 0, state == gs::PartyBanner ? 0 : 75);
      PhaseTimer -= 30;
      if (PhaseTimer < -150) {
        if (state == gs::PartyBanner) {
          GameState = gs::PickUnit;
        } else {
          PhaseTimer = 0;
          GameState = gs::EnemyPhase;
        }
      }
      break;

    case gs::BattleMenu: menu(kBattleMenu, 3, cx, cy); break;

    case gs::TitleQuestion:
      ChoiceFlag = 0;
      plat::BitBlt(bb, 224, 128, 192, 32, *SelectSheet, 192, 0);
      menu(kTitleQuestion, 2, cx, cy);
      break;

    default: break;
  }
  if (state == gs::PickUnit || state == gs::PickDestination || state == gs::SkillList || state == gs::PickTarget)
    DrawTacticalLine(state, cx, cy, onMap);

  // 6. Animation counter.
  if (++SpriteFrame >= 10) SpriteFrame = 0;
}
