// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::FillRoster() {}
void TForm1::FillSkills() {}
void TForm1::FillEnemy(int, int, int, int) {}
