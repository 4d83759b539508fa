// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::ShowUnitStatus(int) {}
