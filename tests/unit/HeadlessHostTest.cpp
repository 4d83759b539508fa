// The headless host: virtual clock, event order, hand-over with the test,
// shutdown, exceptions in handlers, music and wave timing, window state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/MediaInfo.h"
#include "platform/headless/HeadlessHost.h"

using plat::HeadlessHost;
using plat::MouseButton;

namespace {

// A sink that logs every call with the virtual time and can run a script
// inside a handler or the frame loop.
class LogSink : public plat::EventSink {
 public:
  explicit LogSink(HeadlessHost& h) : host(h) {}
  HeadlessHost& host;
  std::vector<std::string> log;
  std::function<void()> onClick, onFrame, onAbandon;
  std::function<void(bool)> onNotify;
  int frames = 0;
  bool pace = true;  // frames sleep to 66 ms like the game's frame loop

  void Note(const std::string& s) { log.push_back(std::to_string(host.Now()) + " " + s); }
  static const char* Name(MouseButton b) { return b == MouseButton::Left ? "L" : b == MouseButton::Right ? "R" : "M"; }
  void Image1Click() override {
    Note("click");
    if (onClick) onClick();
  }
  void Image1DblClick() override { Note("dblclick"); }
  void Image1MouseDown(MouseButton b) override { Note(std::string("down ") + Name(b)); }
  void Image1MouseUp(MouseButton b) override { Note(std::string("up ") + Name(b)); }
  void KeyDown(plat::Key k) override { Note("key " + std::to_string(int(k))); }
  void KeyUp(plat::Key k) override { Note("release " + std::to_string(int(k))); }
  void MPNotify(bool ok) override {
    Note(ok ? "notify ok" : "notify no");
    if (onNotify) onNotify(ok);
  }
  void FrameLoop() override {
    ++frames;
    const uint32_t start = host.GetTickCount();
    if (onFrame) onFrame();
    if (pace) host.SleepUntil(start + 66);
  }
  void HandlerAbandoned(bool outermost) override {
    Note(outermost ? "abandoned outer" : "abandoned inner");
    if (onAbandon) onAbandon();
  }
};

}  // namespace

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessHost host;
  LogSink sink{host};

  void TearDown() override { host.Stop(); }  // before the sink goes

  void Boot() {
    host.Start([this] { host.Run(sink); });
  }
};

TEST_F(HeadlessTest, ClockStartsAtZeroAndFramesArePaced) {
  Boot();
  EXPECT_EQ(host.Now(), 0u);
  host.RunFor(660);
  EXPECT_EQ(host.Now(), 660u);
  EXPECT_EQ(sink.frames, 10);
  EXPECT_FALSE(host.Finished());
}

TEST_F(HeadlessTest, RunUntilStopsAtTheConditionAndRespectsItsLimit) {
  Boot();
  EXPECT_TRUE(host.RunUntil([&] { return sink.frames == 5; }, 10000));
  EXPECT_EQ(sink.frames, 5);
  EXPECT_TRUE(host.RunUntil([&] { return sink.frames == 5; }));  // already true: returns at once
  const uint32_t before = host.Now();
  EXPECT_FALSE(host.RunUntil([] { return false; }, 1000));
  EXPECT_EQ(host.Now(), before + 1000);  // stops exactly at the limit, even inside a sleep
}

TEST_F(HeadlessTest, ClickArrivesBetweenFramesAfterTheMoveWasSeen) {
  std::vector<std::pair<int, int>> seen;
  sink.onFrame = [&] {
    int x, y;
    host.GetCursorPos(x, y);
    seen.push_back({x, y});
  };
  Boot();
  host.RunFor(200);
  host.Click(100, 150);
  const int framesBefore = sink.frames;
  host.RunFor(300);
  ASSERT_EQ(sink.log.size(), 3u);
  EXPECT_EQ(sink.log[0], "330 down L");  // first frame boundary at or after now + 100
  EXPECT_EQ(sink.log[1], "330 click");
  EXPECT_EQ(sink.log[2], "330 up L");
  // at least one frame saw the mouse over the spot before the click
  ASSERT_GT(sink.frames, framesBefore);
  EXPECT_EQ(seen[size_t(framesBefore)], std::make_pair(100, 150));
}

TEST_F(HeadlessTest, EventsAreDeliveredInTimeThenScriptOrder) {
  host.SetClickLead(0);
  host.RightUpAt(500);
  host.RightDownAt(400);
  host.ClickAt(10, 10, 400);
  host.CloseWindowAt(900);
  Boot();
  host.RunFor(2000);
  const std::vector<std::string> want = {"462 down R", "462 down L", "462 click", "462 up L", "528 up R"};
  EXPECT_EQ(sink.log, want);
  EXPECT_TRUE(host.Finished());  // the close ended Run and so the body
  EXPECT_EQ(host.Now(), 924u);
}

TEST_F(HeadlessTest, KeysAreScriptedLikeButtonsInTimeThenScriptOrder) {
  using plat::Key;
  host.SetClickLead(0);
  host.KeyUpAt(Key::Race, 500);
  host.KeyDownAt(Key::Race, 400);
  host.ClickAt(10, 10, 400);
  host.KeyDownAt(Key::WheelUp, 600);
  Boot();
  host.RunFor(700);
  host.PressKey(Key::Confirm);
  host.RunFor(100);
  const auto n = [](Key k) { return std::to_string(int(k)); };
  const std::vector<std::string> want = {"462 key " + n(Key::Race),
                                         "462 down L",
                                         "462 click",
                                         "462 up L",
                                         "528 release " + n(Key::Race),
                                         "660 key " + n(Key::WheelUp),
                                         "726 key " + n(Key::Confirm),
                                         "726 release " + n(Key::Confirm)};
  EXPECT_EQ(sink.log, want);
}

TEST_F(HeadlessTest, DoubleClickIsAClickThenADoubleClick) {
  host.SetClickLead(0);
  Boot();
  host.DoubleClick(5, 5);
  host.MiddleClick(6, 6);
  host.RunFor(100);
  const std::vector<std::string> want = {"0 down L", "0 click", "0 up L",   "0 dblclick",
                                         "0 down L", "0 up L",  "0 down M", "0 up M"};
  EXPECT_EQ(sink.log, want);
}

TEST_F(HeadlessTest, NestedWaitSeesTheDoubleClicksSecondHalf) {
  // A click handler that waits for another click (a page wait), polling.
  bool waiting = false;
  sink.onClick = [&] {
    waiting = true;
    while (waiting && !host.Terminated()) {
      host.ProcessMessages();
      if (std::find(sink.log.begin(), sink.log.end(), "0 dblclick") != sink.log.end()) waiting = false;
    }
    sink.Note("click done");
  };
  host.SetClickLead(0);
  Boot();
  host.DoubleClick(1, 1);
  host.RunFor(50);
  EXPECT_FALSE(waiting);
  // the second half arrives inside the click handler; the first release after it
  const std::vector<std::string> want = {"0 down L", "0 click",      "0 dblclick", "0 down L",
                                         "0 up L",   "0 click done", "0 up L"};
  EXPECT_EQ(sink.log, want);
}

TEST_F(HeadlessTest, SleepUntilDeliversNothingButProcessMessagesDoes) {
  host.SetClickLead(0);
  sink.pace = false;
  sink.onFrame = [&] {
    if (sink.frames != 1) return;
    host.SleepUntil(300);  // the click at 100 stays queued
    sink.Note("slept");
    host.ProcessMessages();
    sink.Note("pumped");
  };
  host.ClickAt(0, 0, 100);
  Boot();
  host.RunFor(400);
  ASSERT_GE(sink.log.size(), 5u);
  EXPECT_EQ(sink.log[0], "300 slept");
  EXPECT_EQ(sink.log[1], "300 down L");
  EXPECT_EQ(sink.log[4], "300 pumped");
}

TEST_F(HeadlessTest, PollingLoopsAndWaitsMoveTheClock) {
  sink.pace = false;
  uint32_t firstLook = 99, secondLook = 99, afterPoll = 0, afterWait = 0, afterWaitEvent = 0;
  sink.onFrame = [&] {
    if (sink.frames != 1) return;
    // one look at an empty queue is free; looking again is a poll
    host.ProcessMessages();
    firstLook = host.Now();
    host.ProcessMessages();
    secondLook = host.Now();
    // a PumpUntil-style loop ends exactly at its deadline
    while (host.GetTickCount() < 250) host.ProcessMessages();
    afterPoll = host.Now();
    host.WaitAndProcessMessages(400);  // nothing scheduled: the deadline
    afterWait = host.Now();
    host.WaitAndProcessMessages(5000);  // a right press at 700 comes first
    afterWaitEvent = host.Now();
  };
  host.RightDownAt(700);
  Boot();
  host.RunFor(1000);
  EXPECT_EQ(firstLook, 0u);
  EXPECT_EQ(secondLook, 1u);
  EXPECT_EQ(afterPoll, 250u);
  EXPECT_EQ(afterWait, 400u);
  EXPECT_EQ(afterWaitEvent, 700u);
  ASSERT_FALSE(sink.log.empty());
  EXPECT_EQ(sink.log[0], "700 down R");
}

TEST_F(HeadlessTest, WhenWaitingClickWaitsForAnIdleMessageCheck) {
  host.SetClickLead(0);
  sink.pace = false;
  sink.onFrame = [&] {
    if (sink.frames != 1) return;
    host.ClickWhenWaiting(3, 4);
    host.PressKeyWhenWaiting(plat::Key::Cancel);  // one at a time: after the click's look
    host.RightDownAt(host.Now());                 // due now: delivered first, alone
    host.ProcessMessages();
    sink.Note("first pump");
    host.ProcessMessages();
    sink.Note("second pump");
  };
  Boot();
  host.RunFor(10);
  ASSERT_GE(sink.log.size(), 5u);
  EXPECT_EQ(sink.log[0], "0 down R");
  EXPECT_EQ(sink.log[1], "0 first pump");
  EXPECT_EQ(sink.log[2], "0 down L");
  const auto at = [&](const std::string& what) {
    return std::find_if(sink.log.begin(), sink.log.end(),
                        [&](const std::string& l) { return l.find(what) != std::string::npos; }) -
           sink.log.begin();
  };
  EXPECT_GT(at("key " + std::to_string(int(plat::Key::Cancel))), at("second pump"));
  EXPECT_LT(at("key "), std::ptrdiff_t(sink.log.size()));
  int x, y;
  host.GetCursorPos(x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST_F(HeadlessTest, StopWhileParkedUnwindsTheGameThread) {
  bool unwound = false;
  struct Flag {
    bool& f;
    ~Flag() { f = true; }
  };
  sink.onFrame = [&] {
    Flag flag{unwound};
    for (;;) host.ProcessMessages();  // a wait that never ends
  };
  Boot();
  EXPECT_FALSE(host.RunUntil([] { return false; }, 5000));  // the valve: the limit ends it
  EXPECT_EQ(host.Now(), 5000u);
  host.Stop();
  EXPECT_TRUE(unwound);
  EXPECT_TRUE(host.Finished());
  EXPECT_TRUE(host.BodyError().empty());
}

TEST_F(HeadlessTest, StuckLoopWithoutTimeStillReachesTheLimit) {
  sink.onFrame = [&] {
    for (;;) host.Terminated();  // no time passes here at all
  };
  Boot();
  EXPECT_FALSE(host.RunUntil([] { return false; }, 20));
  EXPECT_EQ(host.Now(), 20u);
}

TEST_F(HeadlessTest, FrameLoopThatTakesNoTimeDoesNotHang) {
  sink.pace = false;
  Boot();
  host.RunFor(50);
  EXPECT_EQ(host.Now(), 50u);
  EXPECT_EQ(sink.frames, 50);
}

TEST_F(HeadlessTest, ExceptionsAreShownAndTheHandlerAbandoned) {
  host.SetClickLead(0);
  sink.onClick = [] { throw plat::Error("outer failure"); };
  int frameFailures = 0;
  sink.onFrame = [&] {
    if (sink.frames == 3) {
      ++frameFailures;
      throw std::runtime_error("frame failure");
    }
  };
  Boot();
  host.Click(1, 1);
  host.RunFor(300);
  const std::vector<std::string> boxes = {"outer failure", "frame failure"};
  EXPECT_EQ(host.MessageBoxes, boxes);
  EXPECT_EQ(frameFailures, 1);
  EXPECT_NE(std::find(sink.log.begin(), sink.log.end(), "0 abandoned outer"), sink.log.end());
  EXPECT_GT(sink.frames, 3);  // the loop carried on
  // the left release after the failed click still arrives
  EXPECT_NE(std::find(sink.log.begin(), sink.log.end(), "0 up L"), sink.log.end());
}

TEST_F(HeadlessTest, NestedFailureIsNotOutermost) {
  host.SetClickLead(0);
  bool inClick = false;
  sink.onClick = [&] {
    inClick = true;
    host.MidiStop(false);
    host.RightDownAt(host.Now());
    host.ProcessMessages();  // the notice handler below throws in here
    inClick = false;
  };
  sink.onNotify = [](bool) { throw std::runtime_error("nested failure"); };
  std::filesystem::path f = std::filesystem::temp_directory_path() / "velmora-hh-nested.mid";
  plat::WriteFile(f.string(), GameFixture::MidiBytes(0));
  Boot();
  host.MidiOpen(f.string());
  host.MidiPlay(true);  // notice after 1 ms; superseded by the stop in the click
  host.Click(0, 0);
  host.RunFor(100);
  std::filesystem::remove(f);
  ASSERT_EQ(host.MessageBoxes.size(), 1u);
  EXPECT_EQ(host.MessageBoxes[0], "nested failure");
  EXPECT_NE(std::find(sink.log.begin(), sink.log.end(), "0 abandoned inner"), sink.log.end());
  EXPECT_FALSE(inClick);  // the click handler went on after the nested failure
}

class HeadlessMediaTest : public GameFixture {};

TEST_F(HeadlessMediaTest, MusicNoticeComesAtTheTracksRealLength) {
  WriteMidi("mus\\vl_01.mid", 1500);
  LogSink sink(host);
  sink.onNotify = [&](bool ok) {
    if (ok) host.MidiPlay(true);  // loop like the game
  };
  host.Start([&] { host.Run(sink); });
  host.MidiOpen(ExeDir() + "mus\\vl_01.mid");
  host.MidiPlay(true);
  EXPECT_TRUE(host.MidiPlaying());
  host.RunFor(3200);
  // delivered at the first message check after 1500 and 3000+
  ASSERT_GE(sink.log.size(), 2u);
  EXPECT_EQ(sink.log[0], "1518 notify ok");
  EXPECT_EQ(sink.log[1], "3036 notify ok");
  host.MidiStop(false);
  EXPECT_FALSE(host.MidiPlaying());
  host.RunFor(3000);
  // the stop superseded the pending notice: reported as not reached, no restart
  EXPECT_EQ(sink.log.size(), 3u);
  EXPECT_EQ(sink.log.back(), "3234 notify no");
  host.Stop();
  std::vector<std::string> what;
  for (const auto& m : host.Music) what.push_back(m.what);
  // clang-format off
  const std::vector<std::string> want = {"open " + ExeDir() + "mus\\vl_01.mid",
                                         "play notify",
                                         "notify ok",
                                         "play notify",
                                         "notify ok",
                                         "play notify",
                                         "stop",
                                         "notify superseded"};
  // clang-format on
  EXPECT_EQ(what, want);
}

// As on the real host: a file the music player cannot parse is an open
// error, and the track that was open stays open.
TEST_F(HeadlessMediaTest, MissingOrDamagedMidiThrowsAndKeepsTheOpenTrack) {
  WriteMidi("mus\\good.mid", 300);
  host.MidiOpen(ExeDir() + "mus\\good.mid");
  EXPECT_THROW(host.MidiOpen(ExeDir() + "mus\\none.mid"), plat::Error);
  WriteBytes("mus\\bad.mid", {'M', 'T', 'h', 'd', 0, 0});
  EXPECT_THROW(host.MidiOpen(ExeDir() + "mus\\bad.mid"), plat::Error);
  std::vector<uint8_t> cut = MidiBytes(300);
  cut.resize(cut.size() - 2);
  WriteBytes("mus\\cut.mid", cut);
  try {
    host.MidiOpen(ExeDir() + "mus\\cut.mid");
    ADD_FAILURE() << "a cut MIDI file opened";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("mus\\cut.mid"), std::string::npos) << e.what();
  }
  EXPECT_EQ(host.OpenMidi, ExeDir() + "mus\\good.mid");
}

TEST_F(HeadlessMediaTest, SyncWaveTakesItsLengthAndAsyncNone) {
  WriteWave("snd\\ok.wav", 250);
  host.PlayWave(ExeDir() + "snd\\ok.wav", true);
  EXPECT_EQ(host.Now(), 250u);
  host.PlayWave(ExeDir() + "snd\\ok.wav", false);
  host.PlayWave(ExeDir() + "snd\\missing.wav", true);
  EXPECT_EQ(host.Now(), 250u);
  ASSERT_EQ(host.Sounds.size(), 3u);
  EXPECT_TRUE(host.Sounds[0].played && host.Sounds[0].sync);
  EXPECT_EQ(host.Sounds[1].time, 250u);
  EXPECT_FALSE(host.Sounds[1].sync);
  EXPECT_FALSE(host.Sounds[2].played);
}

TEST(HeadlessWindow, DisplayModesAndWindowSizes) {
  HeadlessHost host;
  EXPECT_EQ(host.ScreenWidth(), 1920);
  EXPECT_EQ(host.ScreenHeight(), 1080);
  host.SetClientSize(640, 480);
  EXPECT_EQ(host.WindowWidth(), 646);
  EXPECT_EQ(host.WindowHeight(), 505);
  EXPECT_TRUE(host.ChangeDisplayMode(640, 480));
  EXPECT_EQ(host.ScreenWidth(), 640);
  EXPECT_EQ(host.ScreenHeight(), 480);
  host.SetBorderless(true);
  EXPECT_EQ(host.WindowWidth(), 640);
  EXPECT_TRUE(host.RestoreDisplay());
  EXPECT_EQ(host.ScreenWidth(), 1920);
  host.SetBorderless(false);
  host.SetWindowSize(700, 525);
  EXPECT_EQ(host.WindowWidth(), 700);
  host.SetWindowPos(10, 20);
  EXPECT_EQ(host.WindowLeft(), 10);
  EXPECT_EQ(host.WindowTop(), 20);
  host.SetFullScreenAvailable(false);
  EXPECT_FALSE(host.ChangeDisplayMode(640, 480));
  EXPECT_FALSE(host.InFullScreen());
}

TEST(HeadlessWindow, PresentsAndCursorsAreRecorded) {
  HeadlessHost host;
  host.SetKeepFrames(true);
  host.Screen().FillRect(0, 0, 640, 480, plat::clRed);
  host.Repaint();
  host.SetCursor(plat::crClick);
  host.SetCursor(plat::crClick);
  host.SetCursor(plat::crArrow);
  ASSERT_EQ(host.Presents.size(), 1u);
  EXPECT_EQ(host.Presents[0].picture.Pixel(5, 5), plat::clRed);
  ASSERT_EQ(host.CursorChanges.size(), 2u);
  EXPECT_EQ(host.CursorChanges[0].cursor, plat::crClick);
  EXPECT_EQ(host.GetCursor(), plat::crArrow);
}

// A screen nobody reads takes block copies as done without doing them;
// kept frames keep it up to date all the same.
TEST(HeadlessWindow, AScreenNotKeptTakesNoCopiesUnlessFramesAreKept) {
  HeadlessHost host;
  plat::Bitmap red(640, 480);
  red.FillRect(0, 0, 640, 480, plat::clRed);
  host.SetKeepScreen(false);
  plat::BitBlt(host.Screen(), 0, 0, 640, 480, red, 0, 0);
  host.Repaint();
  EXPECT_EQ(host.Screen().Pixel(5, 5), plat::clBlack);
  ASSERT_EQ(host.Presents.size(), 1u);  // still presented
  host.SetKeepFrames(true);
  plat::BitBlt(host.Screen(), 0, 0, 640, 480, red, 0, 0);
  host.Repaint();
  EXPECT_EQ(host.Presents.back().picture.Pixel(5, 5), plat::clRed);
  host.SetKeepFrames(false);
  host.SetKeepScreen(true);
  red.FillRect(0, 0, 640, 480, plat::clWhite);
  plat::BitBlt(host.Screen(), 0, 0, 640, 480, red, 0, 0);
  EXPECT_EQ(host.Screen().Pixel(5, 5), plat::clWhite);
}
