// Recorded play-throughs: the file format and the recording host (see Replay.h).
#include "platform/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

namespace plat {

namespace {

// Indexed by the Key's number, so the order must follow the enum. The names are also what
// recordings hold: renaming one makes older recordings with that key unreadable.
constexpr const char* kKeyNames[] = {
    "Confirm", "Cancel",   "Up",      "Down",      "Left",    "Right",      "Race",
    "PageUp",  "PageDown", "WheelUp", "WheelDown", "Danger",  "FullScreen", "Screenshot",
    "Bigger",  "Smaller",  "Info",    "Rewind",    "Options", "Auto",       "Menu",
};
constexpr int kKeyCount = int(sizeof kKeyNames / sizeof kKeyNames[0]);

char ButtonLetter(MouseButton b) { return b == MouseButton::Left ? 'L' : b == MouseButton::Right ? 'R' : 'M'; }
bool ButtonOfLetter(char c, MouseButton& b) {
  switch (c) {
    case 'L': b = MouseButton::Left; return true;
    case 'R': b = MouseButton::Right; return true;
    case 'M': b = MouseButton::Middle; return true;
  }
  return false;
}

// Two lowercase digits for each byte, high half first: 0x2f gives "2f". Unhex reads it back.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unhex(const std::string& s, std::vector<uint8_t>& out) {
  // An odd length cannot be whole bytes. On a bad digit further on, out keeps the bytes read up to
  // there, so callers must not use it after false.
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    const int a = HexDigit(s[i]), b = HexDigit(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out.push_back(uint8_t(a * 16 + b));
  }
  return true;
}

// An error's text on one line: backslash and line breaks escaped.
std::string Escape(const std::string& s) {
  // The format has one entry to a line, so a raw line break in an error's text would split it.
  // Backslash is doubled so that a backslash followed by 'n' in the text does not come back as a
  // line break.
  std::string o;
  for (char c : s) {
    if (c == '\\')
      o += "\\\\";
    else if (c == '\n')
      o += "\\n";
    else if (c == '\r')
      o += "\\r";
    else
      o += c;
  }
  return o;
}

std::string Unescape(const std::string& s) {
  std::string o;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (s[i] != '\\' || i + 1 == s.size()) {
      o += s[i];
      continue;
    }
    const char c = s[++i];
    // Only 'n' and 'r' change; another character stands for itself, which also turns a doubled
    // backslash back into one.
    o += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return o;
}

// Whole decimal number (optional minus) filling s[from, to).
bool ParseInt(const std::string& s, size_t from, size_t to, int64_t& v) {
  if (from >= to || to > s.size()) return false;
  bool neg = false;
  if (s[from] == '-') {
    neg = true;
    if (++from == to) return false;
  }
  // Eighteen digits reach at most 999999999999999999, which an int64_t holds, so the sum below
  // cannot overflow. Longer numbers are refused, even with leading zeros.
  if (to - from > 18) return false;
  int64_t n = 0;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  v = neg ? -n : n;
  return true;
}

bool ParseInt(const std::string& s, int64_t& v) { return ParseInt(s, 0, s.size(), v); }

// Runs of blanks count as one separator and blanks at the ends vanish, so no word is ever empty.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j;
  }
  return w;
}

// from skips a leading letter: "m12,-3" read from 1 gives x 12 and y -3. Both numbers must parse
// before either output changes.
bool ParsePoint(const std::string& s, size_t from, int& x, int& y) {
  const size_t comma = s.find(',', from);
  int64_t a, b;
  if (comma == std::string::npos || !ParseInt(s, from, comma, a) || !ParseInt(s, comma + 1, s.size(), b)) return false;
  x = int(a);
  y = int(b);
  return true;
}

// The event word of an `e` line ("dL1", "kConfirm", "c").
bool ParseEvent(const std::string& w, InputEvent& e) {
  if (w.empty()) return false;
  const std::string rest = w.substr(1);
  switch (w[0]) {
    case 'd':
    case 'u':
      // Exactly a button letter and one digit must follow, as in "dL1". e.button may be set even
      // when a later test refuses the word, so e counts only after true.
      if (rest.size() != 2 || !ButtonOfLetter(rest[0], e.button)) return false;
      e.kind = w[0] == 'd' ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
      if (w[0] == 'd' && rest[1] != '1' && rest[1] != '2') return false;
      if (w[0] == 'u' && rest[1] != '0' && rest[1] != '1') return false;
      e.arg = rest[1] - '0';
      return true;
    case 'k':
    // The letter's case tells press from release: "kUp" is the Up key going down, "KUp" the same
    // key coming up.
    case 'K': e.kind = w[0] == 'k' ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp; return KeyNamed(rest, e.key);
    case 'n':
      if (rest != "0" && rest != "1") return false;
      e.kind = InputEvent::Kind::MusicNotify;
      e.arg = rest[0] - '0';
      return true;
    case 'c': e.kind = InputEvent::Kind::Close; return rest.empty();
  }
  return false;
}

// The inverse of ParseEvent. arg is written as a single digit, so it must stay within what
// ParseEvent takes for that kind, or the recording cannot be read back.
std::string EventWord(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::MouseDown: return std::string("d") + ButtonLetter(e.button) + char('0' + e.arg);
    case InputEvent::Kind::MouseUp: return std::string("u") + ButtonLetter(e.button) + char('0' + e.arg);
    case InputEvent::Kind::KeyDown: return std::string("k") + KeyName(e.key);
    case InputEvent::Kind::KeyUp: return std::string("K") + KeyName(e.key);
    case InputEvent::Kind::MusicNotify: return std::string("n") + char('0' + e.arg);
    case InputEvent::Kind::Close: return "c";
  }
  return "?";
}

// Letters allowed after 'q'. A code given to RecordingHost::Query has to be listed here, or
// ParseItemLine refuses the line. Case matters: 'W' is the screen's width, 'w' the window's.
constexpr const char* kQueryCodes = "WHwhsSdfrpc";
// Letters allowed after 'x': 'o' for a failed MidiOpen, 'p' for a failed MidiPlay.
constexpr const char* kFailureCodes = "op";

}  // namespace

const char* KeyName(Key k) {
  const int i = int(k);
  // "?" is no name in the table, so KeyNamed does not find it again.
  return i >= 0 && i < kKeyCount ? kKeyNames[i] : "?";
}

bool KeyNamed(const std::string& name, Key& k) {
  for (int i = 0; i < kKeyCount; ++i)
    if (name == kKeyNames[i]) {
      k = Key(i);
      return true;
    }
  return false;
}

std::string HashText(uint64_t hash) {
  // Sixteen digits and the closing zero. Leading zeros are kept because the reader takes a hash of
  // exactly sixteen characters.
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(hash));
  return b;
}

// ---------------------------------------------------------------- reading

namespace {

// The most a recording may hold: its unpacked text, and its entries. The
// bot's whole game is under half a megabyte and 100 000 entries; the caps
// keep a small file that unpacks to a flood (a gzip of newlines) from
// taking the machine's memory.
constexpr size_t kMaxRecordingText = 32u << 20;
// Entries have a cap of their own because a ReplayItem takes far more memory than a line as short
// as "m".
constexpr size_t kMaxRecordingEntries = 1u << 20;

// Opens a recording for reading: a regular file only, opened without
// blocking (a named pipe would wait for a writer forever); -1 with error.
int OpenRecordingForReading(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = path + ": cannot open the file";
    return -1;
  }
  struct stat st;
  // The test is made on the open descriptor, not on the path, so the file judged is the very one
  // that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + ": cannot open the file: not a regular file";
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The whole text of a gzip (or plain) file. cut: the data ends early;
// false with *error for a file that cannot be opened or is damaged. Nothing
// after an empty line is kept (no recording has one, so it ends the reading
// there with an error) but the rest is still unpacked, to tell a damaged
// file as such.
bool ReadText(const std::string& path, std::string& all, bool& cut, std::string& error) {
  const int fd = OpenRecordingForReading(path, error);
  if (fd < 0) return false;
  // From here gzclose also closes fd. When gzdopen fails the descriptor is still ours, and is
  // closed by hand.
  gzFile f = gzdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    error = path + ": cannot open the file";
    return false;
  }
  cut = false;
  bool damaged = false, tooLarge = false, keep = true;
  char buf[65536];
  for (;;) {
    const int n = gzread(f, buf, sizeof buf);
    if (n > 0 && keep) {
      size_t take = size_t(n);
      // An empty line is a line break right after another, or one at the very start. The two can
      // fall in different chunks, so at k = 0 the last character already kept is looked at. For
      // "a\n\nb" take becomes 3 and the text ends in the two breaks.
      for (size_t k = 0; k < size_t(n); ++k)
        if (buf[k] == '\n' && ((k == 0 && (all.empty() || all.back() == '\n')) || (k > 0 && buf[k - 1] == '\n'))) {
          take = k + 1;  // the empty line stays, for the parser to name
          keep = false;
          break;
        }
      // Tested before the append, so all never grows past the cap. Reading then goes on without
      // keeping anything.
      if (all.size() + take > kMaxRecordingText) {
        tooLarge = true;
        keep = false;
      } else {
        all.append(buf, take);
      }
    }
    // gzread gives less than asked only at the end or on an error, and gzerror tells which. Data
    // that stops in the middle of a gzip stream counts as cut, broken data as damaged.
    if (n < int(sizeof buf)) {
      int code = Z_OK;
      gzerror(f, &code);
      if (code == Z_DATA_ERROR) damaged = true;
      if (n < 0 || (code != Z_OK && code != Z_STREAM_END)) cut = true;
      break;
    }
  }
  gzclose(f);
  if (damaged) {
    error = path + ": the compressed data is damaged after " + std::to_string(all.size()) + " bytes";
    return false;
  }
  if (tooLarge) {
    error = path + ": larger than any recording (over " + std::to_string(kMaxRecordingText >> 20) + " MB unpacked)";
    return false;
  }
  // A cut file still counts as read: the entries before the cut are useful, and ReadRecording can
  // name the line where they stop.
  return true;
}

// Walks the lines of a text one at a time (a vector of them would cost far
// more than the text for short lines). A last line without its line break
// was cut in the middle: it is not handed out and cut is set.
class LineCursor {
 public:
  // Keeps references, so the text and the flag must outlive the cursor. The first line is loaded
  // at once; check AtEnd before using Line.
  LineCursor(const std::string& all, bool& cut) : all_(all), cut_(cut) { Advance(); }
  bool AtEnd() const { return atEnd_; }
  const std::string& Line() const { return line_; }
  size_t Index() const { return index_; }
  void Next() {
    // Counts from 0 and moves on even when no line is left, so at the end Index names the place
    // where the next line should have been.
    ++index_;
    Advance();
  }

 private:
  void Advance() {
    if (pos_ >= all_.size()) {
      atEnd_ = true;
      return;
    }
    const size_t j = all_.find('\n', pos_);
    // line_ still holds the previous line here, so only AtEnd tells that the text is used up.
    if (j == std::string::npos) {
      cut_ = true;
      atEnd_ = true;
      return;
    }
    line_.assign(all_, pos_, j - pos_);
    pos_ = j + 1;
  }
  const std::string& all_;
  bool& cut_;
  std::string line_;
  size_t pos_ = 0, index_ = 0;
  bool atEnd_ = false;
};

// One header line into out; false when it is none.
bool ParseHeaderLine(const std::string& line, Recording& out, bool& haveClock, std::string& why) {
  // Each known line is matched together with its word count and value, so a malformed one such as
  // "clock abc" falls through to the general error at the bottom.
  const std::vector<std::string> w = Words(line);
  int64_t v;
  if (w.size() == 2 && w[0] == "clock" && ParseInt(w[1], v)) {
    out.clock = uint32_t(v);
    haveClock = true;
    return true;
  }
  if (w.size() == 2 && w[0] == "tick" && ParseInt(w[1], v)) {
    out.tick = uint32_t(v);
    return true;
  }
  if (w.size() == 2 && w[0] == "defaults" && (w[1] == "player" || w[1] == "designed")) {
    out.playerDefaults = w[1] == "player";
    return true;
  }
  if (w.size() == 2 && w[0] == "language" && (w[1] == "en" || w[1] == "ja")) {
    // The same numbers as RecordingHost::Begin takes: 1 for English, 0 for Japanese.
    out.language = w[1] == "en" ? 1 : 0;
    return true;
  }
  if (w.size() == 3 && w[0] == "file") {
    ReplayFile rf;
    rf.name = w[1];
    // "-" in place of the bytes says that the player had no such file.
    rf.present = w[2] != "-";
    if (rf.present && !Unhex(w[2], rf.bytes)) {
      why = "the bytes of player file " + w[1] + " are garbled";
      return false;
    }
    // Only a bare name is taken: "a/b", "..\x" and ".x" are refused. name[0] can be read because
    // Words gives no empty words.
    if (rf.name.find('/') != std::string::npos || rf.name.find('\\') != std::string::npos || rf.name[0] == '.') {
      why = "player file name '" + rf.name + "' is not a plain file name";
      return false;
    }
    out.files.push_back(std::move(rf));
    return true;
  }
  why = "cannot read header line '" + line + "'";
  return false;
}

// One line after `begin` (not the end mark) into it; tick and pump carry
// the running tick count and message-processing number.
bool ParseItemLine(const std::string& s, ReplayItem& it, uint32_t& tick, uint64_t& pump, std::string& why) {
  int64_t v;
  auto bad = [&](const char* what) {
    why = std::string(what) + " '" + s + "'";
    return false;
  };
  // ReadRecording has refused empty lines before this, so there is a first letter to look at.
  switch (s[0]) {
    case 't':
      if (!ParseInt(s, 1, s.size(), v)) return bad("unreadable tick read");
      // The line holds a signed difference, and unsigned addition wraps to the right value: from
      // 1000, "t-5" gives 995.
      tick += uint32_t(v);
      it.kind = ReplayItem::Kind::Tick;
      it.value = tick;
      return true;
    case 'm':
      it.kind = ReplayItem::Kind::Mouse;
      // A bare "m" says the pointer is where the last read found it. The code '=' marks that, and
      // x and y are not filled in.
      it.code = s.size() == 1 ? '=' : 0;
      if (s.size() > 1 && !ParsePoint(s, 1, it.x, it.y)) return bad("unreadable pointer read");
      return true;
    case 'q':
      // The code letter is followed by the number at once: "qW640" gives code 'W' and value 640.
      if (s.size() < 3 || !std::strchr(kQueryCodes, s[1]) || !ParseInt(s, 2, s.size(), v))
        return bad("unreadable host answer");
      it.kind = ReplayItem::Kind::Query;
      it.code = s[1];
      it.value = v;
      return true;
    case 'x':
      if (s.size() < 3 || !std::strchr(kFailureCodes, s[1]) || s[2] != ' ') return bad("unreadable host error");
      it.kind = ReplayItem::Kind::Failure;
      it.code = s[1];
      // The text starts after 'x', the code and one blank, and may hold blanks of its own, so
      // Words is not used here.
      it.text = Unescape(s.substr(3));
      return true;
    case 'e': {
      const std::vector<std::string> w = Words(s);
      // Four words, as in "e2 dL1 @1000 320,240". The time and the pointer place must be there but
      // are not looked into.
      if (w.size() != 4 || !ParseInt(w[0], 1, w[0].size(), v) || v < 0 || !ParseEvent(w[1], it.event))
        return bad("unreadable input event");
      // Stored as the distance from the event before. A negative one is refused above, so the
      // numbers never go back.
      pump += uint64_t(v);
      it.kind = ReplayItem::Kind::Event;
      it.pump = pump;
      return true;
    }
    case 'c': {
      const std::vector<std::string> w = Words(s);
      // The check's name has to be one word, since a blank in it would change the count. Sixteen
      // hex digits fill the 64 bits of h exactly.
      if (w.size() != 3 || w[0] != "check" || w[2].size() != 16) return bad("unreadable state check");
      uint64_t h = 0;
      for (char c : w[2]) {
        const int d = HexDigit(c);
        if (d < 0) return bad("unreadable state check");
        h = h * 16 + uint64_t(d);
      }
      it.kind = ReplayItem::Kind::Check;
      it.text = w[1];
      it.hash = h;
      return true;
    }
  }
  return bad("cannot read");
}

}  // namespace

// out is emptied first and filled as lines are read, so after a failure further down it still
// holds the entries before the bad line.
bool ReadRecording(const std::string& path, Recording& out, std::string& error) {
  out = Recording();
  // gzread reads a plain file as it is, so hand-made fixtures may stay text.
  std::string all;
  // Set by ReadText when the data ends early, and by the cursor when the last line has no line
  // break.
  bool cut = false;
  if (!ReadText(path, all, cut, error)) return false;
  LineCursor line(all, cut);
  // at counts lines from 0, messages from 1.
  auto fail = [&](size_t at, const std::string& why) {
    error = path + ":" + std::to_string(at + 1) + ": " + why;
    return false;
  };
  if (line.AtEnd() || line.Line().rfind("velmora-replay ", 0) != 0)
    return fail(0, "not a recording of the game (no 'velmora-replay' line)");
  int64_t version;
  // 15 is the length of "velmora-replay " with its blank; all that follows must be the number.
  if (!ParseInt(line.Line(), 15, line.Line().size(), version))
    return fail(0, "unreadable version '" + line.Line() + "'");
  if (version != kReplayVersion)
    return fail(0, "recorded in version " + std::to_string(version) + " of the format; this game reads version " +
                       std::to_string(kReplayVersion));
  out.version = int(version);
  bool haveClock = false;
  std::string why;
  for (line.Next(); !line.AtEnd() && line.Line() != "begin"; line.Next())
    if (!ParseHeaderLine(line.Line(), out, haveClock, why)) return fail(line.Index(), why);
  if (line.AtEnd()) return fail(line.Index(), "the recording is cut short before its first event");
  // The clock is the one header value that must be given; the others keep the defaults of
  // Recording when their line is absent.
  if (!haveClock) return fail(line.Index(), "the header gives no clock");
  // The recorder takes its first difference from the header's tick, so the running count has to
  // start there too.
  uint32_t tick = out.tick;
  uint64_t pump = 0;
  for (line.Next(); !line.AtEnd(); line.Next()) {
    const std::string& s = line.Line();
    const size_t i = line.Index();
    if (s.empty()) return fail(i, "empty line");
    if (s == "end") {
      // Moving on may also find half a line after the mark, which sets cut; that is why cut is
      // tested only afterwards.
      line.Next();
      if (!line.AtEnd()) return fail(i + 1, "lines after the end mark");
      // Set before the test of cut, so a caller can tell that the end mark was reached although
      // the result is false.
      out.complete = true;
      if (cut) return fail(i, "the file is damaged after its end mark");
      return true;
    }
    if (out.items.size() >= kMaxRecordingEntries)
      return fail(i, "more entries than any recording holds (over " + std::to_string(kMaxRecordingEntries) + ")");
    ReplayItem it;
    it.line = int(i + 1);
    if (!ParseItemLine(s, it, tick, pump, why)) return fail(i, why);
    out.items.push_back(std::move(it));
  }
  // Only reached when the lines ran out without an end mark. The entries read so far stay in out.
  out.cut = true;
  return fail(line.Index(), "the recording is cut short (no end mark after " + std::to_string(out.items.size()) +
                                " entries): the game was ended before it could finish it");
}

// ---------------------------------------------------------------- recording

namespace {

// A new file in place of the recording's path, made beside it under a name
// no one can guess and renamed there at once (so that a game that dies
// leaves what it recorded under the name asked for). Never through another
// user's link, never a pipe or a device (opening one could wait forever):
// plat::Error saying why.
int OpenRecordingFile(const std::string& path) {
  std::string real, why;
  if (!FollowOwnLinks(path, real, why)) throw Error("Cannot write the recording " + path + ": " + why);
  struct stat st;
  // A path where stat fails, such as one with no file yet, passes this test; only something
  // present that is not a regular file is refused.
  if (::stat(real.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw Error("Cannot write the recording " + path + ": not a regular file");
  std::string temp;
  const int fd = CreateTemporaryBeside(real, temp, 0644);
  if (fd < 0) throw Error("Cannot write the recording " + path + ": " + std::strerror(errno));
  if (std::rename(temp.c_str(), real.c_str()) != 0) {
    // unlink and close may change errno, so the reason is kept first.
    const int err = errno;
    ::unlink(temp.c_str());
    ::close(fd);
    throw Error("Cannot write the recording " + path + ": " + std::strerror(err));
  }
  // The descriptor stays on the same file through the rename and now belongs to the caller.
  return fd;
}

}  // namespace

RecordingHost::RecordingHost(Host& inner, const std::string& path, uint32_t flushMs)
    : inner_(inner), path_(path), flushMs_(flushMs) {
  // Compression level 9. OpenRecordingFile throws by itself, so gzdopen only gets an open
  // descriptor.
  gzFile f = gzdopen(OpenRecordingFile(path), "wb9");
  if (!f) throw Error("Cannot write the recording " + path);
  file_ = f;
  // Last, so that a constructor that throws leaves no tap pointing at an object that never came to
  // be.
  Dispatch::SetTap(this);
}

void RecordingHost::Begin(const std::vector<ReplayFile>& files, bool playerDefaults, int language) {
  // Only the first call counts. A host call or an input begins the recording with no files and
  // default settings, so the caller must come here before the game touches the host.
  if (begun_) return;
  begun_ = true;
  // Asked of inner_ directly: this object's own GetTickCount would write a line before the header.
  // The value is both the header's tick and the base of the first difference.
  lastTick_ = lastFlush_ = inner_.GetTickCount();
  Line("velmora-replay " + std::to_string(kReplayVersion));
  Line("clock " + std::to_string(inner_.CurrentTimeSeconds()));
  Line("tick " + std::to_string(lastTick_));
  if (playerDefaults) Line("defaults player");
  if (language == 1) Line("language en");
  for (const ReplayFile& rf : files) Line("file " + rf.name + " " + (rf.present ? Hex(rf.bytes) : "-"));
  Line("begin");
}

RecordingHost::~RecordingHost() {
  // Another tap may have been set since; only our own is removed.
  if (Dispatch::Tap() == this) Dispatch::SetTap(nullptr);
  if (file_) {
    // Not finished: what was recorded stays, without its end mark.
    if (!buffer_.empty()) gzwrite(static_cast<gzFile>(file_), buffer_.data(), unsigned(buffer_.size()));
    gzclose(static_cast<gzFile>(file_));
  }
}

void RecordingHost::Line(const std::string& s) {
  // After Finish the game may still call the host; its lines are then dropped.
  if (!file_) return;
  buffer_ += s;
  buffer_ += '\n';
  // Text collects to 65536 bytes before it goes to zlib. A short write only sets failed_, so the
  // game plays on and Finish reports it.
  if (buffer_.size() >= 1u << 16) {
    if (gzwrite(static_cast<gzFile>(file_), buffer_.data(), unsigned(buffer_.size())) != int(buffer_.size()))
      failed_ = true;
    buffer_.clear();
  }
}

bool RecordingHost::Finish(uint64_t endHash) {
  // A second call has nothing left to close and says false.
  if (!file_) return false;
  if (Dispatch::Tap() == this) Dispatch::SetTap(nullptr);
  // Gives the recording a header even when the game made no call at all.
  if (!begun_) Begin({});
  Line("check end " + HashText(endHash));
  Line("end");
  auto* f = static_cast<gzFile>(file_);
  // The last lines must be in the buffer before this, as Line drops everything once file_ is null.
  // It also keeps the destructor from closing the file again.
  file_ = nullptr;
  if (!buffer_.empty() && gzwrite(f, buffer_.data(), unsigned(buffer_.size())) != int(buffer_.size())) failed_ = true;
  buffer_.clear();
  // gzclose writes out the rest of the compressed data, so a full disk may show only here.
  if (gzclose(f) != Z_OK) failed_ = true;
  return !failed_;
}

// The host calls start here, so a state check stands before the line of the call that follows it.
// check_ decides whether there is one: when it returns false nothing is written.
void RecordingHost::Enter() {
  if (!begun_) Begin({});
  std::string what;
  uint64_t hash = 0;
  if (check_ && check_(what, hash)) Line("check " + what + " " + HashText(hash));
}

// Hands the value back, so a call can log its answer and return it in one step.
int RecordingHost::Query(char code, int value) {
  Line(std::string("q") + code + std::to_string(value));
  return value;
}

void RecordingHost::Input(const InputEvent& e) {
  if (!begun_) Begin({});
  // A close event raised inside the game's own Close is the game's doing, not the player's input.
  if (e.kind == InputEvent::Kind::Close && gameCloses_) return;
  // The innermost message-processing call still open, or the latest number when none is. With 7
  // here and 5 for the last event the line starts "e2".
  const uint64_t pump = pumps_.empty() ? pumpCount_ : pumps_.back();
  // INT32_MIN means that the pointer has not been read yet; 0 is written instead.
  const int x = lastX_ == INT32_MIN ? 0 : lastX_, y = lastY_ == INT32_MIN ? 0 : lastY_;
  Line("e" + std::to_string(pump - lastEventPump_) + " " + EventWord(e) + " @" + std::to_string(lastTick_) + " " +
       std::to_string(x) + "," + std::to_string(y));
  lastEventPump_ = pump;
}

// The message loop's turn after a frame is a message-processing call of its own.
void RecordingHost::IdleEnded() {
  // Gives the innermost open call a fresh number, so later events are told apart from those before
  // the frame.
  if (!pumps_.empty()) pumps_.back() = ++pumpCount_;
}

// An error box handles messages while it is up, so events that arrive then get a number of their
// own.
void RecordingHost::ErrorBoxBegins() { OpenPump(); }
void RecordingHost::ErrorBoxEnded() { ClosePump(); }

uint32_t RecordingHost::GetTickCount() {
  Enter();
  const uint32_t t = inner_.GetTickCount();
  // The signed difference stays right when the counter wraps: from 4294967290 to 4 it is 10, and a
  // step back of 5 gives "t-5".
  Line("t" + std::to_string(int64_t(int32_t(t - lastTick_))));
  lastTick_ = t;
  // flushMs_ 0 turns this off. The sync flush brings out all data so far, so a game that dies
  // later leaves a file that unpacks up to this point.
  if (flushMs_ && file_ && int32_t(t - lastFlush_) >= int32_t(flushMs_)) {
    lastFlush_ = t;
    auto* f = static_cast<gzFile>(file_);
    if (!buffer_.empty() && gzwrite(f, buffer_.data(), unsigned(buffer_.size())) != int(buffer_.size())) failed_ = true;
    buffer_.clear();
    gzflush(f, Z_SYNC_FLUSH);
  }
  return t;
}

// A call without an answer writes no line of its own; only a check from Enter may appear. The
// plain setters below work the same way.
void RecordingHost::SleepUntil(uint32_t deadline) {
  Enter();
  inner_.SleepUntil(deadline);
}

void RecordingHost::ProcessMessages() {
  Enter();
  // Opened after the check and before the inner call, so that events reaching Input meanwhile
  // carry this call's number.
  OpenPump();
  inner_.ProcessMessages();
  ClosePump();
}

void RecordingHost::WaitAndProcessMessages(uint32_t deadline) {
  Enter();
  OpenPump();
  inner_.WaitAndProcessMessages(deadline);
  ClosePump();
}

bool RecordingHost::Terminated() {
  Enter();
  // Passed on without a line: this answer is not in the recording.
  return inner_.Terminated();
}

void RecordingHost::Run(EventSink& sink) {
  Enter();
  OpenPump();
  inner_.Run(sink);
  ClosePump();
}

void RecordingHost::SetSink(EventSink* sink) {
  Enter();
  inner_.SetSink(sink);
}

void RecordingHost::Close() {
  Enter();
  // Up only while the inner call runs, so that Input skips the close event this causes but keeps
  // the player's.
  gameCloses_ = true;
  inner_.Close();
  gameCloses_ = false;
}

uint32_t RecordingHost::CurrentTimeSeconds() {
  Enter();
  // A time past 2147483647 is written as a negative number, and the cast turns it back: 3000000000
  // becomes -1294967296 and returns as 3000000000.
  return uint32_t(Query('c', int(inner_.CurrentTimeSeconds())));
}

std::string RecordingHost::ExeFolder() {
  Enter();
  return inner_.ExeFolder();
}

Bitmap& RecordingHost::Screen() {
  Enter();
  // The inner host's own picture, so drawing on it goes past the recorder.
  return inner_.Screen();
}

void RecordingHost::Repaint() {
  Enter();
  inner_.Repaint();
}

void RecordingHost::GetCursorPos(int& x, int& y) {
  Enter();
  inner_.GetCursorPos(x, y);
  // Two reads at 10,20 give "m10,20" and then "m", which keeps a resting pointer cheap.
  if (x == lastX_ && y == lastY_) {
    Line("m");
  } else {
    Line("m" + std::to_string(x) + "," + std::to_string(y));
    lastX_ = x;
    lastY_ = y;
  }
}

void RecordingHost::SetCursor(int cursor) {
  Enter();
  inner_.SetCursor(cursor);
}

int RecordingHost::GetCursor() {
  Enter();
  return inner_.GetCursor();
}

void RecordingHost::RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) {
  Enter();
  inner_.RegisterCursor(number, picture, hotX, hotY);
}

void RecordingHost::SetIcon(const Bitmap& picture) {
  Enter();
  inner_.SetIcon(picture);
}

void RecordingHost::SetCaption(const std::string& utf8) {
  Enter();
  inner_.SetCaption(utf8);
}

int RecordingHost::ScreenWidth() {
  Enter();
  return Query('W', inner_.ScreenWidth());
}

int RecordingHost::ScreenHeight() {
  Enter();
  return Query('H', inner_.ScreenHeight());
}

bool RecordingHost::ChangeDisplayMode(int w, int h) {
  Enter();
  // The real change is made first and its outcome logged as 1 or 0: "qf1" for success.
  return Query('f', inner_.ChangeDisplayMode(w, h) ? 1 : 0) != 0;
}

bool RecordingHost::RestoreDisplay() {
  Enter();
  return Query('r', inner_.RestoreDisplay() ? 1 : 0) != 0;
}

void RecordingHost::SetBorderless(bool none) {
  Enter();
  inner_.SetBorderless(none);
}

void RecordingHost::SetStayOnTop(bool onTop) {
  Enter();
  inner_.SetStayOnTop(onTop);
}

void RecordingHost::SetClientSize(int w, int h) {
  Enter();
  inner_.SetClientSize(w, h);
}

void RecordingHost::SetWindowPos(int left, int top) {
  Enter();
  inner_.SetWindowPos(left, top);
}

void RecordingHost::SetWindowSize(int w, int h) {
  Enter();
  inner_.SetWindowSize(w, h);
}

int RecordingHost::WindowWidth() {
  Enter();
  return Query('w', inner_.WindowWidth());
}

int RecordingHost::WindowHeight() {
  Enter();
  return Query('h', inner_.WindowHeight());
}

void RecordingHost::SetWindowScale(int factor) {
  Enter();
  inner_.SetWindowScale(factor);
}

int RecordingHost::WindowScale() {
  Enter();
  return Query('s', inner_.WindowScale());
}

int RecordingHost::MaxWindowScale() {
  Enter();
  return Query('S', inner_.MaxWindowScale());
}

void RecordingHost::SetFullScreenIntegerScale(bool on) {
  Enter();
  inner_.SetFullScreenIntegerScale(on);
}

void RecordingHost::SetPauseWhenHidden(bool on) {
  Enter();
  inner_.SetPauseWhenHidden(on);
}

void RecordingHost::SetFullScreenFilter(int filter) {
  Enter();
  inner_.SetFullScreenFilter(filter);
}

void RecordingHost::SetControllers(bool on) {
  Enter();
  inner_.SetControllers(on);
}

void RecordingHost::SetVolume(int musicPercent, int soundPercent) {
  Enter();
  inner_.SetVolume(musicPercent, soundPercent);
}

void RecordingHost::MidiOpen(const std::string& gamePath) {
  Enter();
  try {
    inner_.MidiOpen(gamePath);
  } catch (const std::exception& e) {
    // The failure is logged and then thrown on unchanged, so the game meets it as it would without
    // a recorder. Escape keeps the text on one line.
    Line(std::string("xo ") + Escape(e.what()));
    throw;
  }
}

void RecordingHost::MidiPlay(bool notify) {
  Enter();
  try {
    inner_.MidiPlay(notify);
  } catch (const std::exception& e) {
    // "xp" is a failed play; the answer of MidiPlaying is "qp", so the shared letter does not
    // clash.
    Line(std::string("xp ") + Escape(e.what()));
    throw;
  }
}

void RecordingHost::MidiStop(bool notify) {
  Enter();
  inner_.MidiStop(notify);
}

bool RecordingHost::MidiPlaying() {
  Enter();
  return Query('p', inner_.MidiPlaying() ? 1 : 0) != 0;
}

void RecordingHost::PlayWave(const std::string& path, bool sync) {
  Enter();
  inner_.PlayWave(path, sync);
}

void RecordingHost::MessageBox(const std::string& sjisText) {
  Enter();
  // The box waits for the player, and input handled during that time belongs to this call's
  // number.
  OpenPump();
  inner_.MessageBox(sjisText);
  ClosePump();
}

}  // namespace plat
