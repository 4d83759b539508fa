// Damage of an attack. Combat has no randomness: every attack hits and
// damage depends only on the attacker's Attack, the skill's Power and the
// target's Defence.
#include "rules/Rules.h"

namespace rules {

const ADATA& SkillOf(const BattleState& s, const PDATA& u, int slot) {
  static const ADATA none;
  if (slot < 0 || slot > 3) return none;
  const int id = u.Skill[slot];
  return id >= 0 && id < 50 ? s.Skills[id] : none;
}

int DamageValue(const PDATA& attacker, const ADATA& skill, const PDATA& target) {
  const double v = double(attacker.Attack) * skill.Power - double(target.Defence);
  // trunc(v) <= 0 exactly when v < 1; the comparison is also false for NaN.
  if (!(v >= 1.0)) return 1;
  if (v >= 1000.0) return 999;
  return int(v);
}

int Damage(const BattleState& s, int attacker, int target, int slot) {
  const PDATA& a = s.Units[attacker];
  return DamageValue(a, SkillOf(s, a, slot), s.Units[target]);
}

}  // namespace rules
