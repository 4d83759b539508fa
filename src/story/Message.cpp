// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::DrawMessagePanel() {}
int TForm1::ShowTextPage(const std::vector<std::string>&, int index) { return index; }
std::string TForm1::WrapLine(const std::string& line) { return line; }
