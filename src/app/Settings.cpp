// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::OpenSettings() {}
void TForm1::DrawSettings() {}
void TForm1::SettingsClick() {}
