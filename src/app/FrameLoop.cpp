// The frame loop: one call per frame, dispatched on GameState, paced to 66 ms
// (a quarter of that in a hurried enemy phase).
#include <exception>

#include "app/Unit1.h"

void TForm1::FrameLoop() {
  const uint32_t start = Host.GetTickCount();
  // The enemy phase at four times the pace while the right button or Ctrl is
  // held (or always, by option): the same frames, shorter waits between them.
  const bool enemyPhase =
      GameState == gs::EnemyBanner || (GameState >= gs::EnemyPhase && GameState <= gs::EnemyDefeats);
  const uint32_t pace = enemyPhase && (Options.FastEnemyPhase || RaceKeyHeld || RightHeld) ? 66 / 4 : 66;

  if (Options.Language != PicturesLanguage) FollowLanguage();
  switch (GameState) {
    case gs::Logo:
      ShowLogo();
      InitTitle();  // gs::Logo -> gs::Title
      DrawTitle();
      break;
    case gs::Title: DrawTitle(); break;
    case gs::TitleSettings:
    case gs::BattleSettings: DrawSettings(); break;
    case gs::TitleOptions:
    case gs::BattleOptions: DrawOptions(); break;
    case gs::PickUnit:
    case gs::PickDestination:
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::PickTarget:
    case gs::PartyResults:
    case gs::PartyDefeats:
    case gs::LevelUpMessage:
    case gs::EnemyPhase:
    case gs::EnemyResults:
    case gs::EnemyDefeats:
    case gs::PartyBanner:
    case gs::EnemyBanner:
    case gs::BattleMenu:
    case gs::TitleQuestion: BattleFrame(); break;
    case gs::SaveBeforeBattle:
    case gs::SaveBeforeStory:
    case gs::LoadScreen: DrawSaveLoadScreen(); break;
    case gs::RetryChoice: DrawRetryChoice(); break;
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
    DrawNotice(Host.Screen());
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
  const bool enemyPhase =
      GameState == gs::EnemyBanner || (GameState >= gs::EnemyPhase && GameState <= gs::EnemyDefeats);
  if (!outermost || (GameState != gs::Story && GameState != gs::Busy && !enemyPhase)) return;
  StopMusic();
  WaitingForClick = 0;
  Skipping = 0;
  Host.SetCursor(plat::crArrow);
  PresentFrame = 1;
  HoverItem = 0;
  GameState = gs::Logo;  // InitTitle advances it to the title menu
  try {
    InitTitle();
  } catch (const std::exception& e) {
    // No title picture either: gs::Logo shows the logo and tries again.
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
