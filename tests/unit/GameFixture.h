// A fixture for headless game tests: a fresh game folder of its own, the
// headless host, and the main window on it.
//
//   class TitleTest : public GameFixture {};
//   TEST_F(TitleTest, NewGameStartsTheFirstScene) {
//     WriteMinimalAssets();
//     WriteText("sx\\snr_01.sx", {"...", "..."});
//     Boot();                                   // FormCreate + message loop
//     ASSERT_TRUE(RunUntilState(2, 10000));     // the title menu
//     host.Click(320, 250);
//     ASSERT_TRUE(RunUntilState(4, 5000));
//   }
//
// Relative paths use backslashes like the game ("lc\\title.lc"). The host's
// ExeDir is the folder as a game path (Dir() + "\\"); MapPath turns game
// paths into real ones. TearDown stops the game thread before the form is
// destroyed, so the game's stack unwinds while its object still exists.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "MinimalAssets.h"
#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessHost.h"

class GameFixture : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    char tmpl[] = "/tmp/velmora-test-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr) << "cannot make a temporary game folder";
    dir_ = tmpl;
    for (const char* sub : {"lc", "sx", "data", "mus", "snd"}) std::filesystem::create_directory(dir_ + "/" + sub);
    host.SetExeDir(dir_ + "\\");
    host.SetCurrentTimeSeconds(1700000000);
    form = std::make_unique<TForm1>(host);
    Form1 = form.get();
  }

  void TearDown() override {
    host.Stop();
    Form1 = nullptr;
    form.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  // The real folder (no trailing slash) and the game's ExeDir form of it.
  const std::string& Dir() const { return dir_; }
  std::string ExeDir() const { return dir_ + "\\"; }
  // Real path of a relative game path ("lc\\title.lc").
  std::string Real(const std::string& rel) const { return plat::MapPath(ExeDir() + rel); }

  // ---- writing fixture files

  void WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(plat::WriteFile(ExeDir() + rel, bytes)) << "cannot write " << rel;
  }

  // Lines given in UTF-8, written in Shift-JIS joined with CR LF (and a final CR LF).
  void WriteText(const std::string& rel, std::initializer_list<std::string> utf8Lines) {
    WriteText(rel, std::vector<std::string>(utf8Lines));
  }
  void WriteText(const std::string& rel, const std::vector<std::string>& utf8Lines) {
    std::string all;
    for (const std::string& l : utf8Lines) all += plat::ToSjis(l) + "\r\n";
    WriteBytes(rel, std::vector<uint8_t>(all.begin(), all.end()));
  }

  void WritePicture(const std::string& rel, int w, int h, plat::TColor colour) {
    plat::Bitmap b(w, h);
    b.FillRect(0, 0, w, h, colour);
    WriteBitmap(rel, b);
  }
  void WriteBitmap(const std::string& rel, const plat::Bitmap& b) {
    ASSERT_TRUE(b.SaveToFile(ExeDir() + rel)) << "cannot write " << rel;
  }

  // A silent PCM wave (8 kHz, 8-bit mono) lasting ms milliseconds.
  void WriteWave(const std::string& rel, uint32_t ms) { WriteBytes(rel, WaveBytes(ms)); }

  // A one-track Standard MIDI File whose last event is at ms milliseconds
  // (division 500 ticks per quarter at 500000 us per quarter: 1 tick = 1 ms).
  void WriteMidi(const std::string& rel, uint32_t ms) { WriteBytes(rel, MidiBytes(ms)); }

  // Every file the shell needs to start and show its screens: the panel
  // frame, the title, settings and save/load pictures, the face sheet, the
  // two click sounds and an empty configuration (defaults).
  void WriteMinimalAssets() {
    ASSERT_TRUE(WriteMinimalPictures(ExeDir())) << "cannot write the minimal pictures";
    WriteWave("snd\\ok.wav", 200);
    WriteWave("snd\\cancel.wav", 150);
  }

#ifdef VELMORA_GAME_DIR
  // The built game folder's assets linked (or copied) into the fixture's
  // folder, without its settings and save (mpgo00.*), so the game starts
  // from its defaults. A file a test breaks or writes must be replaced, not
  // written through the link. False when the content is not built.
  bool CopyShippedGame() {
    namespace fs = std::filesystem;
    const fs::path game = VELMORA_GAME_DIR;
    if (!fs::exists(game / "sx" / "snr_01.sx")) return false;
    for (const char* sub : {"lc", "sx", "data", "mus", "snd"})
      for (const auto& e : fs::directory_iterator(game / sub)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("mpgo00.", 0) == 0) continue;
        const fs::path to = fs::path(dir_) / sub / name;
        std::error_code ec;
        fs::create_hard_link(e.path(), to, ec);
        if (ec) fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
      }
    return true;
  }
#endif

  // ---- running

  // Runs FormCreate and then the message loop on the game thread; returns
  // with the game parked at its first host call.
  void Boot() {
    TForm1* f = form.get();
    plat::HeadlessHost* h = &host;
    host.Start([f, h] {
      f->FormCreate();
      h->Run(*f);
    });
  }

  bool RunUntilState(int state, uint32_t maxMs = 600000) {
    TForm1* f = form.get();
    return host.RunUntil([f, state] { return f->GameState == state; }, maxMs);
  }

 public:
  // ---- file builders (also usable without the fixture's folder)

  static std::vector<uint8_t> WaveBytes(uint32_t ms) {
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

  static std::vector<uint8_t> MidiBytes(uint32_t ms) {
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

 private:
  std::string dir_;
};
