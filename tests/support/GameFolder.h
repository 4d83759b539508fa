// The smallest game folder the shell starts in, for tests and fuzz targets
// that run without the built content: a fresh temporary folder with the
// game's subfolders, the pictures the panel, title, settings and save/load
// screens need (plain colour fields, so a test can tell them apart by a
// pixel), the two click sounds, and builders of wave and MIDI files.
//
//   testgame::TempGameFolder folder("velmora-test");  // removed with the object
//   testgame::WriteMinimalGame(folder.ExeDir());
//
// Game paths use backslashes ("lc\\title.lc"); ExeDir() is the folder as a
// game path, ending in a backslash. No test framework here: the writers
// answer false when a file could not be written.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Platform.h"

namespace testgame {

// Colours of the minimal pictures.
constexpr plat::TColor kPanelColour = plat::RGB(0, 0, 96);      // lc\wk.lc
constexpr plat::TColor kTitleColour = plat::RGB(0, 0, 64);      // lc\title.lc
constexpr plat::TColor kSettingsColour = plat::RGB(0, 64, 0);   // lc\sette.lc
constexpr plat::TColor kSaveColour = plat::RGB(64, 0, 0);       // lc\hozon.lc
constexpr plat::TColor kLoadColour = plat::RGB(64, 64, 0);      // lc\yomidasi.lc
constexpr plat::TColor kFaceColour = plat::RGB(128, 128, 128);  // lc\nf.lc
constexpr uint32_t kOkSoundMs = 200, kCancelSoundMs = 150;      // snd\ok.wav, snd\cancel.wav

// A silent PCM wave (8 kHz, 8-bit mono) lasting ms milliseconds.
inline std::vector<uint8_t> WaveBytes(uint32_t ms) {
  const uint32_t rate = 8000, data = ms * 8;
  std::vector<uint8_t> v;
  auto put = [&v](const char* s) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(s[i]));
  };
  auto le32 = [&v](uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  };
  auto le16 = [&v](uint16_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
  };
  put("RIFF");
  le32(36 + data);
  put("WAVE");
  put("fmt ");
  le32(16);
  le16(1);  // PCM
  le16(1);  // mono
  le32(rate);
  le32(rate);  // byte rate
  le16(1);     // block align
  le16(8);     // bits
  put("data");
  le32(data);
  v.insert(v.end(), data, uint8_t(0x80));
  return v;
}

// A one-track Standard MIDI File whose last event is at ms milliseconds
// (division 500 ticks per quarter at 500000 us per quarter: 1 tick = 1 ms).
inline std::vector<uint8_t> MidiBytes(uint32_t ms) {
  std::vector<uint8_t> track;
  auto vlq = [&track](uint32_t x) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = uint8_t(x & 0x7F);
    while (x >>= 7) buf[n++] = uint8_t(0x80 | (x & 0x7F));
    while (n) track.push_back(buf[--n]);
  };
  auto bytes = [&track](std::initializer_list<uint8_t> l) {
    for (uint8_t b : l) track.push_back(b);
  };
  // tempo 500000 us per quarter, a note from 0 to ms, then End of Track
  vlq(0);
  bytes({0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
  vlq(0);
  bytes({0x90, 60, 64});
  vlq(ms);
  bytes({0x80, 60, 0});
  vlq(0);
  bytes({0xFF, 0x2F, 0x00});
  const uint32_t n = uint32_t(track.size());
  // format 0, one track, 500 ticks per quarter
  std::vector<uint8_t> v;
  for (uint8_t b :
       std::initializer_list<uint8_t>{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xF4, 'M', 'T', 'r', 'k'})
    v.push_back(b);
  for (int shift = 24; shift >= 0; shift -= 8) v.push_back(uint8_t(n >> shift));
  for (uint8_t b : track) v.push_back(b);
  return v;
}

// A picture of one colour saved at a game path.
inline bool WritePicture(const std::string& exeDir, const std::string& rel, int w, int h, plat::TColor colour) {
  plat::Bitmap b(w, h);
  b.FillRect(0, 0, w, h, colour);
  return b.SaveToFile(exeDir + rel);
}

// The pictures of the minimal game (without the sounds).
inline bool WriteMinimalPictures(const std::string& exeDir) {
  struct Picture {
    const char* rel;
    int w, h;
    plat::TColor colour;
  };
  static const Picture pictures[] = {
      {"lc\\wk.lc", 640, 128, kPanelColour},       {"lc\\title.lc", 640, 480, kTitleColour},
      {"lc\\sette.lc", 640, 480, kSettingsColour}, {"lc\\hozon.lc", 640, 480, kSaveColour},
      {"lc\\yomidasi.lc", 640, 480, kLoadColour},  {"lc\\nf.lc", 600, 400, kFaceColour},
  };
  for (const Picture& p : pictures)
    if (!WritePicture(exeDir, p.rel, p.w, p.h, p.colour)) return false;
  return true;
}

// Every file the shell needs to start and show its screens: the pictures,
// the two click sounds; no configuration (the defaults).
inline bool WriteMinimalGame(const std::string& exeDir) {
  return WriteMinimalPictures(exeDir) && plat::WriteFile(exeDir + "snd\\ok.wav", WaveBytes(kOkSoundMs)) &&
         plat::WriteFile(exeDir + "snd\\cancel.wav", WaveBytes(kCancelSoundMs));
}

// A fresh folder under /tmp with the game's subfolders, removed with the
// object. Ok() is false when it could not be made.
class TempGameFolder {
 public:
  explicit TempGameFolder(const std::string& prefix = "velmora-test") {
    std::string tmpl = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(tmpl.data())) return;
    dir_ = tmpl;
    std::error_code ec;
    for (const char* sub : {"lc", "lc_en", "sx", "sx_en", "data", "mus", "snd"})
      std::filesystem::create_directory(dir_ + "/" + sub, ec);
  }
  ~TempGameFolder() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;

  bool Ok() const { return !dir_.empty(); }
  // The real folder (no trailing slash) and the game's ExeDir form of it.
  const std::string& Dir() const { return dir_; }
  std::string ExeDir() const { return dir_ + "\\"; }
  // Real path of a relative game path ("lc\\title.lc").
  std::string Real(const std::string& rel) const { return plat::MapPath(ExeDir() + rel); }

 private:
  std::string dir_;
};

}  // namespace testgame
