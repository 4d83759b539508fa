// One enemy's turn (rules/EnemyTurn.cpp): the rules library decides over
// this battle's state; the aim is kept in HoverItem and the last candidate's
// check in ScratchFlag, as the shell's fields have always shown them.
#include "app/Unit1.h"
#include "rules/Rules.h"

void TForm1::EnemyDecision() {
  const rules::EnemyChoice choice = rules::EnemyDecision(*this);
  HoverItem = choice.Target;
  if (choice.Checked) ScratchFlag = choice.LastAttackable ? 1 : 0;
}
