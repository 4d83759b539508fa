// The configuration file (four bytes: full screen, music mode, sound,
// battle animation), read at start-up and written at shut-down.
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

std::string TForm1::ConfigPath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Config) + "mpgo00.ask"; }

void TForm1::LoadConfig() {
  std::vector<uint8_t> bytes;
  plat::ReadError why;
  if (!plat::ReadFile(ConfigPath(), bytes, plat::kMaxSettingsBytes, &why)) {
    // No file yet is the first start; anything else the player is told
    // about, and the game starts with the defaults.
    if (!why.missing) Host.MessageBox(why.message);
    FullScreen = 0;
    MidiMode = 2;
    SoundOn = 1;
    AnimationOn = 1;
    return;
  }
  // A short file sets the fields it covers; the others are 0. A value the
  // game never writes falls back to that field's default.
  auto byteAt = [&](size_t i) -> int { return i < bytes.size() ? bytes[i] : 0; };
  const int full = byteAt(0), midi = byteAt(1), sound = byteAt(2), anim = byteAt(3);
  FullScreen = uint8_t(full <= 1 ? full : 0);
  MidiMode = midi <= 2 ? midi : 2;
  SoundOn = uint8_t(sound <= 1 ? sound : 1);
  AnimationOn = uint8_t(anim <= 1 ? anim : 1);
}

bool WriteSettingsFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  // As the save: a temporary file beside it, flushed and renamed over it,
  // so that a kill or a full disk leaves the old file. A link is replaced
  // by a plain file, never written through.
  return plat::WriteFileAtomic(gamePath, bytes, plat::Links::Replace);
}

void TForm1::SaveConfig() {
  const std::vector<uint8_t> bytes = {uint8_t(FullScreen), uint8_t(MidiMode & 0xFF), uint8_t(SoundOn),
                                      uint8_t(AnimationOn)};
  WriteSettingsFile(ConfigPath(), bytes);  // a config that cannot be written is not saved
}
