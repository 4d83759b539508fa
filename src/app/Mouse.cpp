// Mouse input: the four handlers of the screen picture, routed by GameState.
//
// Menus are hover-driven: a screen's frame handler stores the item under the
// mouse in HoverItem and its click handler acts on that value.
#include "app/Unit1.h"

int TForm1::ItemUnderPointer(int x, int y) {
  switch (GameState) {
    case 2: return TitleItemAt(x, y);
    case 3:
    case 41: return SettingsItemAt(x, y);
    case 50:
    case 51:
    case 52: return AnswerAt(x, y);
    case 7:
    case 8:
    case 40:
    case 42: return BattleMenuItemAt(x, y);
    default: return HoverItem;  // screens without menu items
  }
}

void TForm1::Image1Click() {
  // A click acts on the item the last frame showed under the pointer only
  // while the pointer is still on it on the screen now shown. A click that
  // comes before a new screen's first frame (during the confirm or cancel
  // sound of the click that opened it) or with a jump of the pointer would
  // otherwise act on the new screen with the previous screen's item.
  int mx = 0, my = 0;
  GetClientMouse(mx, my);
  if (ItemUnderPointer(mx, my) != HoverItem) {
    const bool battleMenu = GameState == 7 || GameState == 8 || GameState == 40 || GameState == 42;
    HoverItem = battleMenu ? Nothing : 0;
  }

  switch (GameState) {
    case 2: TitleClick(); break;
    case 3:
    case 41: SettingsClick(); break;
    case 4:  // a story scene waits for a click
      if (HistoryBack > 0) {
        HistoryBack = 0;  // back from the text history to the waiting page
      } else if (WaitingForClick == 1) {
        WaitingForClick = 0;
        Host.SetCursor(plat::crArrow);
      }
      break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 40:
    case 42: BattleClick(); break;
    case 50:
    case 51: SaveScreenClick(); break;
    case 52: LoadScreenClick(); break;
    default:  // logo, battle frames without input, busy sequences
      break;
  }
}

void TForm1::Image1DblClick() {
  // The second click of a double click still ends a story page wait.
  if (GameState == 4 && HistoryBack > 0) {
    HistoryBack = 0;
  } else if (GameState == 4 && WaitingForClick == 1) {
    WaitingForClick = 0;
    Host.SetCursor(plat::crArrow);
  }
}

void TForm1::Image1MouseDown(plat::MouseButton b) {
  if (b == plat::MouseButton::Middle) DangerHeld = true;  // the danger zone while held
  if (b == plat::MouseButton::Right) RightHeld = true;    // hurries the enemy phase
  if (b == plat::MouseButton::Right && GameState == 4 && HistoryBack > 0) {
    HistoryBack = 0;
  } else if (b == plat::MouseButton::Right && GameState == 4) {
    Skipping = 1;
    Host.SetCursor(plat::crSkip);
  }
}

void TForm1::Image1MouseUp(plat::MouseButton b) {
  if (b == plat::MouseButton::Middle) DangerHeld = false;
  if (b == plat::MouseButton::Right) RightHeld = false;
  if (b != plat::MouseButton::Right) return;
  switch (GameState) {
    case 4:
      Skipping = 0;
      Host.SetCursor(plat::crArrow);
      break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 40:  // stepping back in battle
      BattleRightUp();
      break;
    default: break;
  }
}
