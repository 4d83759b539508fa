// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::Image1Click() {}
void TForm1::Image1DblClick() {}
void TForm1::Image1MouseDown(plat::MouseButton) {}
void TForm1::Image1MouseUp(plat::MouseButton) {}
