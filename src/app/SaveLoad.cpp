// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::OpenSaveScreen() {}
void TForm1::OpenLoadScreen() {}
void TForm1::DrawSaveLoadScreen() {}
void TForm1::SaveGame() {}
void TForm1::LoadGame() {}
void TForm1::SaveScreenClick() {}
void TForm1::LoadScreenClick() {}
std::string TForm1::SavePath() const { return ExeDir + "data\\mpgo00.onp"; }
