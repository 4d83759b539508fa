// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::FrameLoop() {}
void TForm1::HandlerAbandoned(bool) {}
void TForm1::GetClientMouse(int& x, int& y) { Host.GetCursorPos(x, y); }
