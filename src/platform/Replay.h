// Recorded play-throughs: a session of the game written to a file, so that
// the headless replayer (platform/headless/ReplayHost.h) plays it again
// exactly, and a state check at each battle's end tells whether the game
// still plays the same.
//
// What is recorded. The game is a deterministic function of what the host
// hands it: the values its host calls return and the input the dispatch
// layer delivers, and where in the sequence of its host calls each arrives.
// A recording holds exactly that, and nothing that depends on the speed of
// the machine:
//   - every value the game reads that its own actions do not determine: the
//     tick count (each read), the pointer position (each read), the clock,
//     the display and window sizes, whether the music still plays, and the
//     errors the music calls raise;
//   - every input event at the dispatch layer (platform/Dispatch.h), with
//     the serial number of the message-processing call that delivered it:
//     ProcessMessages, WaitAndProcessMessages, a message box and the message
//     loop's turns between two frames are numbered in the order the game
//     makes them, which a replay counts the same way;
//   - the player's files as they stood at the start (config, options, save,
//     the pages read);
//   - a state check (a hash of the game's state) where the game asks for one
//     (at each battle's end, and at the end of the recording).
// A frame that took 80 ms instead of 66 on the real machine is replayed as
// 80 ms, because the tick counts read are the ones the game saw.
//
// The file: text lines, gzip-compressed (zcat shows it; a plain text file
// is read as well):
//   velmora-replay 1                  the format and its version
//   clock <seconds>                   the clock at the start (seeds the random generator)
//   tick <ms>                         the tick count at the start
//   file <name> <hex bytes> | -       a player file at the start (- = none)
//   begin
//   t<delta>                          a tick read: ms since the previous read (the first: since `tick`)
//   m<x>,<y> | m                      a pointer read (m alone: where the last read found it)
//   q<c><n>                           another read (c: W/H screen size, w/h window size, s window
//                                     scale, S its largest, d colour depth, f display mode changed,
//                                     r display restored, p music playing, c clock)
//   x<c> <text>                       host call c (o MidiOpen, p MidiPlay) failed with this error
//   e<n> <event> @<ms> <x>,<y>        an input event in message-processing call n (counted on from
//                                     the previous event's); the time and the pointer are the last
//                                     read ones, for the reader. <event>: dL1 dR1 dM1 (press; L2 the
//                                     press of a double click), uL1 uL0 (release; 0: off the picture,
//                                     no click), k<Key> K<Key> (key press, release), n1 n0 (music
//                                     notice: the end reached, superseded), c (the window closed)
//   check <what> <16 hex digits>      the state hash at that point (what: battle<n>/stage<s>, end)
//   end                               the recording is complete
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Platform.h"

namespace plat {

constexpr int kReplayVersion = 1;

// A player file as it stood when the recording began.
struct ReplayFile {
  std::string name;  // which file: config, options, save, read (app/StateCheck.h)
  bool present = false;
  std::vector<uint8_t> bytes;
};

// Asked at every host call of the game: true (and what and hash filled in)
// when a state check is due at this call. The same function is asked at the
// same calls when replaying.
using StateCheck = std::function<bool(std::string& what, uint64_t& hash)>;

// One line of the recording after `begin`.
struct ReplayItem {
  enum class Kind : char {
    Tick = 't',
    Mouse = 'm',
    Query = 'q',
    Failure = 'x',
    Event = 'e',
    Check = 'k',
    End = '.',
  };
  Kind kind = Kind::End;
  char code = 0;      // Query and Failure: which call
  int64_t value = 0;  // Tick: the value read; Query: the value; Check: -
  int x = 0, y = 0;   // Mouse
  uint64_t pump = 0;  // Event: the serial number of its message-processing call
  InputEvent event;   // Event
  std::string text;   // Failure: the error; Check: what
  uint64_t hash = 0;  // Check
  int line = 0;       // line number in the file
};

struct Recording {
  int version = kReplayVersion;
  uint32_t clock = 0;
  uint32_t tick = 0;
  std::vector<ReplayFile> files;
  // The game started from the player's option defaults (the additions on)
  // rather than the designed game's; a recording without the line is of the
  // designed game.
  bool playerDefaults = false;
  // The language the recorded environment asked for (0 Japanese, 1
  // English; the line "language en"), used with the player's defaults.
  int language = 0;
  std::vector<ReplayItem> items;
  bool complete = false;  // the end mark was read
  bool cut = false;       // the file ends early: what was read before the cut is kept
};

// Reads a recording; false with *error saying why (naming the line) when the
// file is missing, not a recording, of another version, garbled, or cut short
// (then out.cut is set and `out` still holds what was read before the cut).
bool ReadRecording(const std::string& path, Recording& out, std::string& error);

// The names of the keys as the file writes them ("Confirm", "WheelUp").
const char* KeyName(Key k);
bool KeyNamed(const std::string& name, Key& k);
std::string HashText(uint64_t hash);

// Writes the recording of a session: wraps the host the game runs on and
// answers every call from it, writing down what the game reads and, through
// the dispatch tap, every input event. Only one recording at a time (the
// tap is the process's). The game must be given this object as its host.
class RecordingHost : public Host, private DispatchTap {
 public:
  // Opens `path` for writing (plat::Error naming it when it cannot).
  // flushMs > 0: the file is flushed after this many ms of tick time, so a
  // game that dies leaves a recording that can be replayed up to shortly
  // before.
  RecordingHost(Host& inner, const std::string& path, uint32_t flushMs = 2000);
  ~RecordingHost() override;
  // Writes the header with the player files as they stand now; call before
  // the game's first host call (else it is written then, with no files).
  void Begin(const std::vector<ReplayFile>& files, bool playerDefaults = false, int language = 0);

  void SetStateCheck(StateCheck check) { check_ = std::move(check); }
  // Writes the final state check and the end mark, and closes the file;
  // false when the file could not be written in full.
  bool Finish(uint64_t endHash);
  const std::string& Path() const { return path_; }
  Host& Inner() { return inner_; }

  // --- Host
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
  void Notice(const std::string& sjisText) override { inner_.Notice(sjisText); }

 private:
  // DispatchTap
  void Input(const InputEvent& e) override;
  void IdleEnded() override;
  void ErrorBoxBegins() override;
  void ErrorBoxEnded() override;

  void Enter();  // every call of the game: the state check
  void Line(const std::string& s);
  int Query(char code, int value);
  void OpenPump() { pumps_.push_back(++pumpCount_); }
  void ClosePump() { pumps_.pop_back(); }

  Host& inner_;
  std::string path_;
  void* file_ = nullptr;  // gzFile
  bool failed_ = false;
  bool begun_ = false;
  StateCheck check_;
  uint32_t flushMs_;
  uint32_t lastFlush_ = 0;
  uint32_t lastTick_ = 0;
  int lastX_ = INT32_MIN, lastY_ = INT32_MIN;
  uint64_t pumpCount_ = 0;
  std::vector<uint64_t> pumps_;  // the open message-processing calls, innermost last
  uint64_t lastEventPump_ = 0;
  bool gameCloses_ = false;  // Close() of the game itself: not an input
  std::string buffer_;
};

}  // namespace plat
