// The real host on SDL's offscreen video driver and dummy audio driver:
// mouse events to the game's handlers, the message loop, music notices at
// the end of a track, blocking waves, sleeping, and the single-instance lock.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/ProcStatus.h"
#include "platform/MediaInfo.h"
#include "platform/MessagePanel.h"
#include "platform/Platform.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlTestHooks.h"

namespace fs = std::filesystem;
using plat::MouseButton;

namespace {

// Records the handler calls as short words.
struct Recorder : plat::EventSink {
  std::vector<std::string> log;
  std::vector<uint32_t> notifyTimes;
  plat::Host* host = nullptr;
  std::function<void()> onFrame;
  std::function<void()> onClick;
  int frames = 0;

  static const char* Name(MouseButton b) { return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M"; }
  void Image1Click() override {
    log.push_back("click");
    if (onClick) onClick();
  }
  void Image1DblClick() override { log.push_back("dbl"); }
  void Image1MouseDown(MouseButton b) override { log.push_back(std::string("down ") + Name(b)); }
  void Image1MouseUp(MouseButton b) override { log.push_back(std::string("up ") + Name(b)); }
  void KeyDown(plat::Key k) override { log.push_back("key " + std::to_string(int(k))); }
  void KeyUp(plat::Key k) override { log.push_back("release " + std::to_string(int(k))); }
  void MPNotify(bool ok) override {
    log.push_back(ok ? "notify ok" : "notify failed");
    notifyTimes.push_back(host ? host->GetTickCount() : 0);
  }
  void FrameLoop() override {
    ++frames;
    if (onFrame) onFrame();
  }
  void HandlerAbandoned(bool outermost) override {
    log.push_back(outermost ? "abandoned outermost" : "abandoned nested");
  }
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
  return s;
}

// A Standard MIDI File of one note lasting `ticks` (96 per beat, 120 bpm:
// 96 ticks = 500 ms) then the end of the track.
std::vector<uint8_t> OneNoteMidi(uint32_t ticks) {
  std::vector<uint8_t> trk = {0x00, 0xC0, 0x00, 0x00, 0x90, 0x3C, 0x64};
  std::vector<uint8_t> vlq;
  for (uint32_t v = ticks;; v >>= 7) {
    vlq.insert(vlq.begin(), uint8_t((v & 0x7F) | (vlq.empty() ? 0 : 0x80)));
    if (v < 0x80) break;
  }
  trk.insert(trk.end(), vlq.begin(), vlq.end());
  for (uint8_t b : {0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}) trk.push_back(b);
  std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
  const uint32_t n = uint32_t(trk.size());
  for (int s : {24, 16, 8, 0}) f.push_back(uint8_t(n >> s));
  f.insert(f.end(), trk.begin(), trk.end());
  return f;
}

// A mono 16-bit wave of `ms` milliseconds at 22050 Hz.
std::vector<uint8_t> Wave(uint32_t ms) {
  const uint32_t frames = 22050 * ms / 1000, data = frames * 2;
  std::vector<uint8_t> f;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f.push_back(uint8_t(v >> (8 * i)));
  };
  f.insert(f.end(), {'R', 'I', 'F', 'F'});
  put(36 + data, 4);
  f.insert(f.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(22050, 4), put(44100, 4), put(2, 2), put(16, 2);
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  put(data, 4);
  for (uint32_t i = 0; i < frames; ++i) put(uint16_t(int16_t((i % 50) * 300 - 7500)), 2);
  return f;
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class SdlHostTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // No real display: the message box is the one drawn in the window,
    // answered by the input a test pushes.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("velmora-host-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    host_ = plat::CreateSdlHost();
    sink_.host = host_.get();
    host_->SetSink(&sink_);
    host_->Repaint();  // shows the window
    host_->ProcessMessages();
    sink_.log.clear();
  }
  void TearDown() override {
    host_.reset();
    fs::remove_all(dir_);
  }
  // Processes messages until cond() holds or ms pass; true when it held.
  bool PumpUntil(const std::function<bool()>& cond, uint32_t ms) {
    const uint32_t end = host_->GetTickCount() + ms;
    while (!cond()) {
      if (int32_t(host_->GetTickCount() - end) >= 0) return false;
      host_->WaitAndProcessMessages(host_->GetTickCount() + 5);
    }
    return true;
  }
  void PumpFor(uint32_t ms) {
    PumpUntil([] { return false; }, ms);
  }
  std::string Midi(const std::string& name, uint32_t ticks) {
    const fs::path p = dir_ / name;
    WriteBytes(p, OneNoteMidi(ticks));
    return p.string();
  }

  fs::path dir_;
  std::unique_ptr<plat::Host> host_;
  Recorder sink_;
};

// ------------------------------------------------------------------ mouse

struct Btn {
  int button;  // 1 left, 2 middle, 3 right; 0 = a move
  bool down;
  int x, y, clicks;
};

TEST_F(SdlHostTest, ButtonsBecomeTheFourHandlersInWindowOrder) {
  struct Case {
    const char* what;
    std::vector<Btn> events;
    const char* expected;
  } cases[] = {
      {"single click", {{1, true, 100, 100, 1}, {1, false, 100, 100, 1}}, "down L, click, up L"},
      {"double click: one click, one double click",
       {{1, true, 100, 100, 1}, {1, false, 100, 100, 1}, {1, true, 100, 100, 2}, {1, false, 100, 100, 2}},
       "down L, click, up L, dbl, down L, up L"},
      {"third quick press is a plain click again",
       {{1, true, 9, 9, 1},
        {1, false, 9, 9, 1},
        {1, true, 9, 9, 2},
        {1, false, 9, 9, 2},
        {1, true, 9, 9, 3},
        {1, false, 9, 9, 3}},
       "down L, click, up L, dbl, down L, up L, down L, click, up L"},
      {"released off the picture: no click", {{1, true, 100, 100, 1}, {1, false, 700, 100, 1}}, "down L, up L"},
      {"pressed off the picture: nothing", {{1, true, -3, 100, 1}, {1, false, 100, 100, 1}}, ""},
      {"edge pixels are on the picture", {{1, true, 639, 479, 1}, {1, false, 0, 0, 1}}, "down L, click, up L"},
      {"right press and release are separate", {{3, true, 50, 60, 1}, {3, false, 50, 60, 1}}, "down R, up R"},
      {"right release off the picture still arrives", {{3, true, 50, 60, 1}, {3, false, 900, 60, 1}}, "down R, up R"},
      {"middle button", {{2, true, 50, 60, 1}, {2, false, 50, 60, 1}}, "down M, up M"},
  };
  for (const Case& c : cases) {
    sink_.log.clear();
    for (const Btn& b : c.events) plat::sdltest::PushButton(b.button, b.down, b.x, b.y, b.clicks);
    host_->ProcessMessages();
    EXPECT_EQ(Join(sink_.log), c.expected) << c.what;
  }
}

// The keyboard and the wheel: each key as the game's Key, Alt+Enter as the
// full screen key, repeats only for the keys that step, a notch a press.
TEST_F(SdlHostTest, KeysAndTheWheelBecomeTheGamesKeys) {
  using plat::Key;
  const auto k = [](Key key) { return "key " + std::to_string(int(key)); };
  const auto r = [](Key key) { return "release " + std::to_string(int(key)); };
  struct Case {
    const char* name;
    bool alt;
    Key key;
    bool repeats;
  } cases[] = {
      {"Return", false, Key::Confirm, false},
      {"Keypad Enter", false, Key::Confirm, false},
      {"Space", false, Key::Confirm, false},
      {"Escape", false, Key::Cancel, false},
      {"Up", false, Key::Up, true},
      {"Down", false, Key::Down, true},
      {"Left", false, Key::Left, true},
      {"Right", false, Key::Right, true},
      {"Left Ctrl", false, Key::Race, false},
      {"Right Ctrl", false, Key::Race, false},
      {"PageUp", false, Key::PageUp, true},
      {"PageDown", false, Key::PageDown, true},
      {"D", false, Key::Danger, false},
      {"I", false, Key::Info, false},
      {"F11", false, Key::FullScreen, false},
      {"Return", true, Key::FullScreen, false},
      {"F12", false, Key::Screenshot, false},
      {"=", false, Key::Bigger, false},
      {"Keypad +", false, Key::Bigger, false},
      {"-", false, Key::Smaller, false},
      {"Keypad -", false, Key::Smaller, false},
  };
  for (const Case& c : cases) {
    sink_.log.clear();
    plat::sdltest::PushKey(c.name, true, c.alt);
    plat::sdltest::PushKey(c.name, true, c.alt, true);
    plat::sdltest::PushKey(c.name, false, c.alt);
    host_->ProcessMessages();
    const std::string want = c.repeats ? k(c.key) + ", " + k(c.key) + ", " + r(c.key) : k(c.key) + ", " + r(c.key);
    EXPECT_EQ(Join(sink_.log), want) << c.name << (c.alt ? " with Alt" : "");
  }
  sink_.log.clear();
  plat::sdltest::PushKey("Q", true);  // not one of the game's
  plat::sdltest::PushWheel(2);
  plat::sdltest::PushWheel(-1);
  host_->ProcessMessages();
  EXPECT_EQ(Join(sink_.log), k(Key::WheelUp) + ", " + k(Key::WheelUp) + ", " + k(Key::WheelDown));
}

TEST_F(SdlHostTest, CursorPositionFollowsTheLastMoveEvenOffThePicture) {
  int x = 0, y = 0;
  plat::sdltest::PushMotion(321, 123);
  host_->ProcessMessages();
  host_->GetCursorPos(x, y);
  EXPECT_EQ(x, 321);
  EXPECT_EQ(y, 123);
  plat::sdltest::PushMotion(-7, 500);
  host_->ProcessMessages();
  host_->GetCursorPos(x, y);
  EXPECT_EQ(x, -7);
  EXPECT_EQ(y, 500);
}

// ------------------------------------------------------------------ loop

TEST_F(SdlHostTest, RunCallsTheFrameLoopWhenIdleAndEndsOnQuit) {
  sink_.onFrame = [&] {
    if (sink_.frames == 3) plat::sdltest::PushButton(1, true, 10, 10);
    if (sink_.frames == 4) plat::sdltest::PushButton(1, false, 10, 10);
    if (sink_.frames == 6) plat::sdltest::PushQuit();
  };
  host_->Run(sink_);
  EXPECT_TRUE(host_->Terminated());
  EXPECT_EQ(sink_.frames, 6);  // the quit is seen before another frame runs
  EXPECT_EQ(Join(sink_.log), "down L, click, up L");
}

TEST_F(SdlHostTest, AnExceptionInAHandlerIsShownAndTheLoopGoesOn) {
  sink_.onClick = [] { throw plat::Error("Cannot open file \"x.lc\""); };
  plat::sdltest::PushButton(1, true, 10, 10);
  plat::sdltest::PushButton(1, false, 10, 10);
  plat::sdltest::PushKey("Return");  // answers the box
  plat::sdltest::PushButton(3, true, 10, 10);
  host_->ProcessMessages();
  EXPECT_EQ(Join(sink_.log), "down L, click, abandoned outermost, up L, down R");
}

// The machine's own lateness, measured beside the host: the host's sleep
// pattern with nothing of the host around it (sleep to within a millisecond
// of the deadline, then naps of 100 us) on the same tick count. A busy
// machine makes both late alike; the host's sleep must keep up with it.
void BareSleepUntil(plat::Host& h, uint32_t deadline) {
  for (;;) {
    const uint32_t now = h.GetTickCount();
    if (int32_t(now - deadline) >= 0) return;
    if (deadline - now > 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(deadline - now - 1));
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// A thread sleeping `ms` in steps of 5 ms (as an audio device's thread
// waits out its buffers) beside whatever the test does meanwhile; Took()
// is how long that took on this machine now. Waits for the sound thread
// are held to it with a margin.
class Beside {
 public:
  explicit Beside(uint32_t ms)
      : start_(Clock::now()), thread_([this, ms] {
          for (uint32_t t = 0; t < ms; t += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
          took_ = uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
        }) {}
  ~Beside() {
    if (thread_.joinable()) thread_.join();
  }
  uint32_t Took() {
    if (thread_.joinable()) thread_.join();
    return took_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_;
  uint32_t took_ = 0;
  std::thread thread_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kTimingMeans = false;
#else
constexpr bool kTimingMeans = true;
#endif

TEST_F(SdlHostTest, SleepUntilIsPunctualWithoutSpinning) {
  // Host and reference sleeps take turns, so both meet the same load.
  int punctual = 0, punctualBare = 0;
  double cpuMs = 0, cpuBareMs = 0, wallMs = 0;
  for (int i = 0; i < 20; ++i)
    for (const bool bare : {false, true}) {
      const std::clock_t cpu0 = std::clock();
      const uint32_t start = host_->GetTickCount(), deadline = start + 20;
      if (bare)
        BareSleepUntil(*host_, deadline);
      else
        host_->SleepUntil(deadline);
      const uint32_t now = host_->GetTickCount();
      const double cpu = 1000.0 * double(std::clock() - cpu0) / CLOCKS_PER_SEC;
      ASSERT_GE(int32_t(now - deadline), 0) << "returned early";
      (bare ? punctualBare : punctual) += now - deadline <= 1 ? 1 : 0;
      (bare ? cpuBareMs : cpuMs) += cpu;
      if (!bare) wallMs += now - start;
    }
  // Under the sanitizers the host's last-millisecond spin is instrumented
  // and the whole suite runs beside it, so its punctuality says nothing
  // there: the sleeps still run (and are checked for returning early), the
  // figures are judged in the plain build.
  if (kTimingMeans) {
    EXPECT_GE(punctual, punctualBare - 4)
        << "of 20 sleeps, " << punctual << " ended within 1 ms, of the reference's " << punctualBare;
    // (The process's CPU time counts the sound thread too, alike in both.)
    EXPECT_LT(cpuMs, cpuBareMs + 0.25 * wallMs)
        << "sleeps of " << wallMs << " ms used " << cpuMs << " ms of CPU, the reference's " << cpuBareMs << " ms";
  }
  // A deadline already passed (also across the wrap of the tick count)
  // returns at once: far sooner than a sleep of 20 ms beside it.
  const uint32_t t = host_->GetTickCount();
  host_->SleepUntil(t - 5);
  host_->SleepUntil(t - 0x7FFFFFFFu);
  const uint32_t passed = host_->GetTickCount() - t;
  const uint32_t t20 = host_->GetTickCount();
  host_->SleepUntil(t20 + 20);
  EXPECT_LT(passed, host_->GetTickCount() - t20);
}

// ------------------------------------------------------------------ screen

// Each repaint of a changed screen sends the window's surface while the
// game goes on drawing. The offscreen driver writes the whole surface to a
// file at every send, as the window would show it: a run of repaints with
// no message processed between them (sends overlapping the drawing of the
// next picture) must give each changed picture once, whole and in order.
TEST_F(SdlHostTest, EveryChangedPictureReachesTheWindowWholeAndInOrder) {
  const fs::path frames = dir_ / "frames", before = fs::current_path();
  fs::create_directories(frames);
  fs::current_path(frames);
  // No send in flight while the environment changes: the sender thread's
  // driver reads it, and setenv beside a getenv on another thread can crash.
  host_->ProcessMessages();
  setenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES", "1", 1);
  // Made beforehand, so that the repaints follow each other at once: whole
  // pictures, one changed row, the last rows, and one repaint with nothing
  // changed (nothing sent).
  plat::Bitmap& screen = host_->Screen();
  std::vector<plat::Bitmap> pictures;
  uint32_t seed = 1;
  plat::Bitmap next = screen;
  auto noise = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      uint32_t* row = next.Row(y);
      for (int x = 0; x < next.Width(); ++x) row[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
  };
  for (int i = 0; i < 8; ++i) {
    if (i == 3)
      noise(200, 201);
    else if (i == 5)
      noise(470, 480);
    else if (i != 6)
      noise(0, next.Height());
    pictures.push_back(next);
  }
  std::vector<plat::Bitmap> sent;
  for (const plat::Bitmap& p : pictures) {
    if (sent.empty() || std::memcmp(sent.back().Pixels(), p.Pixels(), size_t(p.Width()) * p.Height() * 4) != 0)
      sent.push_back(p);
    plat::BitBlt(screen, 0, 0, p.Width(), p.Height(), p, 0, 0);
    host_->Repaint();
  }
  host_->ProcessMessages();  // the last send has ended
  unsetenv("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES");
  fs::current_path(before);

  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(frames)) files.push_back(f.path());
  std::sort(files.begin(), files.end());  // numbered in the order sent
  ASSERT_EQ(files.size(), sent.size());
  for (size_t i = 0; i < files.size(); ++i) {
    std::ifstream in(files[i], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plat::Bitmap shown;
    shown.LoadFromMemory(bytes.data(), bytes.size(), files[i].filename().string());
    ASSERT_EQ(shown.Width(), sent[i].Width());
    ASSERT_EQ(shown.Height(), sent[i].Height());
    int wrongRows = 0;
    for (int y = 0; y < shown.Height(); ++y)
      wrongRows += std::memcmp(shown.Row(y), sent[i].Row(y), size_t(shown.Width()) * 4) != 0;
    EXPECT_EQ(wrongRows, 0) << "send " << i << " (" << files[i].filename() << ")";
  }
}

// ------------------------------------------------------------------ message box

// The box in the window is modal: input pushed before it is read by the box
// until one answers it; what follows the answer reaches the game.
TEST_F(SdlHostTest, TheMessageBoxInTheWindowTakesInputUntilItIsAnswered) {
  const std::string text = plat::ToSjis("かけんがな");
  const plat::MessagePanel panel(text);
  const int okX = (panel.Button().l + panel.Button().r) / 2, okY = (panel.Button().t + panel.Button().b) / 2;
  const int besideX = panel.Button().r + 10;
  struct Case {
    const char* what;
    std::function<void()> push;  // up to and including the answer
    bool closes;
  } cases[] = {
      {"a click on OK",
       [&] {
         plat::sdltest::PushButton(1, true, okX, okY);
         plat::sdltest::PushButton(1, false, okX, okY);
       },
       false},
      {"pressed on OK, released beside it: no answer; then Enter",
       [&] {
         plat::sdltest::PushButton(1, true, okX, okY);
         plat::sdltest::PushButton(1, false, besideX, okY);
         plat::sdltest::PushKey("Return");
       },
       false},
      {"a click beside OK and a repeat of a held key: no answer; then Space",
       [&] {
         plat::sdltest::PushButton(1, true, besideX, okY);
         plat::sdltest::PushButton(1, false, besideX, okY);
         plat::sdltest::PushButton(3, true, 10, 10);
         plat::sdltest::PushButton(3, false, 10, 10);
         plat::sdltest::PushKey("Return", true, false, true);  // a held key's repeat
         plat::sdltest::PushKey("A");
         plat::sdltest::PushKey("Space");
       },
       false},
      {"Escape", [] { plat::sdltest::PushKey("Escape"); }, false},
      {"Keypad Enter", [] { plat::sdltest::PushKey("Keypad Enter"); }, false},
      {"a close request waits for the answer",
       [] {
         plat::sdltest::PushQuit();
         plat::sdltest::PushKey("Return");
       },
       true},
  };
  for (const Case& c : cases) {
    TearDown();  // a new host each time
    SetUp();
    c.push();
    plat::sdltest::PushButton(3, true, 10, 10);  // after the answer: the game's
    plat::sdltest::PushButton(3, false, 10, 10);
    host_->MessageBox(text);
    EXPECT_EQ(plat::sdltest::QueuedInput(), 2) << c.what;
    host_->ProcessMessages();
    EXPECT_EQ(Join(sink_.log), "down R, up R") << c.what;
    EXPECT_EQ(host_->Terminated(), c.closes) << c.what;
  }
  TearDown();
  SetUp();

  // A press made before the box: its release goes nowhere, so no click.
  plat::sdltest::PushButton(1, true, 10, 10);
  host_->ProcessMessages();
  plat::sdltest::PushButton(1, false, 10, 10);
  plat::sdltest::PushKey("Return");
  host_->MessageBox(text);
  host_->ProcessMessages();
  EXPECT_EQ(Join(sink_.log), "down L");
}

// ------------------------------------------------------------------ music

TEST_F(SdlHostTest, TheEndOfATrackIsNoticedWhenItsLastEventIsReached) {
  host_->MidiOpen(Midi("a.mid", 58));  // 302 ms
  const uint32_t start = host_->GetTickCount();
  Beside reference(302);
  host_->MidiPlay(true);
  EXPECT_TRUE(host_->MidiPlaying());
  ASSERT_TRUE(PumpUntil([&] { return !sink_.log.empty(); }, 5000)) << "no notice";
  EXPECT_EQ(Join(sink_.log), "notify ok");
  const uint32_t took = sink_.notifyTimes[0] - start;
  EXPECT_GE(took, 250u);
  // (FluidSynth's own "done" would come about two seconds after the last note.)
  const uint32_t ref = reference.Took();
  EXPECT_LE(took, ref + 600) << "the notice came " << took << " ms after the start of a 302 ms track (" << ref
                             << " ms for 302 ms of sleeps beside it)";
  EXPECT_FALSE(host_->MidiPlaying());

  // Played again at its end, it starts from the beginning.
  sink_.log.clear();
  const uint32_t again = host_->GetTickCount();
  host_->MidiPlay(true);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.log.empty(); }, 3000));
  EXPECT_GE(sink_.notifyTimes.back() - again, 250u);
}

TEST_F(SdlHostTest, AStoppedTrackGivesNoSuccessAndResumesWhereItStood) {
  host_->MidiOpen(Midi("b.mid", 192));  // 1000 ms
  host_->MidiPlay(true);
  PumpFor(600);
  host_->MidiStop(false);
  EXPECT_FALSE(host_->MidiPlaying());
  PumpFor(900);  // well past the end had it gone on
  for (const auto& s : sink_.log) EXPECT_NE(s, "notify ok");
  sink_.log.clear();
  const uint32_t resumed = host_->GetTickCount();
  Beside reference(400);
  host_->MidiPlay(true);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.log.empty(); }, 5000));
  EXPECT_EQ(Join(sink_.log), "notify ok");
  const uint32_t rest = sink_.notifyTimes.back() - resumed;
  EXPECT_GE(rest, 250u);
  // Started over it would run 1000 ms; the rest is about 400.
  const uint32_t ref = reference.Took();
  EXPECT_LE(rest, ref + 400) << "resumed track ran " << rest << " ms of 1000 (" << ref
                             << " ms for 400 ms of sleeps beside it): it started over";
}

// Minimised, the window's music holds still and goes on where it stood when
// the window comes back; with the option off it plays on.
TEST_F(SdlHostTest, MusicPausesWhileTheWindowIsMinimised) {
  host_->MidiOpen(Midi("p.mid", 192));  // 1000 ms
  host_->MidiPlay(true);
  PumpFor(300);
  plat::sdltest::PushWindowShown(false);
  PumpFor(1500);  // well past the end had it gone on
  for (const auto& s : sink_.log) EXPECT_NE(s, "notify ok");
  const uint32_t shown = host_->GetTickCount();
  Beside rested(700);  // what is left of the track, slept beside it
  plat::sdltest::PushWindowShown(true);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.log.empty(); }, 3000));
  EXPECT_EQ(Join(sink_.log), "notify ok");
  const uint32_t rest = sink_.notifyTimes.back() - shown;
  EXPECT_GE(rest, 400u) << "the track did not hold still";
  // Started over it would run 1000 ms; the rest is about 700.
  const uint32_t restRef = rested.Took();
  EXPECT_LE(rest, restRef + 250) << "the track started over: " << rest << " ms (" << restRef
                                 << " ms for 700 ms of sleeps beside it)";

  sink_.log.clear();
  host_->SetPauseWhenHidden(false);
  host_->MidiOpen(Midi("q.mid", 58));  // 302 ms
  const uint32_t start = host_->GetTickCount();
  Beside reference(302);
  host_->MidiPlay(true);
  plat::sdltest::PushWindowShown(false);
  ASSERT_TRUE(PumpUntil([&] { return !sink_.log.empty(); }, 3000));
  const uint32_t ref = reference.Took();
  EXPECT_LE(sink_.notifyTimes.back() - start, ref + 600)
      << "the option off still paused (" << ref << " ms for 302 ms of sleeps beside it)";
  plat::sdltest::PushWindowShown(true);
  host_->ProcessMessages();
}

TEST_F(SdlHostTest, ASupersededPlayIsToldSoBeforeTheNewOneEnds) {
  host_->MidiOpen(Midi("c.mid", 58));
  host_->MidiPlay(true);
  host_->MidiPlay(true);
  ASSERT_TRUE(PumpUntil([&] { return sink_.log.size() >= 2; }, 3000));
  PumpFor(400);
  EXPECT_EQ(Join(sink_.log), "notify failed, notify ok");
  // Opening another track while one plays supersedes it as well, with no success.
  sink_.log.clear();
  host_->MidiPlay(true);
  host_->MidiOpen(Midi("d.mid", 58));
  PumpFor(600);
  EXPECT_EQ(Join(sink_.log), "notify failed");
}

TEST_F(SdlHostTest, FilesThePlayerCannotReadAreAnOpenError) {
  WriteBytes(dir_ / "empty.mid", {});
  WriteBytes(dir_ / "text.mid", {'h', 'e', 'l', 'l', 'o', '\n'});
  std::vector<uint8_t> truncated = OneNoteMidi(58);
  truncated.resize(truncated.size() - 5);
  WriteBytes(dir_ / "short.mid", truncated);
  std::vector<std::string> bad = {(dir_ / "missing.mid").string(), (dir_ / "empty.mid").string(),
                                  (dir_ / "text.mid").string(), (dir_ / "short.mid").string(), dir_.string()};
  std::vector<std::string> good = {Midi("ok.mid", 58)};
  const fs::path suite = fs::path(VELMORA_SHARED_DIR) / "testdata" / "midi";
  if (fs::is_directory(suite)) {
    for (const char* f : {"test-empty-file.mid", "test-not-a-midi-file.mid", "test-illegal-message-all.mid",
                          "test-corrupt-file-missing-byte.mid", "test-non-midi-track.mid"})
      bad.push_back((suite / f).string());
    for (const char* f : {"test-2-tracks-type-0.mid", "test-2-tracks-type-1.mid", "test-2-tracks-type-2.mid",
                          "test-karaoke-kar.mid", "test-sysex-gs-40-1x-15-drum-part-change.mid"})
      good.push_back((suite / f).string());
  } else {
    std::printf("note: %s not found, the MIDI collection is not used\n", suite.c_str());
  }
  for (const auto& f : bad) EXPECT_THROW(host_->MidiOpen(f), plat::Error) << f;
  for (const auto& f : good) EXPECT_NO_THROW(host_->MidiOpen(f)) << f;
  // A game path with backslashes is mapped to the folder separator.
  std::string gamePath = dir_.string() + "\\ok.mid";
  EXPECT_NO_THROW(host_->MidiOpen(gamePath));
}

// The judge both hosts ask first agrees with FluidSynth's own parser, both
// ways: on the whole MIDI collection and on every cut of two files.
TEST_F(SdlHostTest, TheSharedMusicJudgeAgreesWithThePlayer) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{"one note", OneNoteMidi(58)}};
  const fs::path suite = fs::path(VELMORA_SHARED_DIR) / "testdata" / "midi";
  if (fs::is_directory(suite))
    for (const auto& e : fs::directory_iterator(suite)) {
      std::vector<uint8_t> b;
      if (e.path().extension() == ".mid" && plat::ReadFile(e.path().string(), b))
        files.push_back({e.path().filename().string(), b});
    }
  const size_t whole = files.size();
  for (size_t i = 0; i < whole && i < 2; ++i)
    for (size_t n = 0; n < files[i].second.size(); ++n)
      files.push_back({files[i].first + " cut to " + std::to_string(n),
                       std::vector<uint8_t>(files[i].second.begin(), files[i].second.begin() + long(n))});
  int taken = 0, refused = 0;
  for (const auto& [name, bytes] : files) {
    bool endless = false;
    const bool judged = plat::MidiPlayable(bytes, &endless);
    ASSERT_FALSE(endless) << name;  // the player would never come back from it
    EXPECT_EQ(judged, !bytes.empty() && plat::sdltest::PlayerTakesMidi(bytes)) << name;
    (judged ? taken : refused)++;
  }
  EXPECT_GT(taken, 0);
  EXPECT_GT(refused, 0);
}

// What is no music file at all, or one too large for any track, or one on
// which FluidSynth's parser would loop for ever: refused at once with a
// message naming the file, never read whole, never a hang. The same
// stand-ins as sounds: silent, and the call returns.
TEST_F(SdlHostTest, HostileMusicAndWaveFilesAreRefusedWithoutHanging) {
  std::vector<uint8_t> endless = {'M', 'T', 'h', 'd', 0,   0,   0,   6,    0,    1,    0,
                                  1,   0,   96,  'X', 'X', 'X', 'X', 0xFF, 0xFF, 0xFF, 0xFC};
  std::vector<uint8_t> junk(1000);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = uint8_t(i * 7919 >> 3);
  WriteBytes(dir_ / "endless.mid", endless);
  WriteBytes(dir_ / "random.bin", junk);
  WriteBytes(dir_ / "huge.bin", {});
  fs::resize_file(dir_ / "huge.bin", uint64_t(100) << 20);  // sparse
  fs::create_directory(dir_ / "folder.bin");
  fs::create_symlink("/dev/zero", dir_ / "zero.bin");
  ASSERT_EQ(mkfifo((dir_ / "pipe.bin").c_str(), 0644), 0);
  for (const char* name : {"endless.mid", "random.bin", "huge.bin", "folder.bin", "zero.bin", "pipe.bin"}) {
    const std::string path = (dir_ / name).string();
    try {
      host_->MidiOpen(path);
      ADD_FAILURE() << name << " opened as music";
    } catch (const plat::Error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    host_->PlayWave(path, true);
    host_->PlayWave(path, false);
  }
  EXPECT_TRUE(sink_.log.empty());
}

// ------------------------------------------------------------------ waves

// The most memory the process has mapped so far (VmPeak, kB).
uint64_t PeakMappedKb() { return testgame::ProcStatusKb("VmPeak"); }

// A few bytes that claim gigabytes: a file that starts with WAVE and no
// RIFF header before it (which SDL's reader takes, with the chunk lengths
// as they claim), and its kin. None of them may make the host map more than
// a little: the 72-byte one once made the game map 2.8 GB.
TEST_F(SdlHostTest, AWaveThatClaimsGigabytesIsRefusedBeforeItIsRead) {
  auto hex = [](const std::string& h) {
    std::vector<uint8_t> b;
    for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back(uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
    return b;
  };
  const std::string fmt =
      "666d7420100000000100010022560000"
      "44ac000002001000";                        // "fmt " PCM 22050 Hz mono 16-bit
  const std::string claim = "6461746153444ca4";  // "data", 2756461651 bytes
  const std::string zeros(72, '0');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"WAVE without RIFF", "57415645" + fmt + claim + zeros},
      {"RIFF of a huge length, WAVE", "52494646ffffffff57415645" + fmt + claim + zeros},
      {"RIFF form not WAVE", "52494646ffffffff41564920" + fmt + claim + zeros},
  };
  const uint64_t before = PeakMappedKb();
  for (const auto& c : cases) {
    const fs::path p = dir_ / (std::string(c.name) + ".wav");
    WriteBytes(p, hex(c.bytes));
    host_->PlayWave(p.string(), false);
    host_->PlayWave(p.string(), true);
    EXPECT_LT(PeakMappedKb(), before + (512u << 10)) << c.name << ": " << PeakMappedKb() - before << " kB more mapped";
  }
}

TEST_F(SdlHostTest, ABlockingWaveLastsItsLengthAndAMissingOneNothing) {
  WriteBytes(dir_ / "w.wav", Wave(300));
  using clk = std::chrono::steady_clock;
  auto t0 = clk::now();
  Beside reference(300);
  host_->PlayWave((dir_ / "w.wav").string(), true);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clk::now() - t0).count();
  EXPECT_GE(ms, 295);
  const uint32_t ref = reference.Took();
  EXPECT_LE(ms, ref + 700) << ref << " ms for 300 ms of sleeps beside it";

  t0 = clk::now();
  host_->PlayWave((dir_ / "none.wav").string(), true);
  WriteBytes(dir_ / "junk.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
  host_->PlayWave((dir_ / "junk.wav").string(), true);
  host_->PlayWave((dir_ / "w.wav").string(), false);  // background: returns at once
  host_->PlayWave((dir_ / "w.wav").string(), false);  // and cuts off the one before
  // None of them waits: together far less than the one blocking play.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(clk::now() - t0).count(), ms / 2);
  EXPECT_TRUE(sink_.log.empty());
}

// ------------------------------------------------------------------ pads

// A virtual game controller attached to a host that answers controllers.
class PadTest : public SdlHostTest {
 protected:
  void SetUp() override {
    SdlHostTest::SetUp();
    host_->SetControllers(true);
    pad_ = plat::sdltest::AttachPad();
    ASSERT_GE(pad_, 0) << "no virtual game controller could be attached";
    Pump();
    sink_.log.clear();
  }
  void TearDown() override {
    if (pad_ >= 0) plat::sdltest::DetachPad(pad_);
    SdlHostTest::TearDown();
  }
  // Joystick state reaches the queue on the next pump of SDL's events.
  void Pump() {
    for (int i = 0; i < 3; ++i) host_->ProcessMessages();
  }
  // A button pressed or let go, seen by the host.
  void Button(const char* name, bool down, int pad = -1) {
    ASSERT_TRUE(plat::sdltest::PadButton(pad < 0 ? pad_ : pad, name, down)) << name;
    Pump();
  }
  // The log in sorted order: the releases of one removal come in any order.
  std::string SortedLog() const {
    std::vector<std::string> v = sink_.log;
    std::sort(v.begin(), v.end());
    return Join(v);
  }
  static std::string K(plat::Key k) { return "key " + std::to_string(int(k)); }
  static std::string R(plat::Key k) { return "release " + std::to_string(int(k)); }
  int pad_ = -1;
};

// Each control as the key with the keyboard's meaning: pressed, then
// released; sticks and triggers count once past half way.
TEST_F(PadTest, EachControlIsTheKeyOfTheSameMeaning) {
  using plat::Key;
  struct Case {
    const char* control;
    int value;  // an axis's value; 0 for a button
    std::string expected;
  } cases[] = {
      {"a", 0, K(Key::Confirm) + ", " + R(Key::Confirm)},
      {"b", 0, K(Key::Cancel) + ", " + R(Key::Cancel)},
      {"x", 0, K(Key::Info) + ", " + R(Key::Info)},
      {"y", 0, "down M, up M"},  // the danger zone while held, as the middle button
      {"start", 0, K(Key::Menu) + ", " + R(Key::Menu)},
      {"back", 0, K(Key::Rewind) + ", " + R(Key::Rewind)},
      {"guide", 0, K(Key::Options) + ", " + R(Key::Options)},
      {"leftstick", 0, K(Key::Auto) + ", " + R(Key::Auto)},
      {"leftshoulder", 0, K(Key::PageUp) + ", " + R(Key::PageUp)},
      {"rightshoulder", 0, K(Key::PageDown) + ", " + R(Key::PageDown)},
      {"dpup", 0, K(Key::Up) + ", " + R(Key::Up)},
      {"dpdown", 0, K(Key::Down) + ", " + R(Key::Down)},
      {"dpleft", 0, K(Key::Left) + ", " + R(Key::Left)},
      {"dpright", 0, K(Key::Right) + ", " + R(Key::Right)},
      {"leftx", -30000, K(Key::Left) + ", " + R(Key::Left)},
      {"leftx", 30000, K(Key::Right) + ", " + R(Key::Right)},
      {"lefty", -30000, K(Key::Up) + ", " + R(Key::Up)},
      {"lefty", 30000, K(Key::Down) + ", " + R(Key::Down)},
      {"leftx", 9000, ""},  // a thumb resting on the stick
      {"righttrigger", 30000, K(Key::Race) + ", " + R(Key::Race)},
      {"lefttrigger", 30000, K(Key::Options) + ", " + R(Key::Options)},
      {"rightx", 30000, ""},  // the right stick is not the game's
  };
  for (const Case& c : cases) {
    sink_.log.clear();
    if (c.value == 0) {
      ASSERT_TRUE(plat::sdltest::PadButton(pad_, c.control, true)) << c.control;
      Pump();
      plat::sdltest::PadButton(pad_, c.control, false);
    } else {
      ASSERT_TRUE(plat::sdltest::PadAxis(pad_, c.control, c.value)) << c.control;
      Pump();
      // At rest: a stick in the middle, a trigger at its end.
      plat::sdltest::PadAxis(pad_, c.control, std::strstr(c.control, "trigger") ? -32768 : 0);
    }
    // SDL holds back a quick release of the guide button for a moment.
    PumpUntil([&] { return Join(sink_.log) == c.expected; }, 1000);
    EXPECT_EQ(Join(sink_.log), c.expected) << c.control << " " << c.value;
  }
}

// A stick between the two thresholds keeps what it was: no chatter of
// presses from a thumb that wavers near the edge.
TEST_F(PadTest, AStickWaveringNearTheEdgeGivesOnePress) {
  using plat::Key;
  for (int v : {20000, 12000, 18000, 11000, 17000, 4000}) {
    plat::sdltest::PadAxis(pad_, "lefty", v);
    Pump();
  }
  EXPECT_EQ(Join(sink_.log), K(Key::Down) + ", " + R(Key::Down));
}

// The arrows and shoulders repeat while held, as the keyboard's do; the
// other buttons act once a press, however long they are held.
TEST_F(PadTest, HeldArrowsRepeatAndTheOtherButtonsDoNot) {
  using plat::Key;
  const auto count = [&](const std::string& what) { return std::count(sink_.log.begin(), sink_.log.end(), what); };
  plat::sdltest::PadButton(pad_, "dpright", true);
  plat::sdltest::PadButton(pad_, "a", true);
  Button("leftshoulder", true);
  EXPECT_TRUE(PumpUntil([&] { return count(K(Key::Right)) >= 4 && count(K(Key::PageUp)) >= 4; }, 5000))
      << Join(sink_.log);
  EXPECT_EQ(count(K(Key::Confirm)), 1);
  plat::sdltest::PadButton(pad_, "dpright", false);
  plat::sdltest::PadButton(pad_, "a", false);
  Button("leftshoulder", false);
  const size_t released = sink_.log.size();
  EXPECT_EQ(count(R(Key::Right)), 1);
  PumpFor(1000);  // far beyond the first repeat's delay
  EXPECT_EQ(sink_.log.size(), released) << "repeats after the release: " << Join(sink_.log);
}

// A pad pulled out mid-press leaves no key held and no repeat running; a
// pad put back in answers at once, and two pads holding one key release it
// only when both have let go.
TEST_F(PadTest, APadRemovedMidPressReleasesWhatItHeld) {
  using plat::Key;
  Button("dpleft", true);
  Button("y", true);
  plat::sdltest::PadAxis(pad_, "righttrigger", 32767);
  Pump();
  EXPECT_EQ(Join(sink_.log), K(Key::Left) + ", down M, " + K(Key::Race));
  sink_.log.clear();
  ASSERT_TRUE(plat::sdltest::DetachPad(pad_));
  pad_ = -1;
  Pump();
  EXPECT_EQ(SortedLog(), R(Key::Left) + ", " + R(Key::Race) + ", up M");
  sink_.log.clear();
  PumpFor(1000);
  EXPECT_EQ(Join(sink_.log), "") << "a repeat of a key whose pad is gone";

  pad_ = plat::sdltest::AttachPad();
  const int second = plat::sdltest::AttachPad();
  ASSERT_GE(second, 0);
  Pump();
  plat::sdltest::PadAxis(pad_, "righttrigger", 32767);
  plat::sdltest::PadAxis(second, "righttrigger", 32767);
  Pump();
  plat::sdltest::PadAxis(pad_, "righttrigger", -32768);
  Pump();
  EXPECT_EQ(Join(sink_.log), K(Key::Race)) << "released while the other pad still holds it";
  plat::sdltest::DetachPad(second);
  Pump();
  EXPECT_EQ(Join(sink_.log), K(Key::Race) + ", " + R(Key::Race));
}

// The message box in the window answers the pad's A, B or Start; what else
// the pad did meanwhile reaches the game once the box is gone, so no key
// stays held (Y is let go in the same update that presses Start, and SDL
// reports it first).
TEST_F(PadTest, APadAnswersTheMessageBoxAndNoKeyStaysHeld) {
  Button("y", true);
  sink_.log.clear();
  plat::sdltest::PadButton(pad_, "y", false);
  plat::sdltest::PadButton(pad_, "start", true);
  host_->MessageBox("Cannot open file \"x.lc\"");  // returns once answered
  EXPECT_EQ(Join(sink_.log), "");
  Button("start", false);
  EXPECT_EQ(Join(sink_.log), "up M") << "the press that answered reaches the game, or the release does not";
}

// The pointer hides once the pad is used (it would stand over what the pad
// now points at) and comes back when the mouse moves, whatever cursor the
// game set meanwhile.
TEST_F(PadTest, ThePointerHidesWhileThePadIsUsed) {
  host_->SetCursor(plat::crArrow);
  EXPECT_TRUE(plat::sdltest::PointerShown());
  Button("dpdown", true);
  EXPECT_FALSE(plat::sdltest::PointerShown());
  host_->SetCursor(plat::crClick);
  EXPECT_FALSE(plat::sdltest::PointerShown());
  plat::sdltest::PushMotion(100, 100);
  host_->ProcessMessages();
  EXPECT_TRUE(plat::sdltest::PointerShown());
  EXPECT_EQ(host_->GetCursor(), plat::crClick);
  Button("dpdown", false);
  EXPECT_TRUE(plat::sdltest::PointerShown()) << "a release is no use of the pad";
}

// With controllers off a pad is not read at all; turned off mid-press,
// what the pad held is let go.
TEST_F(PadTest, ControllersTurnedOffLetGoAndIgnoreThePad) {
  using plat::Key;
  Button("dpup", true);
  Button("y", true);
  sink_.log.clear();
  host_->SetControllers(false);
  EXPECT_EQ(SortedLog(), R(Key::Up) + ", up M");
  sink_.log.clear();
  PumpFor(600);
  EXPECT_EQ(Join(sink_.log), "") << "a repeat with controllers off";
  const int pad = plat::sdltest::AttachPad();
  plat::sdltest::PadButton(pad, "a", true);
  Pump();
  EXPECT_EQ(Join(sink_.log), "");
  plat::sdltest::DetachPad(pad);
}

// The user's own mapping file, in the settings folder, is read when the
// host starts answering controllers: here it swaps the pad's first two
// buttons.
TEST_F(SdlHostTest, TheUsersMappingFileIsRead) {
  int pad = plat::sdltest::AttachPad();  // to learn its GUID
  ASSERT_GE(pad, 0);
  const std::string guid = plat::sdltest::PadGuid(pad);
  plat::sdltest::DetachPad(pad);
  plat::sdltest::EndPads();
  const fs::path config = dir_ / "config";
  fs::create_directories(config / "velmora");
  // As the database's lines write a GUID: without the name's checksum.
  std::ofstream(config / "velmora" / "gamecontrollerdb.txt")
      << "# a comment line\n"
      << guid.substr(0, 4) + "0000" + guid.substr(8) << ",Swapped pad,a:b1,b:b0,dpup:b11,platform:Linux,\n";
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  host_->SetControllers(true);
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  pad = plat::sdltest::AttachPad();
  for (int i = 0; i < 3; ++i) host_->ProcessMessages();
  sink_.log.clear();
  plat::sdltest::PadButton(pad, "a", true);  // the joystick's button 0
  for (int i = 0; i < 3; ++i) host_->ProcessMessages();
  EXPECT_EQ(Join(sink_.log), "key " + std::to_string(int(plat::Key::Cancel)));
  plat::sdltest::DetachPad(pad);
}

// ------------------------------------------------------------------ one copy

TEST(InstanceLock, HeldByOneProcessAtATimeAndNeverThroughALink) {
  const fs::path run = fs::temp_directory_path() / ("velmora-lock-" + std::to_string(getpid()));
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  setenv("VELMORA_LOCK_DIR", run.c_str(), 1);
  const std::string path = (run / "zt_test.lock").string();
  // Whether a separate process (flock(1), its own open of the file) gets the lock.
  auto otherGets = [&] { return std::system(("flock -n " + path + " true").c_str()) == 0; };

  // Held by another process: refused, and the holder dying frees it.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const char ok = plat::AcquireInstanceLock("zt_test") ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');
  EXPECT_FALSE(plat::AcquireInstanceLock("zt_test"));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  close(ready[0]);
  close(ready[1]);

  ASSERT_TRUE(plat::AcquireInstanceLock("zt_test"));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(otherGets());
  plat::ReleaseInstanceLock();
  EXPECT_TRUE(otherGets());

  fs::create_symlink(run / "elsewhere", run / "planted.lock");
  EXPECT_FALSE(plat::AcquireInstanceLock("planted"));
  EXPECT_FALSE(fs::exists(run / "elsewhere"));
  // A lock file of another user: refused, with a message naming it.
  const std::string foreign = (run / "foreign.lock").string();
  WriteBytes(foreign, {});
  ASSERT_EQ(chown(foreign.c_str(), getuid() + 1, getgid()), 0);
  std::string problem;
  EXPECT_FALSE(plat::AcquireInstanceLock("foreign", &problem));
  EXPECT_NE(problem.find(foreign), std::string::npos) << problem;
  fs::remove_all(run);
  unsetenv("VELMORA_LOCK_DIR");
}

// A second start asks the copy that holds the lock to come forward: the
// holder sees one request for each ask. A lock file no one holds asks no
// one, whatever process it names.
TEST(InstanceLock, ASecondStartAsksTheHolderForward) {
  const fs::path run = fs::temp_directory_path() / ("velmora-ask-" + std::to_string(getpid()));
  fs::create_directories(run);
  fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
  setenv("VELMORA_LOCK_DIR", run.c_str(), 1);
  EXPECT_FALSE(plat::AskRunningCopyForward("zt_ask")) << "no lock file at all";

  int ready[2], seen[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(seen), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    const char ok = plat::AcquireInstanceLock("zt_ask") ? 'y' : 'n';
    (void)!write(ready[1], &ok, 1);
    for (int asked = 0; asked < 2;) {  // answers each request with a byte
      if (plat::TakeForwardRequest()) {
        ++asked;
        (void)!write(seen[1], "r", 1);
      }
      usleep(1000);
    }
    pause();
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  ASSERT_EQ(got, 'y');
  for (int ask = 0; ask < 2; ++ask) {
    EXPECT_TRUE(plat::AskRunningCopyForward("zt_ask"));
    ASSERT_EQ(read(seen[0], &got, 1), 1);
    EXPECT_EQ(got, 'r');
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  for (int fd : {ready[0], ready[1], seen[0], seen[1]}) close(fd);

  // The dead holder's pid stays in the file; a file naming this very
  // process, held by no one, asks no one either.
  EXPECT_FALSE(plat::AskRunningCopyForward("zt_ask"));
  WriteBytes((run / "zt_self.lock").string(), {});
  { std::ofstream(run / "zt_self.lock") << getpid() << "\n"; }
  EXPECT_FALSE(plat::AskRunningCopyForward("zt_self"));
  EXPECT_FALSE(plat::TakeForwardRequest());
  fs::remove_all(run);
  unsetenv("VELMORA_LOCK_DIR");
}

// Whatever the environment, one user's copies meet the same lock: a copy
// started with XDG_RUNTIME_DIR and one started without it, at the same
// time, and exactly one of them runs. (A name of its own, so that no other
// test or game on the machine shares it.)
TEST(InstanceLock, CopiesWithAndWithoutARuntimeFolderMeetTheSameLock) {
  unsetenv("VELMORA_LOCK_DIR");
  const std::string name = "zt_env_test_" + std::to_string(getpid());
  const fs::path xdg = fs::temp_directory_path() / ("velmora-xdg-" + std::to_string(getpid()));
  fs::create_directories(xdg);
  fs::permissions(xdg, fs::perms::owner_all, fs::perm_options::replace);
  const std::string plainPath = plat::InstanceLockPath(name);
  setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
  EXPECT_EQ(plat::InstanceLockPath(name), plainPath);
  unsetenv("XDG_RUNTIME_DIR");

  // Two processes, one with the variable and one without, each trying the
  // lock and holding it until told to end.
  int results[2], go[2];
  ASSERT_EQ(pipe(results), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      if (k == 0) setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
      const char got = plat::AcquireInstanceLock(name) ? 'y' : 'n';
      (void)!write(results[1], &got, 1);
      close(go[1]);  // so that the parent's close is the end of the pipe
      char c;
      (void)!read(go[0], &c, 1);
      _exit(0);
    }
  }
  int runs = 0;
  for (int k = 0; k < 2; ++k) {
    char got = 0;
    ASSERT_EQ(read(results[0], &got, 1), 1);
    runs += got == 'y';
  }
  EXPECT_EQ(runs, 1);
  close(go[1]);  // both end
  for (pid_t p : kids) waitpid(p, nullptr, 0);
  for (int fd : {results[0], results[1], go[0]}) close(fd);
  std::error_code ec;
  fs::remove(plainPath, ec);
  fs::remove_all(xdg, ec);
}

}  // namespace
