// The enemy's attack checks and marks over ReachGrid (rules/AttackMaps.cpp):
// a check that finds an attack tile raises ScratchFlag, one that finds none
// leaves it as it was.
#include "app/Unit1.h"
#include "rules/Rules.h"

void TForm1::AiCheckDiamond(int r, int x, int y) {
  if (rules::CheckDiamond(*this, r, x, y)) ScratchFlag = 1;
}

void TForm1::AiCheckDiamondOpen(int r, int x, int y) {
  if (rules::CheckDiamondOpen(*this, r, x, y)) ScratchFlag = 1;
}

void TForm1::AiCheckLines(int r, int x, int y) {
  if (rules::CheckLines(*this, r, x, y)) ScratchFlag = 1;
}

void TForm1::AiMarkDiamond(int r, int x, int y) { rules::MarkDiamond(*this, r, x, y); }

void TForm1::AiMarkLines(int r, int x, int y) { rules::MarkLines(*this, r, x, y); }
