// Placeholder until this subsystem is built.
#include "app/Unit1.h"

bool TForm1::SetDisplayMode(int, int) { return false; }
bool TForm1::RestoreDisplayMode() { return true; }
int TForm1::ScreenColourDepth() { return 24; }
void TForm1::ApplyFullScreenWindow() {}
void TForm1::ApplyWindowedWindow() {}
