// The frame loop: one call per frame, dispatched on GameState, paced to 66 ms
// (a quarter of that in a hurried enemy phase).
#include <exception>

#include "app/Unit1.h"

void TForm1::FrameLoop() {
  const uint32_t start = Host.GetTickCount();
  // The enemy phase at four times the pace while the right button or Ctrl is
  // held (or always, by option): the same frames, shorter waits between them.
  const bool enemyPhase = GameState == 31 || (GameState >= 13 && GameState <= 15);
  const uint32_t pace = enemyPhase && (Options.FastEnemyPhase || RaceKeyHeld || RightHeld) ? 66 / 4 : 66;

  switch (GameState) {
    case 1:
      ShowLogo();
      InitTitle();  // 1 -> 2
      DrawTitle();
      break;
    case 2: DrawTitle(); break;
    case 3:
    case 41: DrawSettings(); break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 30:
    case 31:
    case 40:
    case 42: BattleFrame(); break;
    case 50:
    case 51:
    case 52: DrawSaveLoadScreen(); break;
    default:  // 4 and 99: a synchronous sequence owns the screen
      break;
  }

  // An Enter that came right after an arrow key acts now that this frame
  // has drawn (and so hovered) what the arrow moved to, as a click would.
  KeyPointerFresh = false;
  if (ConfirmPending) {
    ConfirmPending = false;
    ConfirmKey();
  }

  if (PresentFrame == 1) {
    plat::BitBlt(Host.Screen(), 0, 0, 640, 480, BackBuffer, 0, 0);
    Host.Repaint();
  }
  // Pads the frame to its pace from its start without processing messages; a
  // frame that already took longer is followed at once.
  Host.SleepUntil(start + pace);
  PresentFrame = 1;
}

void TForm1::HandlerAbandoned(bool outermost) {
  // The host has shown the error. A story scene or a battle set-up, victory
  // or defeat that died half-way would leave the game with no screen that
  // answers the mouse: go back to the title instead.
  // The enemy phase runs from the frame loop: left as it is, the failed
  // step would be tried again on every frame, one message box after another.
  const bool enemyPhase = GameState == 31 || (GameState >= 13 && GameState <= 15);
  if (!outermost || (GameState != 4 && GameState != 99 && !enemyPhase)) return;
  StopMusic();
  WaitingForClick = 0;
  Skipping = 0;
  Host.SetCursor(plat::crArrow);
  PresentFrame = 1;
  HoverItem = 0;
  GameState = 1;  // InitTitle advances it to the title menu
  try {
    InitTitle();
  } catch (const std::exception& e) {
    // No title picture either: state 1 shows the logo and tries again.
    Host.MessageBox(e.what());
  }
}

void TForm1::GetClientMouse(int& x, int& y) {
  Host.GetCursorPos(x, y);
  if (!KeyPointer) return;
  if (x != KeyPointerMouseX || y != KeyPointerMouseY) {
    KeyPointer = false;  // the mouse moved: it leads again
    return;
  }
  x = KeyPointerX;
  y = KeyPointerY;
}
