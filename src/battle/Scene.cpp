// Placeholder until this subsystem is built.
#include "app/Unit1.h"

std::string TForm1::ComputeDamage(int, int, int) { return "1"; }
void TForm1::BattleScene(int, int, int) {}
void TForm1::ResolvePlayerAction() {}
void TForm1::ResolveEnemyAction(int, int, int) {}
