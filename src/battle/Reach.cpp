// Movement and skill reach of the battle's units: the rules library's
// searches (rules/Reach.cpp) over this battle's state.
#include "app/Unit1.h"
#include "rules/Rules.h"

void TForm1::ClearReach() { rules::ClearReach(*this); }

void TForm1::MoveReach(int unit) { rules::MoveReach(*this, unit); }

void TForm1::SkillReach(int unit, int slot) { rules::SkillReach(*this, unit, slot); }
