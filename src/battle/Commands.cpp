// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::BattleClick() {}
void TForm1::BattleRightUp() {}
