// A fixture for headless game tests: a fresh game folder of its own
// (support/GameFolder.h), the headless host, and the main window on it.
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

#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessHost.h"
#include "support/GameFolder.h"

class GameFixture : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  std::unique_ptr<TForm1> form;

  void SetUp() override {
    folder_ = std::make_unique<testgame::TempGameFolder>("velmora-test");
    ASSERT_TRUE(folder_->Ok()) << "cannot make a temporary game folder";
    dir_ = folder_->Dir();
    host.SetExeDir(dir_ + "\\");
    host.SetCurrentTimeSeconds(1700000000);
    form = std::make_unique<TForm1>(host);
    Form1 = form.get();
  }

  void TearDown() override {
    host.Stop();
    Form1 = nullptr;
    form.reset();
    folder_.reset();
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
    ASSERT_TRUE(testgame::WritePicture(ExeDir(), rel, w, h, colour)) << "cannot write " << rel;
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
  void WriteMinimalAssets() { ASSERT_TRUE(testgame::WriteMinimalGame(ExeDir())) << "cannot write the minimal game"; }

#ifdef VELMORA_GAME_DIR
  // The built game folder's assets linked (or copied) into the fixture's
  // folder, without its settings and save (mpgo00.*), so the game starts
  // from its defaults. A file a test breaks or writes must be replaced, not
  // written through the link. False when the content is not built.
  bool CopyShippedGame() {
    namespace fs = std::filesystem;
    const fs::path game = VELMORA_GAME_DIR;
    if (!fs::exists(game / "sx" / "snr_01.sx")) return false;
    for (const char* sub : {"lc", "lc_en", "sx", "sx_en", "data", "mus", "snd"})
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

  static std::vector<uint8_t> WaveBytes(uint32_t ms) { return testgame::WaveBytes(ms); }
  static std::vector<uint8_t> MidiBytes(uint32_t ms) { return testgame::MidiBytes(ms); }

 private:
  std::unique_ptr<testgame::TempGameFolder> folder_;
  std::string dir_;
};
