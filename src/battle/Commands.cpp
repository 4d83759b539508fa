// The player's commands in battle: left clicks of the player phase and its
// menus, and the right-button release that steps back; the movement and
// skill reach they show (the rules library's searches over this battle).
#include "app/Unit1.h"
#include "battle/Layout.h"
#include "rules/Rules.h"

using namespace layout;

namespace {

bool EnemyTile(const TForm1& f, int x, int y) {
  const int k = f.KindGrid[Cell(x, y)];
  return k != Nothing && k >= 8;
}

// The mouse now, as a map tile; false when it is not over the map.
bool MouseTile(TForm1& f, int& x, int& y) {
  int px = 0, py = 0;
  f.GetClientMouse(px, py);
  if (px < 0 || py < 0 || px >= kMapPixelW || py >= kMapPixelH) return false;
  x = px / kTile;
  y = py / kTile;
  return true;
}

// Whether the chosen skill of unit u, aimed at the marked tile (x, y), would
// hit something worth the action. Every shape needs at least one enemy among
// the units it would hit.
bool SkillHasTarget(const TForm1& f, int u, int x, int y) {
  const PDATA& a = f.Units[u];
  const int id = a.Skill[f.ChosenSlot];
  if (id < 0 || id >= 50) return false;
  const ADATA& s = f.Skills[id];
  switch (s.Reach) {
    case 0:
    case 2:
    case 3:
    case 5: return EnemyTile(f, x, y);
    case 1: {
      // A line skill strikes every unit on the Range tiles from the user in
      // the clicked direction, friend or foe. It is confirmed only when that
      // line, counting tiles inside the map only, holds at least one enemy:
      // an empty line or one with allies alone is not an attack.
      int dx = 0, dy = 0;
      if (a.Y > y)
        dy = -1;
      else if (a.X > x)
        dx = -1;
      else if (a.Y < y)
        dy = 1;
      else if (a.X < x)
        dx = 1;
      else
        return false;
      for (int i = 1; i <= s.Range; ++i) {
        const int tx = a.X + dx * i, ty = a.Y + dy * i;
        if (!OnMap(tx, ty)) break;
        if (EnemyTile(f, tx, ty)) return true;
      }
      return false;
    }
    case 4:
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
          if (OnMap(a.X + dx, a.Y + dy) && EnemyTile(f, a.X + dx, a.Y + dy)) return true;
      return false;
    case 6:
      for (int i = 0; i < f.UnitCount && i < 30; ++i) {
        const PDATA& t = f.Units[i];
        if (t.Alive != 0 && OnMap(t.X, t.Y) && f.ReachGrid[Cell(t.X, t.Y)] == 2 && EnemyTile(f, t.X, t.Y)) return true;
      }
      return false;
    default: return false;
  }
}

// ---- one click handler per state ----------------------------------------

bool UnitOk(const TForm1& f) { return f.CurrentUnit >= 0 && f.CurrentUnit < 30; }

// Picks the party unit on the pointer's tile that has not acted yet.
void ClickPickUnit(TForm1& f) {
  const int x = f.CursorTileX, y = f.CursorTileY;
  if (!OnMap(x, y) || !UnitOk(f)) return;
  const int k = f.KindGrid[Cell(x, y)];
  if (k == Nothing || k >= 8) return;
  // The last frame made the hovered unit current; a click that reaches
  // a tile the frame did not see hovered picks nothing.
  if (f.UnitGrid[Cell(x, y)] != f.CurrentUnit) return;
  const PDATA& u = f.Units[f.CurrentUnit];
  if (u.Acted != 0) return;
  f.MoveReach(f.CurrentUnit);
  f.MoveFromX = u.X;
  f.MoveFromY = u.Y;
  f.GameState = gs::PickDestination;
}

// Moves the unit to the reachable tile under the pointer.
void ClickDestination(TForm1& f) {
  int x = 0, y = 0;
  if (!MouseTile(f, x, y) || !UnitOk(f)) return;
  f.CursorTileX = x;
  f.CursorTileY = y;
  if (f.ReachGrid[Cell(x, y)] != 1) return;
  PDATA& u = f.Units[f.CurrentUnit];
  u.X = x;
  u.Y = y;
  f.KindGrid[Cell(f.MoveFromX, f.MoveFromY)] = Nothing;
  f.KindGrid[Cell(x, y)] = u.Kind;
  f.UnitGrid[Cell(f.MoveFromX, f.MoveFromY)] = Nothing;
  f.UnitGrid[Cell(x, y)] = f.CurrentUnit;
  f.HoverItem = Nothing;
  f.GameState = gs::ActionMenu;
}

// The action menu: the skill list, or waiting (the unit is done).
void ClickActionMenu(TForm1& f) {
  int x = 0, y = 0;
  if (!MouseTile(f, x, y) || !UnitOk(f)) return;
  if (f.HoverItem == 1) {
    f.Units[f.CurrentUnit].Acted = 1;
    f.GameState = gs::PickUnit;
  } else if (f.HoverItem == 0 && !f.SkillCommandGreyed()) {
    f.HoverItem = Nothing;
    f.GameState = gs::SkillList;
  }
}

// Chooses the hovered skill when the unit can pay for it, and shows its reach.
void ClickSkillList(TForm1& f) {
  int x = 0, y = 0;
  if (!MouseTile(f, x, y) || !UnitOk(f)) return;
  const PDATA& u = f.Units[f.CurrentUnit];
  if (!f.SkillListed(f.CurrentUnit, f.HoverItem)) return;
  f.ClearReach();
  f.ChosenSlot = f.HoverItem;
  const int id = u.Skill[f.ChosenSlot];
  const int cost = id >= 0 && id < 50 ? f.Skills[id].Cost : 0;
  if (u.Sp - cost < 0) return;  // the list stays open
  f.SkillReach(f.CurrentUnit, f.ChosenSlot);
  f.GameState = gs::PickTarget;
}

// Uses the skill on the marked tile under the pointer when it hits an enemy.
void ClickTarget(TForm1& f) {
  const int x = f.CursorTileX, y = f.CursorTileY;
  if (!OnMap(x, y) || !UnitOk(f) || f.ChosenSlot < 0 || f.ChosenSlot >= 4) return;
  if (f.ReachGrid[Cell(x, y)] != 1) return;
  if (!OnMap(f.Units[f.CurrentUnit].X, f.Units[f.CurrentUnit].Y)) return;
  if (!SkillHasTarget(f, f.CurrentUnit, x, y)) return;
  f.ResolvePlayerAction();
  if (f.GameState == gs::PartyResults) f.PresentFrame = 0;  // the next frame is drawn, not shown
}

// The battle menu: end the turn, the settings, or the question of the title.
void ClickBattleMenu(TForm1& f) {
  if (f.HoverItem == 1) {
    f.EndPartyTurn();
  } else if (f.HoverItem == 2) {
    f.OpenSettings();
    f.ScratchFlag = 0;
    f.GameState = gs::BattleSettings;
  } else if (f.HoverItem == 3) {
    f.GameState = gs::TitleQuestion;
  }
}

// Return to the title? Yes leaves the battle, no goes back to it.
void ClickTitleQuestion(TForm1& f) {
  if (f.HoverItem == 1) {
    f.SuspendBattle();  // kept to resume, when the option is on
    f.ReturnToTitleFromBattle();
  } else if (f.HoverItem == 2) {
    f.GameState = gs::PickUnit;
  }
}

}  // namespace

void TForm1::ClearReach() { rules::ClearReach(*this); }

void TForm1::MoveReach(int unit) { rules::MoveReach(*this, unit); }

void TForm1::SkillReach(int unit, int slot) { rules::SkillReach(*this, unit, slot); }

void TForm1::EndPartyTurn() {
  // Every done mark goes (the party's too, as from the battle menu), the
  // enemies' banner follows.
  GameState = gs::BattleMenu;
  ActingEnemy = 0;
  ResetActed();
  Host.SetCursor(plat::crNone);
  PhaseTimer = kBannerStartX;
  PresentFrame = 0;
  GameState = gs::EnemyBanner;
  KeepEnemyPhase();
}

void TForm1::BattleClick() {
  switch (GameState) {
    case gs::PickUnit: ClickPickUnit(*this); return;
    case gs::PickDestination: ClickDestination(*this); return;
    case gs::ActionMenu: ClickActionMenu(*this); return;
    case gs::SkillList: ClickSkillList(*this); return;
    case gs::PickTarget: ClickTarget(*this); return;
    case gs::BattleMenu: ClickBattleMenu(*this); return;
    case gs::TitleQuestion: ClickTitleQuestion(*this); return;
    default: return;
  }
}

void TForm1::BattleRightUp() {
  const std::string cancel = ExeDir + "snd\\cancel.wav";
  switch (GameState) {
    case gs::PickUnit: GameState = gs::BattleMenu; return;
    case gs::PickDestination:
      GameState = gs::PickUnit;
      PlaySoundAsync(cancel);
      return;
    case gs::ActionMenu: {
      // Undo the move: the unit goes back to where it stood.
      if (CurrentUnit < 0 || CurrentUnit >= 30) return;
      PDATA& u = Units[CurrentUnit];
      if (OnMap(u.X, u.Y)) {
        KindGrid[Cell(u.X, u.Y)] = Nothing;
        UnitGrid[Cell(u.X, u.Y)] = Nothing;
      }
      KindGrid[Cell(MoveFromX, MoveFromY)] = u.Kind;
      UnitGrid[Cell(MoveFromX, MoveFromY)] = CurrentUnit;
      u.X = MoveFromX;
      u.Y = MoveFromY;
      MoveReach(CurrentUnit);
      GameState = gs::PickDestination;
      return;
    }
    case gs::SkillList:
      GameState = gs::ActionMenu;
      PlaySoundAsync(cancel);
      return;
    case gs::PickTarget:
      ChoiceFlag = 0;
      GameState = gs::SkillList;
      PlaySoundAsync(cancel);
      return;
    case gs::BattleMenu: GameState = gs::PickUnit; return;
    default: return;
  }
}
