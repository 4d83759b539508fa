// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::ClearReach() {}
void TForm1::MoveReach(int) {}
void TForm1::SkillReach(int, int) {}
