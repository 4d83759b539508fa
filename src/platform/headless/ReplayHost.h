// The headless replayer: a host that plays a recording (platform/Replay.h)
// back to the game on the caller's thread, with no window and no waiting.
//
//   plat::Recording rec; std::string error;
//   if (!plat::ReadRecording(path, rec, error)) ...;     // refuses a garbled or cut file
//   plat::ReplayHost host(rec, gameFolder);             // the player files written beside it first
//   TForm1 form(host);
//   host.SetStateCheck(...);                            // the same check the recording used
//   bool ok = host.Play([&] { form.FormCreate(); host.Run(form); }) && host.CheckEnd(hash of form);
//   host.Failure()                                      // why not
//
// Every call of the game is answered from the recording: a tick or pointer
// read takes the next recorded one, a message-processing call delivers the
// events recorded for it (counted as the recorder counts them), and a state
// check the game asks for must meet the recorded check with the same hash.
// The first difference stops the replay (an object of no exception class
// is thrown through the game, which nothing in it catches) and Failure()
// names it: the battle, the line of the file, the expected and actual hash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Platform.h"
#include "platform/Replay.h"

namespace plat {

// Thrown through the game when the replay stops before the game's end.
struct ReplayStop {};

class ReplayHost : public Host {
 public:
  ReplayHost(const Recording& recording, std::string exeDir);

  void SetStateCheck(StateCheck check) { check_ = std::move(check); }
  // Says where the game is, for the failure message ("in battle 3 (stage 3)").
  void SetWhere(std::function<std::string()> where) { where_ = std::move(where); }
  // false: the screen's picture is not kept up to date (nothing the game
  // decides depends on it), which makes a replay faster.
  void SetKeepScreen(bool keep) { screen_.SetIgnoresCopies(!keep); }

  // Runs the game's body (FormCreate, then Run) on this thread. true when
  // the game played the whole recording with every state check matched (or
  // played to the cut of a recording that was cut short: see Cut()).
  bool Play(const std::function<void()>& body);
  // The recording's end check against the game's state at its end; call
  // once Play returned true.
  bool CheckEnd(uint64_t hash);
  const std::string& Failure() const { return failure_; }
  // The recording was cut short and the game played up to the cut.
  bool Cut() const { return cut_; }
  int ChecksMatched() const { return checksMatched_; }
  size_t ItemsPlayed() const { return next_; }
  std::vector<std::string> MessageBoxes;  // what the game showed (UTF-8)

  // ---- Host
  uint32_t GetTickCount() override;
  void SleepUntil(uint32_t deadline) override;
  void ProcessMessages() override;
  void WaitAndProcessMessages(uint32_t deadline) override;
  bool Terminated() override;
  void Run(EventSink& sink) override;
  void SetSink(EventSink* sink) override;
  void Close() override;
  uint32_t CurrentTimeSeconds() override;
  std::string ExeFolder() override;
  Bitmap& Screen() override;
  void Repaint() override;
  void GetCursorPos(int& x, int& y) override;
  void SetCursor(int cursor) override;
  int GetCursor() override;
  void RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) override;
  void SetIcon(const Bitmap& picture) override;
  void SetCaption(const std::string& utf8) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  bool ChangeDisplayMode(int w, int h) override;
  bool RestoreDisplay() override;
  void SetBorderless(bool none) override;
  void SetStayOnTop(bool onTop) override;
  void SetClientSize(int w, int h) override;
  void SetWindowPos(int left, int top) override;
  void SetWindowSize(int w, int h) override;
  int WindowWidth() override;
  int WindowHeight() override;
  void SetWindowScale(int factor) override;
  int WindowScale() override;
  int MaxWindowScale() override;
  void SetFullScreenIntegerScale(bool on) override;
  void SetPauseWhenHidden(bool on) override;
  void SetFullScreenFilter(int filter) override;
  void SetControllers(bool on) override;
  void SetVolume(int musicPercent, int soundPercent) override;
  void MidiOpen(const std::string& gamePath) override;
  void MidiPlay(bool notify) override;
  void MidiStop(bool notify) override;
  bool MidiPlaying() override;
  void PlayWave(const std::string& path, bool sync) override;
  void MessageBox(const std::string& sjisText) override;

 private:
  bool Enter();  // false once the replay has stopped (calls made while the game unwinds)
  const ReplayItem& Take(ReplayItem::Kind kind, const char* asked, char code = 0);
  int Query(char code, const char* asked);
  void Deliver(uint64_t pump);
  [[noreturn]] void Stop(const std::string& failure);
  [[noreturn]] void Diverged(const char* asked);
  std::string Where() const;
  static std::string Describe(const ReplayItem& it);

  const Recording& rec_;
  std::string exeDir_;
  Dispatch dispatch_;
  Bitmap screen_;
  StateCheck check_;
  std::function<std::string()> where_;
  size_t next_ = 0;  // the next item of the recording
  uint64_t pumpCount_ = 0;
  bool stopped_ = false;
  bool cut_ = false;
  std::string failure_;
  std::string lastCheck_;
  int checksMatched_ = 0;
  uint32_t tick_ = 0;
  int mouseX_ = 0, mouseY_ = 0;
  int cursor_ = crArrow;
};

}  // namespace plat
