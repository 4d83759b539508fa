// The headless test host: virtual time, scripted mouse and keys, captured output.
//
// The game runs on its own thread, but never at the same time as the test:
// control passes back and forth at host calls, so a test can run the game
// until a condition holds, inspect Form1 and the screen, and go on.
//
//   HeadlessHost host;                  // virtual clock at 0
//   TForm1 form(host); Form1 = &form;   // (see tests/unit/GameFixture.h)
//   host.Start(form);                   // FormCreate + message loop, parked
//   host.RunUntil([&]{ return form.GameState == 2; });
//   host.Click(320, 250);               // scripted at the current time
//   host.RunFor(1000);
//
// The virtual clock (starts at 0, SetNow moves it):
//   SleepUntil(d)             advances to d; delivers nothing (frame pacing).
//   ProcessMessages()         delivers every due message queued before the call,
//                             else one due "when waiting" event; a second look
//                             at an empty queue at the same instant costs 1 ms.
//   WaitAndProcessMessages(d) advances to d or the next scripted event,
//                             whichever comes first, then delivers.
//   PlayWave(.., sync)        advances by the wave's length (RIFF header).
//   Run(sink)                 delivers due messages, else calls FrameLoop; a
//                             FrameLoop that took no time costs 1 ms.
// A game that makes 10000 host calls without the clock moving is given a
// millisecond, so a RunUntil limit always ends a stuck loop.
// Messages a handler posts (a music notice) wait for the next call.
// The game thread checks RunUntil's condition at every host call it makes;
// host calls from the test thread never park anything.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"

namespace plat {

// Thrown inside the game thread when the test ends while the game still
// runs; no game code catches it (the host rethrows it past its handlers).
struct HostShutdown {};

class HeadlessHost : public Host {
 public:
  HeadlessHost();
  ~HeadlessHost() override;

  // ---- driving the game
  // Runs `body` (usually FormCreate, then Run(form)) on the game thread and
  // parks it at its first host call.
  void Start(std::function<void()> body);
  // Lets the game run until cond() holds (tested at every host call), the
  // virtual clock passes now + maxMs, or the game's body returned.
  // Returns true when cond() held.
  bool RunUntil(std::function<bool()> cond, uint32_t maxMs = 600000);
  // Lets the game run for ms of virtual time.
  void RunFor(uint32_t ms);
  bool Finished() const;  // the game's body has returned
  // Ends the game: a game thread that is still parked is resumed with
  // HostShutdown thrown from its next host call, and joined. Call it (or
  // destroy the host) BEFORE destroying the form the game runs on, since the
  // game's stack unwinds through the form's code. Idempotent.
  void Stop();
  // What escaped the game's body, if anything did (empty otherwise).
  const std::string& BodyError() const { return bodyError_; }

  // ---- scripted input. Events are delivered in order at their time;
  // `whenWaiting` events wait until the game next processes messages with
  // nothing else pending and the clock at or past `at`.
  //
  // A click is preceded by a move to its spot ClickLead() ms before it (100
  // by default; or at once when that is past): the frame loop sees the mouse
  // over an item before the click arrives, as with a real hand. So Click(x, y)
  // moves now and clicks at Now() + ClickLead(); ClickAt(x, y, t) clicks at t.
  // Mouse moves are not messages: the cursor position follows the script
  // even while the game processes no messages.
  void MoveMouse(int x, int y);                 // at once
  void MoveMouseAt(int x, int y, uint32_t at);  // at virtual time `at`
  void Click(int x, int y);                     // move there, then a left click
  void ClickAt(int x, int y, uint32_t at);
  void ClickWhenWaiting(int x, int y);  // the next time the game waits for input
  void DoubleClick(int x, int y);       // a click, then a double click
  void RightDown();
  void RightUp();
  void RightDownAt(uint32_t at);
  void RightUpAt(uint32_t at);
  void MiddleClick(int x, int y);
  void MiddleDown();
  void MiddleUp();
  // Keys (and wheel notches, which have no release) at once or at `at`.
  void KeyDown(Key k);
  void KeyUp(Key k);
  void KeyDownAt(Key k, uint32_t at);
  void KeyUpAt(Key k, uint32_t at);
  void PressKey(Key k);  // down and up at once
  // A key press the next time the game waits for input (as ClickWhenWaiting).
  void PressKeyWhenWaiting(Key k);
  void CloseWindow();  // the window's close button
  void CloseWindowAt(uint32_t at);
  // Scripted messages not yet delivered (a click counts 1, a double click 2;
  // music notices are not counted).
  size_t PendingEvents() const;
  void SetClickLead(uint32_t ms) { clickLead_ = ms; }
  uint32_t ClickLead() const { return clickLead_; }

  // ---- settings
  void SetCurrentTimeSeconds(uint32_t s) { timeSeconds_ = s; }
  void SetExeDir(const std::string& gamePath) { exeDir_ = gamePath; }  // ends in '\'
  const std::string& ExeDir() const { return exeDir_; }
  void SetDesktop(int w, int h) {
    desktopW_ = w;
    desktopH_ = h;
  }
  void SetFullScreenAvailable(bool ok) { fullScreenOk_ = ok; }
  void SetFrame(int extraW, int extraH) {
    frameW_ = extraW;
    frameH_ = extraH;
  }
  void SetKeepFrames(bool keep) {
    keepFrames_ = keep;
    screen_.SetIgnoresCopies(!keepScreen_ && !keepFrames_);
  }
  // false: the screen's picture is not kept up to date (block copies into
  // it are not done), for a test that reads neither the screen nor its
  // frames: the copy of every presented frame is saved. Frames kept with
  // SetKeepFrames(true) keep the screen up to date all the same. The game
  // plays the same: nothing it decides depends on what the screen shows.
  void SetKeepScreen(bool keep) {
    keepScreen_ = keep;
    screen_.SetIgnoresCopies(!keepScreen_ && !keepFrames_);
  }
  void SetNow(uint32_t ms) { now_ = ms; }  // the virtual tick count (before Start, or while parked)

  // ---- captured output
  struct Presented {
    uint32_t time;
    Bitmap picture;  // kept only with SetKeepFrames(true)
  };
  std::vector<Presented> Presents;  // every Repaint
  std::vector<std::string> MessageBoxes;
  std::vector<std::string> Notices;  // what Notice showed (Shift-JIS)
  // Each box as the real window shows it over the screen (the screen itself
  // stays as it is); kept only with SetKeepFrames(true).
  std::vector<Bitmap> MessageBoxPictures;
  struct Sound {
    uint32_t time;
    std::string path;
    bool sync;
    bool played;  // false = file missing
  };
  std::vector<Sound> Sounds;
  struct MusicCall {
    uint32_t time;
    std::string what;  // "open <game path>", "play", "play notify", "stop", "notify ok", "notify superseded"
  };
  std::vector<MusicCall> Music;
  std::string OpenMidi;  // game path of the open track
  struct VolumeCall {
    uint32_t time;
    int music, sound;  // percent
  };
  std::vector<VolumeCall> Volumes;  // every SetVolume
  struct CursorChange {
    uint32_t time;
    int cursor;
  };
  std::vector<CursorChange> CursorChanges;  // every SetCursor that changed the cursor
  const std::string& Caption() const { return caption_; }
  uint32_t Now() const { return now_; }

  // ---- Host
  uint32_t GetTickCount() override;
  void SleepUntil(uint32_t deadline) override;
  void ProcessMessages() override;
  void WaitAndProcessMessages(uint32_t deadline) override;
  bool Terminated() override;
  void Run(EventSink& sink) override;
  void SetSink(EventSink* sink) override { sink_ = sink; }
  void Close() override;
  uint32_t CurrentTimeSeconds() override { return timeSeconds_; }
  std::string ExeFolder() override { return exeDir_; }
  Bitmap& Screen() override { return screen_; }
  void Repaint() override;
  void GetCursorPos(int& x, int& y) override;
  void SetCursor(int cursor) override;
  int GetCursor() override { return cursor_; }
  void RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) override;
  void SetIcon(const Bitmap&) override {}
  void SetCaption(const std::string& utf8) override { caption_ = utf8; }
  int ScreenWidth() override;
  int ScreenHeight() override;
  bool ChangeDisplayMode(int w, int h) override;
  bool RestoreDisplay() override;
  void SetBorderless(bool none) override;
  void SetStayOnTop(bool onTop) override { onTop_ = onTop; }
  void SetClientSize(int w, int h) override;
  void SetWindowPos(int left, int top) override;
  void SetWindowSize(int w, int h) override;
  int WindowWidth() override;
  int WindowHeight() override;
  void SetWindowScale(int factor) override;
  int WindowScale() override { return scale_; }
  int MaxWindowScale() override;
  void SetFullScreenIntegerScale(bool on) override { integerFull_ = on; }
  void SetPauseWhenHidden(bool on) override { pauseHidden_ = on; }
  void MidiOpen(const std::string& gamePath) override;
  void MidiPlay(bool notify) override;
  void MidiStop(bool notify) override;
  bool MidiPlaying() override;
  void PlayWave(const std::string& path, bool sync) override;
  void SetVolume(int musicPercent, int soundPercent) override { Volumes.push_back({now_, musicPercent, soundPercent}); }
  void MessageBox(const std::string& sjisText) override;
  void Notice(const std::string& sjisText) override { Notices.push_back(sjisText); }

  // Window state, for tests.
  bool Borderless() const { return borderless_; }
  bool OnTop() const { return onTop_; }
  int WindowLeft() const { return left_; }
  int WindowTop() const { return top_; }
  bool InFullScreen() const { return logicalFull_; }
  bool FullScreenIntegerScale() const { return integerFull_; }
  bool PauseWhenHidden() const { return pauseHidden_; }
  const std::map<int, std::pair<int, int>>& Cursors() const { return hotspots_; }

 private:
  struct Private;
  // (members are defined by the implementation)
  Private* p_;
  uint32_t now_ = 0;
  uint32_t timeSeconds_ = 1700000000;
  std::string exeDir_;
  std::string caption_;
  EventSink* sink_ = nullptr;
  Bitmap screen_;
  int cursor_ = crArrow;
  std::map<int, std::pair<int, int>> hotspots_;
  int desktopW_ = 1920, desktopH_ = 1080;
  int frameW_ = 6, frameH_ = 25;
  bool fullScreenOk_ = true;
  bool logicalFull_ = false;
  bool borderless_ = false;
  bool onTop_ = false;
  int left_ = 0, top_ = 0, clientW_ = 640, clientH_ = 480;
  int scale_ = 1;
  bool integerFull_ = false;
  bool pauseHidden_ = true;
  bool keepFrames_ = false;
  bool keepScreen_ = true;
  uint32_t clickLead_ = 100;
  std::string bodyError_;
};

}  // namespace plat
