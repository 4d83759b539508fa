// Experience for a hit or a defeat, and the level-ups it brings, written
// back to the roster for a party unit.
#include <climits>
#include "rules/Rules.h"

namespace rules {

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

// One statistic's level-up line: its growth step, capped at cap, then one
// more point at random for `creeping` (the statistic itself or its
// growth) while that is 20 or less.
void Grow(RandomGen& random, int& stat, int growth, int cap, int& creeping) {
  stat += Growth(random, growth);
  if (stat > cap) stat = cap;
  if (creeping <= 20) creeping += random.R(2);
}

}  // namespace

void GainExp(BattleState& s, RandomGen& random, int u, int t, Outcome outcome) {
  PDATA& unit = s.Units[u];
  const PDATA& enemy = s.Units[t];
  const int id = s.ChosenSlot >= 0 && s.ChosenSlot <= 3 ? unit.Skill[s.ChosenSlot] : -1;
  const double power = id >= 0 && id < 50 ? s.Skills[id].Power : 0.0;
  const bool defeated = outcome == Outcome::Defeated;
  const double k = defeated ? 1.0 : 0.4;

  if (unit.Level <= 50) {
    const int worth = enemy.Exp * enemy.Level;
    unit.Exp = Trunc(double(worth) * power / double(unit.Level) * k + double(unit.Exp));
  } else {
    unit.Exp = 0;
  }

  while (unit.Exp >= 100) {
    LevelUp(s, random, u);
    s.LevelUpFlag = 1;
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

void LevelUp(BattleState& s, RandomGen& random, int u) {
  PDATA& unit = s.Units[u];
  if (unit.Level <= 50) unit.Level += 1;

  // Draws in this order; the second draw of a line only when its condition
  // holds. Hit and skill points creep up while small, attack and defence
  // while their growth is.
  Grow(random, unit.HpMax, unit.HpGrowth, 255, unit.HpMax);
  Grow(random, unit.SpMax, unit.SpGrowth, 99, unit.SpMax);
  Grow(random, unit.Attack, unit.AttackGrowth, 255, unit.AttackGrowth);
  Grow(random, unit.Defence, unit.DefenceGrowth, 255, unit.DefenceGrowth);

  if (unit.Level == 50)
    unit.Exp = 0;
  else
    unit.Exp -= 100;

  // Only the next closed slot is examined, and only for equality.
  if (unit.SkillCount >= 0 && unit.SkillCount < 4 && unit.SkillLevel[unit.SkillCount] == unit.Level) {
    unit.SkillCount += 1;
    s.NewSkillFlag = 1;
  }

  if (unit.Kind < 0 || unit.Kind >= 8) return;
  PDATA& r = s.Roster[unit.Kind];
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

}  // namespace rules
