// Mouse input: the four handlers of the screen picture, routed by GameState.
//
// Menus are hover-driven: a screen's frame handler stores the item under the
// mouse in HoverItem and its click handler acts on that value.
#include "app/Unit1.h"

namespace {

// A click in a story scene: it stops auto mode, and either goes back from
// the text history to the waiting page or ends the page's wait.
void StoryClick(TForm1& f) {
  f.AutoMode = false;
  if (f.HistoryBack > 0) {
    f.HistoryBack = 0;
  } else if (f.WaitingForClick == 1) {
    f.WaitingForClick = 0;
    f.Host.SetCursor(plat::crArrow);
  }
}

}  // namespace

int TForm1::ItemUnderPointer(int x, int y) {
  switch (GameState) {
    case gs::Title: return TitleItemAt(x, y);
    case gs::TitleSettings:
    case gs::BattleSettings: return SettingsItemAt(x, y);
    case gs::SaveBeforeBattle:
    case gs::SaveBeforeStory:
    case gs::LoadScreen: return AnswerAt(x, y);
    case gs::RetryChoice: return RetryChoiceAt(x, y);
    case gs::TitleOptions:
    case gs::BattleOptions: return OptionsItemAt(x, y);
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::BattleMenu:
    case gs::TitleQuestion: return BattleMenuItemAt(x, y);
    default: return HoverItem;  // screens without menu items
  }
}

void TForm1::Image1Click() {
  // A click acts on the item under its own place on the screen now shown,
  // found again from that place rather than taken from the last frame's
  // hover: a click that comes before a new screen's first frame (during
  // the confirm or cancel sound of the click that opened it) or with a
  // jump of the pointer then acts on what it is on.
  int mx = 0, my = 0;
  GetClientMouse(mx, my);
  HoverItem = ItemUnderPointer(mx, my);

  switch (GameState) {
    case gs::Title: TitleClick(); break;
    case gs::TitleSettings:
    case gs::BattleSettings: SettingsClick(); break;
    case gs::TitleOptions:
    case gs::BattleOptions: OptionsClick(); break;
    case gs::Story: StoryClick(*this); break;
    case gs::PickUnit:
    case gs::PickDestination:
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::PickTarget:
    case gs::BattleMenu:
    case gs::TitleQuestion: BattleClick(); break;
    case gs::SaveBeforeBattle:
    case gs::SaveBeforeStory: SaveScreenClick(); break;
    case gs::LoadScreen: LoadScreenClick(); break;
    case gs::RetryChoice: RetryChoiceClick(); break;
    default:  // logo, battle frames without input, busy sequences
      break;
  }
}

void TForm1::Image1DblClick() {
  // The second click of a double click still ends a story page wait.
  if (GameState == gs::Story) StoryClick(*this);
}

void TForm1::Image1MouseDown(plat::MouseButton b) {
  if (b == plat::MouseButton::Middle) DangerHeld = true;  // the danger zone while held
  if (b == plat::MouseButton::Right) RightHeld = true;    // hurries the enemy phase
  if (GameState == gs::Story) AutoMode = false;           // any button stops auto mode
  if (b == plat::MouseButton::Right && GameState == gs::Story && HistoryBack > 0) {
    HistoryBack = 0;
  } else if (b == plat::MouseButton::Right && GameState == gs::Story) {
    Skipping = 1;
    Host.SetCursor(plat::crSkip);
  }
}

void TForm1::Image1MouseUp(plat::MouseButton b) {
  if (b == plat::MouseButton::Middle) DangerHeld = false;
  if (b == plat::MouseButton::Right) RightHeld = false;
  if (b != plat::MouseButton::Right) return;
  switch (GameState) {
    case gs::Story:
      Skipping = 0;
      Host.SetCursor(plat::crArrow);
      break;
    case gs::PickUnit:
    case gs::PickDestination:
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::PickTarget:
    case gs::BattleMenu:  // stepping back in battle
      BattleRightUp();
      break;
    case gs::TitleOptions:
    case gs::BattleOptions: CloseOptions(); break;
    default: break;
  }
}
