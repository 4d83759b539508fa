// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::ShowLogo() {}
void TForm1::InitTitle() {}
void TForm1::DrawTitle() {}
void TForm1::TitleClick() {}
void TForm1::ReturnToTitleFromBattle() {}
