// Experience and level-ups (the rules library's, rules/Experience.cpp,
// with this battle's random generator), and the end of a battle: the victory that continues the story and the defeat
// that returns to the title.
#include <memory>

#include "app/Unit1.h"
#include "rules/Rules.h"

void TForm1::GainExp(int u, int t, Outcome outcome) { rules::GainExp(*this, Random, u, t, outcome); }

void TForm1::LevelUp(int u) {
  const PDATA& unit = Units[u];
  const int before[4] = {unit.HpMax, unit.SpMax, unit.Attack, unit.Defence};
  rules::LevelUp(*this, Random, u);
  const int after[4] = {unit.HpMax, unit.SpMax, unit.Attack, unit.Defence};
  for (int k = 0; k < 4; ++k) LevelGain[k] = after[k] - before[k];
}

namespace {

// The two halves of the picture close in from the sides like doors:
// nine steps of 66 ms, then a second's pause.
void ClosingPicture(TForm1& f, const Bitmap& q) {
  for (int n = 320; n >= 0; n -= 40) {
    const uint32_t t0 = f.Host.GetTickCount();
    plat::BitBlt(f.BackBuffer, -n, 0, 320, 480, q, 0, 0);
    plat::BitBlt(f.BackBuffer, 320 + n, 0, 320, 480, q, 320, 0);
    f.Present();
    f.PumpUntil(t0 + 66);
  }
  f.PumpUntil(f.Host.GetTickCount() + 1000);
}

}  // namespace

void TForm1::Victory() {
  StopMusic();
  auto picture = std::make_unique<Bitmap>();
  picture->LoadFromFile(PicturePath("kati"));
  ClosingPicture(*this, *picture);
  // Defeated party units keep what they earned too.
  for (int i = 0; i < UnitCount && i < 30; ++i) {
    const int kind = Units[i].Kind;
    if (kind >= 0 && kind < 8) Roster[kind].Exp = Units[i].Exp;
  }
  picture.reset();
  GameState = gs::Story;
  RunScenario();
}

void TForm1::Defeat() {
  StopMusic();
  auto picture = std::make_unique<Bitmap>();
  picture->LoadFromFile(PicturePath("make"));
  ClosingPicture(*this, *picture);
  if (Options.RetryAfterDefeat) {
    History.defeatPicture = std::move(picture);
    OfferRetry();
    return;
  }
  Host.SetCursor(plat::crArrow);
  GameState = gs::Title;
}
