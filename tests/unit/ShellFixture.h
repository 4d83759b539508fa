// A small game folder for the shell's tests: the minimal game and a few
// short MIDI tracks, in a fresh temporary folder, with the headless host and
// a main window on it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "support/GameFolder.h"

namespace shelltest {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The minimal game folder (support/GameFolder.h) with the title's and the
// first scene's tracks (one second each, both music sets).
struct GameFolder {
  testgame::TempGameFolder temp{"velmora-shell"};
  fs::path dir = temp.Dir();
  GameFolder() {
    EXPECT_TRUE(temp.Ok() && testgame::WriteMinimalGame(temp.ExeDir())) << "cannot write the minimal game";
    for (const char* name : {"vl_01.mid", "vl_01gm.mid", "vl_02.mid", "vl_11.mid", "vl_11gm.mid"})
      WriteBytes(dir / "mus" / name, testgame::MidiBytes(1000));
  }
  std::string ExeDir() const { return temp.ExeDir(); }
  fs::path Config() const { return dir / "data/mpgo00.ask"; }
};

// The host and a main window on the folder. The game runs on the host's
// thread after Start(); tests may also call the window directly while it is
// parked (or never started).
template <class HostT>
struct BasicShellGame {
  GameFolder folder;
  std::unique_ptr<TForm1> form;  // destroyed after the host has stopped
  HostT host;

  BasicShellGame() {
    host.SetExeDir(folder.ExeDir());
    form = std::make_unique<TForm1>(host);
    Form1 = form.get();
  }
  ~BasicShellGame() {
    host.Stop();
    Form1 = nullptr;
  }
  // FormCreate, the message loop, FormDestroy, as the program entry does.
  void Start() {
    host.Start([this] {
      form->FormCreate();
      host.Run(*form);
      form->FormDestroy();
    });
  }
  // Starts and runs until the title menu is up.
  void StartToTitle() {
    Start();
    // 31 logo frames, then the first title frame.
    ASSERT_TRUE(host.RunUntil([this] { return form->GameState == 2 && host.Presents.size() >= 32; }));
  }
  std::string Path(const char* rel) const { return form->ExeDir + rel; }
};
using ShellGame = BasicShellGame<plat::HeadlessHost>;

}  // namespace shelltest
