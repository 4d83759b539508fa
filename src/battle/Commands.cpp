// The player's commands in battle: left clicks of the player phase and its
// menus, and the right-button release that steps back.
#include "app/Unit1.h"

namespace {

bool EnemyTile(const TForm1& f, int x, int y) {
  const int k = f.KindGrid[Cell(x, y)];
  return k != Nothing && k >= 8;
}

// The mouse now, as a map tile; false when it is not over the map.
bool MouseTile(TForm1& f, int& x, int& y) {
  int px = 0, py = 0;
  f.GetClientMouse(px, py);
  if (px < 0 || py < 0 || px >= 640 || py >= 352) return false;
  x = px / 32;
  y = py / 32;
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

}  // namespace

void TForm1::BattleClick() {
  const bool unitOk = CurrentUnit >= 0 && CurrentUnit < 30;
  switch (GameState) {
    case gs::PickUnit: {  // pick a unit
      const int x = CursorTileX, y = CursorTileY;
      if (!OnMap(x, y) || !unitOk) return;
      const int k = KindGrid[Cell(x, y)];
      if (k == Nothing || k >= 8) return;
      // The last frame made the hovered unit current; a click that reaches
      // a tile the frame did not see hovered picks nothing.
      if (UnitGrid[Cell(x, y)] != CurrentUnit) return;
      PDATA& u = Units[CurrentUnit];
      if (u.Acted != 0) return;
      MoveReach(CurrentUnit);
      MoveFromX = u.X;
      MoveFromY = u.Y;
      GameState = gs::PickDestination;
      return;
    }

    case gs::PickDestination: {  // pick the destination
      int x = 0, y = 0;
      if (!MouseTile(*this, x, y) || !unitOk) return;
      CursorTileX = x;
      CursorTileY = y;
      if (ReachGrid[Cell(x, y)] != 1) return;
      PDATA& u = Units[CurrentUnit];
      u.X = x;
      u.Y = y;
      KindGrid[Cell(MoveFromX, MoveFromY)] = Nothing;
      KindGrid[Cell(x, y)] = u.Kind;
      UnitGrid[Cell(MoveFromX, MoveFromY)] = Nothing;
      UnitGrid[Cell(x, y)] = CurrentUnit;
      HoverItem = Nothing;
      GameState = gs::ActionMenu;
      return;
    }

    case gs::ActionMenu: {  // action menu
      int x = 0, y = 0;
      if (!MouseTile(*this, x, y) || !unitOk) return;
      if (HoverItem == 1) {
        Units[CurrentUnit].Acted = 1;
        GameState = gs::PickUnit;
      } else if (HoverItem == 0) {
        HoverItem = Nothing;
        GameState = gs::SkillList;
      }
      return;
    }

    case gs::SkillList: {  // skill list
      int x = 0, y = 0;
      if (!MouseTile(*this, x, y) || !unitOk) return;
      const PDATA& u = Units[CurrentUnit];
      if (!SkillListed(CurrentUnit, HoverItem)) return;
      ClearReach();
      ChosenSlot = HoverItem;
      const int id = u.Skill[ChosenSlot];
      const int cost = id >= 0 && id < 50 ? Skills[id].Cost : 0;
      if (u.Sp - cost < 0) return;  // the list stays open
      SkillReach(CurrentUnit, ChosenSlot);
      GameState = gs::PickTarget;
      return;
    }

    case gs::PickTarget: {  // pick the target
      const int x = CursorTileX, y = CursorTileY;
      if (!OnMap(x, y) || !unitOk || ChosenSlot < 0 || ChosenSlot >= 4) return;
      if (ReachGrid[Cell(x, y)] != 1) return;
      if (!OnMap(Units[CurrentUnit].X, Units[CurrentUnit].Y)) return;
      if (!SkillHasTarget(*this, CurrentUnit, x, y)) return;
      ResolvePlayerAction();
      if (GameState == gs::PartyResults) PresentFrame = 0;  // the next frame is drawn, not shown
      return;
    }

    case gs::BattleMenu:  // battle menu
      if (HoverItem == 1) {
        // End the turn: every done mark goes, the enemies' banner follows.
        ActingEnemy = 0;
        ResetActed();
        Host.SetCursor(plat::crNone);
        PhaseTimer = 640;
        PresentFrame = 0;
        GameState = gs::EnemyBanner;
      } else if (HoverItem == 2) {
        OpenSettings();
        ScratchFlag = 0;
        GameState = gs::BattleSettings;
      } else if (HoverItem == 3) {
        GameState = gs::TitleQuestion;
      }
      return;

    case gs::TitleQuestion:  // return to the title?
      if (HoverItem == 1) {
        ReturnToTitleFromBattle();
      } else if (HoverItem == 2) {
        GameState = gs::PickUnit;
      }
      return;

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
