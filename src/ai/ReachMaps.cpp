// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::AiCheckDiamond(int, int, int) {}
void TForm1::AiCheckDiamondOpen(int, int, int) {}
void TForm1::AiCheckLines(int, int, int) {}
void TForm1::AiMarkDiamond(int, int, int) {}
void TForm1::AiMarkLines(int, int, int) {}
