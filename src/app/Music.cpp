// Placeholder until this subsystem is built.
#include "app/Unit1.h"

std::string TForm1::MusicFileName(const std::string& track) const { return track; }
void TForm1::PlayMusic(const std::string&) {}
void TForm1::StopMusic() {}
void TForm1::MPNotify(bool) {}
void TForm1::PlaySoundSync(const std::string&) {}
void TForm1::PlaySoundAsync(const std::string&) {}
