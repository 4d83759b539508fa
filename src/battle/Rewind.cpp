// Taking a turn back and retrying a lost battle. The battle keeps itself as
// it began and as each party phase began (battle/History.h); Backspace in
// the party's phase puts back the start of this phase, or of the one before
// when nothing has been done in this one yet, and after the defeat picture
// the player may play the battle again from its start.
#include <algorithm>
#include <string>

#include "app/Unit1.h"
#include "battle/Layout.h"

namespace {

constexpr int kRewindBannerFrames = 20;  // about 1.3 s at the battle's pace
constexpr int kBannerTop = 160, kBannerHeight = 32;
constexpr int kAnswerY = 200, kRetryX = 20, kTitleX = 120;

std::string RetryText(const TForm1& f) { return f.Text("もう一度"); }
std::string TitleText(const TForm1& f) { return f.Text("タイトルへ"); }

bool Over(Bitmap& b, const std::string& text, int x, int y, int mx, int my) {
  return mx >= x && mx <= x + b.TextWidth(text) && my >= y && my <= y + b.TextHeight(text);
}

// The battle's own text style (the menus and the panel draw with it).
void BattleTextStyle(TForm1& f) {
  f.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  f.BackBuffer.Canvas.FontSize = 14;
  f.BackBuffer.Canvas.FontColor = plat::clWhite;
}

}  // namespace

void TForm1::KeepBattleStart() {
  History.start = TakeSnapshot(*this, Random, 1);
  History.phases.clear();
  History.turn = 1;
  History.bannerFrames = 0;
  History.enemyKept = false;
}

void TForm1::KeepEnemyPhase() {
  History.enemyStart = TakeSnapshot(*this, Random, History.turn);
  History.enemyKept = true;
}

void TForm1::KeepPartyPhase() {
  const int32_t turn = History.phases.empty() ? 1 : History.phases.back().turn + 1;
  History.phases.push_back(TakeSnapshot(*this, Random, turn));
  History.turn = turn;
  History.enemyKept = false;
}

bool TForm1::RewindTurn() {
  if (!Options.Rewind || History.phases.empty()) return false;
  if (GameState != gs::PickUnit && GameState != gs::PickDestination) return false;
  // Nothing done since this phase began: every unit as it was, no draw of
  // the random generator. Then one phase further back.
  const BattleSnapshot& latest = History.phases.back();
  const bool untouched = Random.State == latest.random && std::equal(Units, Units + 30, latest.state.Units);
  History.bannerFrames = kRewindBannerFrames;
  if (untouched && History.phases.size() == 1) return false;  // already at the battle's start
  if (untouched) History.phases.pop_back();
  RestoreSnapshot(*this, Random, History.phases.back());
  RenameInLanguage();  // kept in the language of its time
  History.turn = History.phases.back().turn;
  History.enemyKept = false;
  GameState = gs::PickUnit;
  return true;
}

void TForm1::DrawRewindBanner() {
  if (History.bannerFrames <= 0) return;
  --History.bannerFrames;
  const std::string text = Text("ターン") + std::to_string(History.turn) + Text("の初めに戻しました");
  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clBlack;
  BackBuffer.FillRect(0, kBannerTop, layout::kMapPixelW, kBannerTop + kBannerHeight);
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.TextOut((layout::kMapPixelW - BackBuffer.TextWidth(text)) / 2, kBannerTop + 8, text);
}

void TForm1::OfferRetry() {
  Host.SetCursor(plat::crArrow);
  BackBuffer.Canvas.FontSize = 20;
  BackBuffer.Canvas.FontColor = plat::clWhite;
  HoverItem = 0;
  GameState = gs::RetryChoice;
}

void TForm1::DrawRetryChoice() {
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  if (History.defeatPicture) plat::BitBlt(BackBuffer, 0, 0, 640, 480, *History.defeatPicture, 0, 0);
  BackBuffer.TextOut(kRetryX, kAnswerY, RetryText(*this));
  BackBuffer.TextOut(kTitleX, kAnswerY, TitleText(*this));
  int mx = 0, my = 0;
  GetClientMouse(mx, my);
  HoverItem = RetryChoiceAt(mx, my);
  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clRed;
  if (HoverItem == 1) BackBuffer.TextOut(kRetryX, kAnswerY, RetryText(*this));
  if (HoverItem == 2) BackBuffer.TextOut(kTitleX, kAnswerY, TitleText(*this));
}

int TForm1::RetryChoiceAt(int x, int y) {
  if (Over(BackBuffer, RetryText(*this), kRetryX, kAnswerY, x, y)) return 1;
  if (Over(BackBuffer, TitleText(*this), kTitleX, kAnswerY, x, y)) return 2;
  return 0;
}

void TForm1::RetryChoiceClick() {
  if (HoverItem == 1) {
    RetryBattle();
  } else if (HoverItem == 2) {
    History.defeatPicture.reset();
    GameState = gs::Title;
  }
}

void TForm1::RetryBattle() {
  History.defeatPicture.reset();
  RestoreSnapshot(*this, Random, History.start);
  RenameInLanguage();  // kept in the language of its time
  History.phases.clear();
  History.turn = 1;
  History.bannerFrames = 0;
  History.enemyKept = false;
  BattleTextStyle(*this);
  if (MidiMode != 0) PlayMusic(std::to_string(BattleMusicNo));
  PresentFrame = 1;
  PhaseTimer = layout::kBannerStartX;  // the party's banner enters from the right edge
  GameState = gs::PartyBanner;
}
