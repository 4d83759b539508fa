// Placeholder until this subsystem is built.
#include "app/Unit1.h"

// Ties the form to the caller's host; ConfigPath appends directly to ExeDir, so a non-empty ExeDir
// must end in a separator.
TForm1::TForm1(plat::Host& host) : Host(host) {}
TForm1::~TForm1() = default;
void TForm1::FormCreate() {}
void TForm1::FormDestroy() {}
void TForm1::LoadConfig() {}
void TForm1::SaveConfig() {}
std::string TForm1::ConfigPath() const { return ExeDir + "data\\mpgo00.ask"; }
TForm1* Form1 = nullptr;
