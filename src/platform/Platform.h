// The one seam between the game and the machine: time, messages, mouse,
// screen, window and display, music, waves, message box and files.
//
// The game calls only what this header and Bitmap.h declare. Two hosts
// implement Host: the real one on SDL2 (platform/sdl) and the headless
// test host (platform/headless).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace plat {

// A load or parse error; the message names the file (Shift-JIS/ASCII bytes).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MouseButton { Left, Right, Middle };

// The keys the game reads, by what they do (the host maps the keyboard and
// the mouse wheel onto them). Held keys report a release; the wheel and the
// one-shot keys only a press.
enum class Key {
  Confirm,  // Enter, Space, keypad Enter
  Cancel,   // Escape
  Up,       // arrow keys (repeat while held)
  Down,
  Left,
  Right,
  Race,      // Ctrl, held
  PageUp,    // Page Up (repeats)
  PageDown,  // Page Down (repeats)
  WheelUp,   // mouse wheel, one notch
  WheelDown,
  Danger,      // D
  FullScreen,  // F11, Alt+Enter
  Screenshot,  // F12
  Bigger,      // + (or =, keypad +): a larger window
  Smaller,     // - (keypad -): a smaller window
  Info,        // I: tactical information on or off
  Rewind,      // Backspace: the party's phase back one turn
  Options,     // F1, O: the options screen
  Auto,        // A: auto mode in a story scene
  Menu,        // a pad's Start: the battle menu in the party's phase, else Confirm
};

// Cursor numbers as the game uses them.
constexpr int crArrow = 0;
constexpr int crClick = 1;  // the CLICK cursor
constexpr int crSkip = 2;   // the SKIP cursor
constexpr int crNone = -1;  // hidden

// What the host calls back into the game. The game's main window implements it.
class EventSink {
 public:
  virtual ~EventSink() = default;
  virtual void Image1Click() = 0;
  virtual void Image1DblClick() = 0;
  virtual void Image1MouseDown(MouseButton b) = 0;
  virtual void Image1MouseUp(MouseButton b) = 0;
  // A key pressed (or repeated) and released; see Key.
  virtual void KeyDown(Key) {}
  virtual void KeyUp(Key) {}
  // Completion notice of the music player: success = the track reached its end.
  virtual void MPNotify(bool success) = 0;
  // The idle handler: one frame. Called whenever the message queue is empty.
  virtual void FrameLoop() = 0;
  // An exception escaped a handler and its message box has been shown.
  // outermost = no other handler of the game is running below it.
  virtual void HandlerAbandoned(bool outermost) = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // --- time and messages
  virtual uint32_t GetTickCount() = 0;  // milliseconds, wraps at 2^32
  // Waits without processing messages until the tick count reaches deadline
  // (unsigned comparison); returns at once when it already has.
  virtual void SleepUntil(uint32_t deadline) = 0;
  // Dispatches every pending message (mouse, close, music notice) to the
  // sink; never calls FrameLoop. Exceptions from handlers are caught here,
  // shown in a message box, and HandlerAbandoned is called.
  virtual void ProcessMessages() = 0;
  // Waits for at least one message (or a short while) and then processes
  // what is pending. Used by waits that would otherwise spin.
  virtual void WaitAndProcessMessages(uint32_t deadline) = 0;
  virtual bool Terminated() = 0;
  // The message loop: runs until the main window is closed; calls FrameLoop
  // whenever no message is pending. Catches exceptions like ProcessMessages.
  virtual void Run(EventSink& sink) = 0;
  virtual void SetSink(EventSink* sink) = 0;
  // Closes the main window: Terminated() is true from now on.
  virtual void Close() = 0;
  // Seconds since the epoch (seeds the random generator).
  virtual uint32_t CurrentTimeSeconds() = 0;
  // Game path of the executable's folder, ending in a backslash.
  virtual std::string ExeFolder() = 0;

  // --- the visible 640x480 picture (Image1's picture)
  virtual Bitmap& Screen() = 0;
  // Shows Screen() at once (upload and present).
  virtual void Repaint() = 0;

  // --- mouse and cursor
  // Current cursor position in client coordinates (logical 640x480; may lie
  // outside 0..639 x 0..479).
  virtual void GetCursorPos(int& x, int& y) = 0;
  virtual void SetCursor(int cursor) = 0;  // crArrow, crClick, crSkip, crNone
  virtual int GetCursor() = 0;
  // Registers a cursor picture under a number (1 = CLICK, 2 = SKIP): pure
  // green (clLime) pixels are transparent, hot spot (hotX, hotY).
  virtual void RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) = 0;
  virtual void SetIcon(const Bitmap& picture) = 0;  // clLime = transparent
  virtual void SetCaption(const std::string& utf8) = 0;

  // --- window and display (logical sizes as the game sees them)
  virtual int ScreenWidth() = 0;
  virtual int ScreenHeight() = 0;
  // Switches the logical display to w x h (full screen). false = not possible.
  virtual bool ChangeDisplayMode(int w, int h) = 0;
  // Returns the logical display to the desktop. false = failed.
  virtual bool RestoreDisplay() = 0;
  virtual void SetBorderless(bool none) = 0;  // border style none / single
  virtual void SetStayOnTop(bool onTop) = 0;
  virtual void SetClientSize(int w, int h) = 0;
  virtual void SetWindowPos(int left, int top) = 0;
  virtual void SetWindowSize(int w, int h) = 0;  // outer size
  virtual int WindowWidth() = 0;                 // outer, frame included
  virtual int WindowHeight() = 0;
  // The window shows the picture at a whole factor (1 = 640x480), sharp
  // pixels; the logical sizes above stay as for factor 1 (the frame is
  // counted as it is). Takes effect at once in a window, else when the
  // window comes back. Factors above MaxWindowScale() are clamped.
  virtual void SetWindowScale(int factor) = 0;
  virtual int WindowScale() = 0;
  // The largest factor whose window fits the desktop's usable area (>= 1).
  virtual int MaxWindowScale() = 0;
  // Full screen at the largest whole factor that fits, black bars around,
  // rather than filling the display's height or width.
  virtual void SetFullScreenIntegerScale(bool on) = 0;
  // Music and waves are paused while the window is minimised or hidden.
  virtual void SetPauseWhenHidden(bool on) = 0;
  // A picture scaled by a factor that is not whole (full screen, a
  // maximised window): 0 nearest, 1 sharp bilinear (each game pixel the
  // same size, its edges blended over at most one screen pixel).
  virtual void SetFullScreenFilter(int filter) { (void)filter; }
  // Game controllers answered (their buttons become keys) or ignored.
  virtual void SetControllers(bool on) { (void)on; }

  // --- music (one track at a time)
  // Opens a MIDI file (game path). Throws plat::Error when it cannot.
  virtual void MidiOpen(const std::string& gamePath) = 0;
  // Plays the open track from where it stands (from its start when it stands
  // at its end). notify = post MPNotify(true) when it reaches its end; a
  // pending notice of an earlier play is superseded (MPNotify(false)).
  virtual void MidiPlay(bool notify) = 0;
  // Stops; no notice follows for a play that asked for none.
  virtual void MidiStop(bool notify) = 0;
  virtual bool MidiPlaying() = 0;

  // --- waves: a missing or unreadable file plays nothing, silently.
  // sync: returns when the sound has ended (messages are not processed);
  // else starts it, cutting off an earlier background wave.
  virtual void PlayWave(const std::string& path, bool sync) = 0;
  // Loudness of the music and of the waves, each in percent (0 silent, 100
  // as loud as the files are); applies at once, to what sounds already too.
  virtual void SetVolume(int musicPercent, int soundPercent) = 0;

  // --- dialogs
  virtual void MessageBox(const std::string& sjisText) = 0;  // OK button, blocking
  // A short notice that does not stop play (a screenshot not written): the
  // real window shows it for a few seconds; by default it goes to stderr.
  virtual void Notice(const std::string& sjisText);
};

// --- files (shared code, same for both hosts)

// Maps a game path (backslash separators) to the real file system path.
// Only real separators are mapped: a 0x5C that is the second byte of a
// Shift-JIS character stays.
std::string MapPath(const std::string& gamePath);
// The game folder of the running executable (its own folder, or the installed
// layout's share/velmora), ending in a backslash (game path form).
std::string ExecutableDir();
// The largest file of each kind the game can use, with room to spare:
// anything larger is refused before it is read (a link to /dev/zero or a
// stray disk image must not fill the memory).
constexpr size_t kMaxPictureBytes = 32u << 20;  // a BMP well above 640x480 at 32 bits
constexpr size_t kMaxScriptBytes = 1u << 20;
constexpr size_t kMaxStageBytes = 1u << 20;  // map description and grid files
constexpr size_t kMaxSettingsBytes = 4096;   // the configuration and other small settings files
constexpr size_t kMaxOptionsBytes = 16384;   // velmora.ini: a few hundred bytes as the game writes it
constexpr size_t kMaxSaveBytes = 4096;
constexpr size_t kMaxMusicBytes = 4u << 20;
constexpr size_t kMaxWaveBytes = 32u << 20;
constexpr size_t kMaxFileBytes = 64u << 20;  // any other file

// Why a read failed. missing: there is no such file (the one failure some
// files may meet silently). message names the file (game path).
struct ReadError {
  bool missing = false;
  std::string message;
};

// Reads a text file as lines split at CR LF, CR or LF; bytes kept as they
// are. Throws plat::Error naming the file when it cannot be read.
std::vector<std::string> ReadLines(const std::string& gamePath, size_t maxBytes = kMaxFileBytes);
// The same without throwing: false (lines empty, *error filled) on failure.
bool ReadLines(const std::string& gamePath, std::vector<std::string>& lines, size_t maxBytes, ReadError* error);
// Reads a whole regular file of at most maxBytes. Never blocks on a named
// pipe or a device: what is not a regular file is refused, as is a file
// larger than maxBytes. false (out empty, *error filled) on failure.
bool ReadFile(const std::string& gamePath, std::vector<uint8_t>& out, size_t maxBytes = kMaxFileBytes,
              ReadError* error = nullptr);
// What WriteFileAtomic does when the file is a symbolic link.
enum class Links {
  Replace,  // the link is replaced by a plain file; the file it points to stays untouched
  Follow,   // the file it points to is replaced, in its own folder; the link stays
};
// Writes a whole file through a temporary file in the same folder, flushed
// and renamed over the old one; false (old file untouched) on failure,
// including a write beyond the process's file-size limit. Refused (false,
// nothing written) in a folder that is not the player's own and, with
// Links::Follow, through a link that is not the player's own.
bool WriteFileAtomic(const std::string& gamePath, const std::vector<uint8_t>& data, Links links = Links::Replace);
// Follows the links at real path `real` only while each is the player's
// own: owned by the user, in a folder of the player's (plat::JudgeFolder). A
// link another user planted could point anywhere, the player's files
// included. false (why says so) for such a link; `to` is the file the chain
// stands for (`real` itself when it is no link).
bool FollowOwnLinks(const std::string& real, std::string& to, std::string& why);
// Creates a new file beside realPath (a real path) under an unpredictable
// name, realPath + ".tmp" + 8 hex digits, never through a link or over a
// file already there (O_CREAT|O_EXCL|O_NOFOLLOW); the descriptor, or -1.
// The caller renames temp into place, or removes it.
int CreateTemporaryBeside(const std::string& realPath, std::string& temp, unsigned mode);
// Removes the temporary files that a WriteFileAtomic of gamePath killed
// before its rename left behind (gamePath + ".tmp" + 8 hex digits); returns
// how many. Call before the first write, while no other copy runs.
int RemoveStaleTemporaries(const std::string& gamePath);
// Writes a whole file in place (creating or emptying it); false on failure.
bool WriteFile(const std::string& gamePath, const std::vector<uint8_t>& data);
// True when a regular file (or a link to one) is there.
bool FileExists(const std::string& gamePath);
// Removes a file (a link as the link alone); false when there was none or it cannot go.
bool RemoveFile(const std::string& gamePath);

// --- threads
// Frees what the libraries below keep for the calling thread (SDL's error
// text is kept per thread and freed only for SDL's own threads). Call last
// on a thread of one's own that loaded pictures or drew text.
void EndOfThread();

// --- text encoding
// UTF-8 to Shift-JIS (CP932). The game's own texts are written in UTF-8.
std::string ToSjis(const std::string& utf8);
// Shift-JIS (CP932) to UTF-8.
std::string FromSjis(const std::string& sjis);
inline bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// Length in bytes of the character that starts at byte i of s: a lead byte
// with a byte after it starts a two-byte character.
inline size_t SjisCharLength(const std::string& s, size_t i) {
  return (IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// --- pictures
// Writes a picture as an 8-bit RGB PNG file (real path), or RGBA with one
// alpha byte per pixel (row by row) when alpha is given; false on failure.
bool WritePng(const std::string& path, const Bitmap& picture, const std::vector<uint8_t>* alpha = nullptr);
// The user's picture folder for the game: $XDG_PICTURES_DIR/velmora, else
// ~/Pictures/velmora (real path, not created).
std::string ScreenshotFolder();
// Writes the picture into ScreenshotFolder() (made if missing) as
// velmora_<date>_<time>.png, with a notice on stderr; returns the file's
// path, empty when it could not be written.
std::string SaveScreenshot(const Bitmap& picture);

// --- single instance: an exclusive lock named `name`, one file per user
// whatever the environment: /run/user/<uid>/<name>.lock when that folder
// is the user's own, else /tmp/<name>-<uid>.lock. Only tests set
// VELMORA_LOCK_DIR, to give each test's game a lock of its own.
std::string InstanceLockPath(const std::string& name);
// false when another process holds the lock (*problem stays empty) or when
// the lock file cannot be used, for example one another user planted
// (*problem says so, naming the file).
bool AcquireInstanceLock(const std::string& name, std::string* problem = nullptr);
void ReleaseInstanceLock();
// A second start: asks the copy holding lock `name` to bring its window
// forward (a signal to the process the lock file names); false when no
// copy could be asked.
bool AskRunningCopyForward(const std::string& name);
// In the copy holding the lock: true once after each such request (the
// real host raises its window).
bool TakeForwardRequest();

}  // namespace plat
