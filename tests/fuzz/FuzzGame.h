// Shared harness of the fuzz targets that run the real game on the headless
// host (libFuzzer gives no test framework: a broken rule aborts, and
// libFuzzer keeps the input that did it).
//
//   fuzz::GameFolder& folder = fuzz::GameFolder::Get();  // once per process
//   folder.Put("data\\mpgo00.ask", data, size);         // the input
//   fuzz::Session s(folder);
//   s.Boot();                                           // FormCreate, message loop
//   s.RunUntil([&] { return s.form->GameState == 2; }, 20000);
//
// The folder is a private copy of the built game's scripts and data, with
// its pictures, music and sounds linked (the game never writes those), so
// inputs reach the same scenes and battles as the shipped game. Each input
// puts its file in and the session restores every file the game may write.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessHost.h"
#include "support/GameFolder.h"

namespace fuzz {

namespace fs = std::filesystem;

// A broken rule: reported as a crash, the input kept.
[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::vector<uint8_t> v;
  plat::ReadFile(p.string(), v);
  return v;
}

class GameFolder {
 public:
  static GameFolder& Get() {
    static GameFolder* folder = new GameFolder;  // removed at exit, never destroyed
    return *folder;
  }

  const std::string& Dir() const { return dir_; }
  std::string ExeDir() const { return dir_ + "\\"; }
  fs::path Real(const std::string& rel) const { return plat::MapPath(ExeDir() + rel); }

  // Replaces a file by the input (a link is removed first, never written through).
  void Put(const std::string& rel, const uint8_t* data, size_t size) {
    const fs::path p = Real(rel);
    std::error_code ec;
    fs::remove(p, ec);
    if (!plat::WriteFile(ExeDir() + rel, std::vector<uint8_t>(data, data + size)))
      Finding("cannot write the fuzz input to " + p.string());
  }

  // Back to the state before any input: the files the game writes (save,
  // configuration and their temporaries) and the ones inputs replaced.
  void Restore() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_ + "/data", ec)) {
      const std::string name = e.path().filename().string();
      if (name.rfind("mpgo00.", 0) == 0) fs::remove(e.path(), ec);
    }
    for (const auto& [rel, bytes] : originals_) {
      const fs::path p = Real(rel);
      fs::remove(p, ec);
      if (!plat::WriteFile(ExeDir() + rel, bytes)) Finding("cannot restore " + p.string());
    }
  }

  // Remembers a file's shipped content so that Restore puts it back.
  void Keep(const std::string& rel) {
    if (shipped_ && !fs::is_regular_file(Real(rel))) Finding("no shipped file " + Real(rel).string() + " to fuzz");
    originals_.push_back({rel, ReadAll(Real(rel))});
  }

  bool HasShippedContent() const { return shipped_; }

 private:
  GameFolder() {
    char tmpl[] = "/tmp/velmora-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) Finding("cannot make a temporary game folder");
    dir_ = tmpl;
    const fs::path src = VELMORA_GAME_DIR;
    shipped_ = fs::exists(src / "lc" / "wk.lc") && fs::exists(src / "sx" / "snr_01.sx");
    std::error_code ec;
    for (const char* sub : {"lc", "mus", "snd"}) {
      if (shipped_ && fs::is_directory(src / sub))
        fs::create_directory_symlink(fs::absolute(src / sub), dir_ + "/" + sub, ec);
      else
        fs::create_directory(dir_ + "/" + sub, ec);
    }
    for (const char* sub : {"sx", "data"}) {
      if (!fs::create_directory(dir_ + "/" + sub, ec) || ec) Finding("cannot make " + dir_ + "/" + sub);
      if (!shipped_) continue;
      // Every file of the folder: without `recursive` a folder copy copies nothing.
      fs::copy(src / sub, dir_ + "/" + sub, fs::copy_options::overwrite_existing | fs::copy_options::recursive, ec);
      if (ec) Finding("cannot copy " + (src / sub).string() + ": " + ec.message());
    }
    if (shipped_) {
      // The targets feed these files: a folder without them fuzzes nothing.
      for (const char* rel : {"sx/snr_01.sx", "data/mpgo01.aik", "data/mpgo01.drm", "data/mpgo01.hzk"})
        if (!fs::is_regular_file(fs::path(dir_) / rel)) Finding(std::string("the game folder copy lacks ") + rel);
    } else {
      WriteMinimal();
    }
    // A file of the shipped data a user left behind must not count.
    Restore();
    std::atexit([] { Get().RemoveFolder(); });
  }

  void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Without the built content: the few pictures the shell needs.
  void WriteMinimal() { testgame::WriteMinimalPictures(ExeDir()); }

  std::string dir_;
  bool shipped_ = false;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> originals_;
};

// The main window with a hook: the first frame runs `First` instead of the
// logo, inside the host's dispatch, so an error in it is shown and recovered
// from exactly as in play.
class FuzzForm : public TForm1 {
 public:
  using TForm1::TForm1;
  std::function<void(TForm1&)> First;
  bool FirstDone = false;

  void FrameLoop() override {
    if (First) {
      auto first = std::move(First);
      First = nullptr;
      FirstDone = true;
      first(*this);
      return;
    }
    TForm1::FrameLoop();
  }
};

// One run of the game on a fresh host and main window.
class Session {
 public:
  explicit Session(GameFolder& folder) : folder_(folder) {
    host.SetExeDir(folder.ExeDir());
    host.SetCurrentTimeSeconds(1700000000);
    form = std::make_unique<FuzzForm>(host);
    Form1 = form.get();
  }
  ~Session() {
    host.Stop();
    Form1 = nullptr;
    form.reset();
    folder_.Restore();
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // FormCreate, the message loop and FormDestroy, as the program entry runs
  // them; `first` (if any) replaces the logo as the first frame.
  void Boot(std::function<void(TForm1&)> first = nullptr) {
    form->First = std::move(first);
    FuzzForm* f = form.get();
    plat::HeadlessHost* h = &host;
    // Nothing may escape the message loop: what does is in BodyError().
    host.Start([f, h] {
      f->FormCreate();
      h->Run(*f);
      f->FormDestroy();
    });
  }

  bool RunUntil(std::function<bool()> cond, uint32_t maxMs) { return host.RunUntil(std::move(cond), maxMs); }

  // The game shows a message box only for a file it could not use; the
  // harness knows which runs may show one.
  bool ShowedMessage() const { return !host.MessageBoxes.empty(); }
  std::string Messages() const {
    std::string all;
    for (const std::string& m : host.MessageBoxes) all += plat::FromSjis(m) + " | ";
    return all;
  }

  plat::HeadlessHost host;
  std::unique_ptr<FuzzForm> form;

 private:
  GameFolder& folder_;
};

// A small deterministic generator for the clicks a run makes, seeded from
// the input, so that a kept input replays the same way.
struct Clicks {
  uint32_t state;
  Clicks(const uint8_t* data, size_t size) : state(2166136261u) {
    for (size_t i = 0; i < size; ++i) state = (state ^ data[i]) * 16777619u;
  }
  uint32_t Next(uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  }
};

// Which states the game settles in when a sequence ends: a screen that
// answers the mouse.
inline bool AnswersTheMouse(int s) {
  return s == 2 || s == 3 || s == 41 || s == 50 || s == 51 || s == 52 || (s >= 5 && s <= 15) || s == 30 || s == 31 ||
         s == 40 || s == 42;
}

}  // namespace fuzz
