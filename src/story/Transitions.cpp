// Placeholder until this subsystem is built.
#include "app/Unit1.h"

void TForm1::ShowPicture(const Bitmap&) {}
void TForm1::FadeToBlack(const Bitmap&) {}
void TForm1::FadeFromBlack(const Bitmap&) {}
void TForm1::FadeToWhite(const Bitmap&) {}
void TForm1::FadeFromWhite(const Bitmap&) {}
void TForm1::StripsToBlack() {}
void TForm1::StripsReveal(const Bitmap&) {}
void TForm1::ShutterToBlack() {}
void TForm1::BandsSlideIn(const Bitmap&) {}
void TForm1::DissolveToBlack(Bitmap&) {}
void TForm1::DissolveReveal(const Bitmap&) {}
