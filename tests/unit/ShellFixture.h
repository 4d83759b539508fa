// A small game folder for the shell's tests: the pictures the title,
// settings and panel need, a short wave and a short MIDI track, in a fresh
// temporary folder, with the headless host and a main window on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"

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

// A plain picture of one colour with a few marks, saved as a BMP.
inline void WritePicture(const fs::path& p, int w, int h, plat::TColor c) {
  fs::create_directories(p.parent_path());
  plat::Bitmap b(w, h);
  b.FillRect(0, 0, w, h, c);
  ASSERT_TRUE(b.SaveToFile(p.string())) << p;
}

// 8 kHz, 8-bit mono silence of `ms` milliseconds.
inline std::vector<uint8_t> Wave(uint32_t ms) {
  const uint32_t n = ms * 8;
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) w.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    w.push_back(uint8_t(v));
    w.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* s) { w.insert(w.end(), s, s + 4); };
  tag("RIFF");
  u32(36 + n);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  tag("data");
  u32(n);
  w.insert(w.end(), n, 128);
  return w;
}

// A format-0 MIDI file: 120 bpm, 96 ticks a beat, one note of two beats
// (one second) and the end of the track.
inline std::vector<uint8_t> Midi() {
  return {'M',  'T',  'h',  'd', 0, 0, 0,  6,    0,    0,    0,    1,    0,    96,   'M',
          'T',  'r',  'k',  0,   0, 0, 20, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // tempo 500000 us a beat
          0x00, 0x90, 60,   100,                                                      // note on
          0x81, 0x40, 0x80, 60,  0,                                                   // 192 ticks later: note off
          0x00, 0xFF, 0x2F, 0x00};                                                    // end of track
}

struct GameFolder {
  fs::path dir;
  GameFolder() {
    char tmpl[] = "/tmp/velmora-shell-XXXXXX";
    dir = mkdtemp(tmpl);
    WritePicture(dir / "lc/wk.lc", 640, 128, plat::RGB(40, 30, 20));
    WritePicture(dir / "lc/title.lc", 640, 480, plat::RGB(0, 0, 96));
    WritePicture(dir / "lc/sette.lc", 640, 480, plat::RGB(0, 96, 0));
    WritePicture(dir / "lc/hozon.lc", 640, 480, plat::RGB(96, 0, 0));
    WritePicture(dir / "lc/yomidasi.lc", 640, 480, plat::RGB(96, 0, 96));
    WriteBytes(dir / "snd/ok.wav", Wave(500));
    WriteBytes(dir / "snd/cancel.wav", Wave(300));
    for (const char* name : {"vl_01.mid", "vl_01gm.mid", "vl_02.mid", "vl_11.mid", "vl_11gm.mid"})
      WriteBytes(dir / "mus" / name, Midi());
    fs::create_directories(dir / "data");
  }
  ~GameFolder() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string ExeDir() const { return dir.string() + "\\"; }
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
