// Experience, level-ups written back to the roster, and the end of a
// battle: the victory that continues the story and the defeat that returns
// to the title.
#include <climits>
#include <memory>

#include "app/Unit1.h"

namespace {

// Truncation towards zero that stays defined for any double.
int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);
}

// One growth step: h .. 2h - 1 with h = growth div 2. A growth below 2
// leaves no random range and adds nothing (and draws nothing).
int Growth(RandomGen& random, int growth) {
  const int h = growth / 2;
  if (h < 1) return 0;
  return random.R(h) + h;
}

}  // namespace

void TForm1::GainExp(int u, int t, Outcome outcome) {
  PDATA& unit = Units[u];
  const PDATA& enemy = Units[t];
  const int id = ChosenSlot >= 0 && ChosenSlot <= 3 ? unit.Skill[ChosenSlot] : -1;
  const double power = id >= 0 && id < 50 ? Skills[id].Power : 0.0;
  const bool defeated = outcome == Outcome::Defeated;
  const double k = defeated ? 1.0 : 0.4;

  if (unit.Level <= 50) {
    const int worth = enemy.Exp * enemy.Level;
    unit.Exp = Trunc(double(worth) * power / double(unit.Level) * k + double(unit.Exp));
  } else {
    unit.Exp = 0;
  }

  while (unit.Exp >= 100) {
    LevelUp(u);
    LevelUpFlag = 1;
    if (unit.Exp >= 100) {
      // The surplus is scaled down to the new level.
      const int level = unit.Level > 0 ? unit.Level : 1;
      if (defeated)
        unit.Exp = unit.Level <= 50 ? unit.Exp / level : 0;
      else
        unit.Exp = Trunc(double(unit.Exp / level) * 0.4);
    }
  }
}

void TForm1::LevelUp(int u) {
  PDATA& unit = Units[u];
  if (unit.Level <= 50) unit.Level += 1;

  // Draws in this order; the second draw of a line only when its condition holds.
  unit.HpMax += Growth(Random, unit.HpGrowth);
  if (unit.HpMax > 255) unit.HpMax = 255;
  if (unit.HpMax <= 20) unit.HpMax += Random.R(2);

  unit.SpMax += Growth(Random, unit.SpGrowth);
  if (unit.SpMax > 99) unit.SpMax = 99;
  if (unit.SpMax <= 20) unit.SpMax += Random.R(2);

  unit.Attack += Growth(Random, unit.AttackGrowth);
  if (unit.Attack > 255) unit.Attack = 255;
  if (unit.AttackGrowth <= 20) unit.AttackGrowth += Random.R(2);

  unit.Defence += Growth(Random, unit.DefenceGrowth);
  if (unit.Defence > 255) unit.Defence = 255;
  if (unit.DefenceGrowth <= 20) unit.DefenceGrowth += Random.R(2);

  if (unit.Level == 50)
    unit.Exp = 0;
  else
    unit.Exp -= 100;

  // Only the next closed slot is examined, and only for equality.
  if (unit.SkillCount >= 0 && unit.SkillCount < 4 && unit.SkillLevel[unit.SkillCount] == unit.Level) {
    unit.SkillCount += 1;
    NewSkillFlag = 1;
  }

  if (unit.Kind < 0 || unit.Kind >= 8) return;
  PDATA& r = Roster[unit.Kind];
  r.Level = unit.Level;
  r.HpMax = unit.HpMax;
  r.SpMax = unit.SpMax;
  r.Attack = unit.Attack;
  r.Defence = unit.Defence;
  r.HpGrowth = unit.HpGrowth;
  r.SpGrowth = unit.SpGrowth;
  r.AttackGrowth = unit.AttackGrowth;
  r.DefenceGrowth = unit.DefenceGrowth;
  r.Exp = unit.Exp;
  r.SkillCount = unit.SkillCount;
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
  picture->LoadFromFile(ExeDir + "lc\\kati.lc");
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
  picture->LoadFromFile(ExeDir + "lc\\make.lc");
  ClosingPicture(*this, *picture);
  Host.SetCursor(plat::crArrow);
  GameState = gs::Title;
}
