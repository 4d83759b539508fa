// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::GainExp(int, int, Outcome) {}
void TForm1::LevelUp(int) {}
void TForm1::Victory() {}
void TForm1::Defeat() {}
