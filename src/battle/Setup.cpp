// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::SetupBattle() {}
void TForm1::ReadTerrainFile() {}
void TForm1::ReadDeploymentFile() {}
