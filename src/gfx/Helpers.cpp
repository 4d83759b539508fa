// Placeholder until this subsystem is built.
#include "app/Unit1.h"

std::string TForm1::ZeroPad(std::string text, int) { return text; }
void TForm1::LoadKeyedPair(Bitmap&, Bitmap&, const std::string&) {}
void TForm1::DrawKeyed(Bitmap&, const Bitmap&, const Bitmap&, int, int, int, int, int, int) {}
void TForm1::Present() {}
// Returns at once, whatever the deadline.
void TForm1::PumpUntil(uint32_t) {}
// Copies the bytes up to the terminating zero, so utf8 must not be null.
std::string TForm1::SJ(const char* utf8) { return utf8; }
