// The headless replayer (see ReplayHost.h).
#include "platform/headless/ReplayHost.h"

#include <exception>

namespace plat {

namespace {

// "battle3/stage3" -> "battle 3 (stage 3)"; other names as they are.
std::string Pretty(const std::string& what) {
  const size_t slash = what.find('/');
  // "battle3/stage3" has its slash at 7, so the number is the text from 6 up to the slash and the
  // stage is what follows from 13. A name ending in the slash is left as it is: compare may start
  // at the very end and finds nothing there.
  if (what.rfind("battle", 0) != 0 || slash == std::string::npos || what.compare(slash + 1, 5, "stage") != 0)
    return what == "end" ? "the end of the recording" : what;
  return "battle " + what.substr(6, slash - 6) + " (stage " + what.substr(slash + 6) + ")";
}

// Words for failure messages only; matching against the recording goes by the code itself. An
// unlisted code still gets a usable phrase.
const char* QueryName(char code) {
  switch (code) {
    case 'W': return "the screen width";
    case 'H': return "the screen height";
    case 'w': return "the window width";
    case 'h': return "the window height";
    case 's': return "the window scale";
    case 'S': return "the largest window scale";
    case 'f': return "a change of display mode";
    case 'r': return "the display restored";
    case 'p': return "whether the music plays";
    case 'c': return "the clock";
  }
  return "a host answer";
}

}  // namespace

// The recording is held by reference and must outlive the host. Its starting tick is what
// GetTickCount answers if the replay stops before any tick was read.
ReplayHost::ReplayHost(const Recording& recording, std::string exeDir)
    : rec_(recording), exeDir_(std::move(exeDir)), dispatch_(*this), screen_(640, 480), tick_(recording.tick) {}

std::string ReplayHost::Describe(const ReplayItem& it) {
  switch (it.kind) {
    case ReplayItem::Kind::Tick: return "a tick read";
    case ReplayItem::Kind::Mouse: return "a pointer read";
    case ReplayItem::Kind::Query: return QueryName(it.code);
    case ReplayItem::Kind::Failure: return std::string("an error of ") + (it.code == 'o' ? "MidiOpen" : "MidiPlay");
    case ReplayItem::Kind::Event: return "an input event";
    case ReplayItem::Kind::Check: return "the state check of " + Pretty(it.text);
    case ReplayItem::Kind::End: break;
  }
  return "the end";
}

// An unset where_ must not be called, since an empty std::function throws. With "in battle 3
// (stage 3)" the prefix becomes "in battle 3 (stage 3): "; an empty answer adds nothing, not even
// the colon.
std::string ReplayHost::Where() const {
  std::string w = where_ ? where_() : std::string();
  return w.empty() ? std::string() : w + ": ";
}

// stopped_ is set before the throw, so host calls made by destructors during unwinding get
// fallback answers from Enter's false instead of reading on. The first failure is kept, as later
// ones would only be its consequences.
void ReplayHost::Stop(const std::string& failure) {
  stopped_ = true;
  if (failure_.empty()) failure_ = failure;
  throw ReplayStop{};
}

void ReplayHost::Diverged(const char* asked) {
  std::string what;
  // Running out of items has two meanings. In an incomplete recording it is the expected finish:
  // failure_ stays empty and Play returns true. In a complete one the game has asked for more than
  // was recorded, which is a failure.
  if (next_ >= rec_.items.size()) {
    if (!rec_.complete) {
      // A recording cut short (the game died): played up to its cut.
      cut_ = true;
      stopped_ = true;
      throw ReplayStop{};
    }
    what = "the recording has ended";
  } else {
    const ReplayItem& it = rec_.items[next_];
    what = "the recording has " + Describe(it) + " (line " + std::to_string(it.line) + ")";
  }
  Stop(Where() + "the replay went another way: the game asks for " + asked + " where " + what +
       (lastCheck_.empty() ? std::string("; no state check matched before")
                           : "; the last state check that matched: " + Pretty(lastCheck_)));
}

// Host calls come through here before taking their own answer, because a state check sits in the
// recording ahead of the answer to the call that triggered it. check_ returns true only when a
// check is due, and then fills in its name and the hash of the replayed state.
bool ReplayHost::Enter() {
  if (stopped_) return false;
  std::string what;
  uint64_t hash = 0;
  if (!check_ || !check_(what, hash)) return true;
  if (next_ >= rec_.items.size() || rec_.items[next_].kind != ReplayItem::Kind::Check) {
    const std::string checked = "the state check of " + Pretty(what) + " (state " + HashText(hash) + ")";
    Diverged(checked.c_str());
  }
  const ReplayItem& it = rec_.items[next_];
  if (it.text != what)
    Stop(Where() + "the game asks for the state check of " + Pretty(what) + " where the recording checks " +
         Pretty(it.text) + " (line " + std::to_string(it.line) + ")");
  if (it.hash != hash)
    Stop(Pretty(what) + " ends in another state: the recording has " + HashText(it.hash) + ", the replay " +
         HashText(hash) + " (line " + std::to_string(it.line) + ")" +
         (lastCheck_.empty() ? std::string("; no state check before it")
                             : "; the one before it matched: " + Pretty(lastCheck_)));
  // Moves on only after both name and hash agree, so on a mismatch next_ still points at the item
  // the message names.
  ++next_;
  ++checksMatched_;
  lastCheck_ = what;
  return true;
}

// A code of 0 accepts any code of that kind. On a mismatch Diverged throws and next_ stays put.
// The returned reference points into the recording, so it stays valid after the step forward.
const ReplayItem& ReplayHost::Take(ReplayItem::Kind kind, const char* asked, char code) {
  if (next_ >= rec_.items.size() || rec_.items[next_].kind != kind || (code && rec_.items[next_].code != code))
    Diverged(asked);
  return rec_.items[next_++];
}

int ReplayHost::Query(char code, const char* asked) { return int(Take(ReplayItem::Kind::Query, asked, code).value); }

// Delivers the events recorded for message-processing call `pump`; each
// handler takes its own calls' answers from the recording as it runs.
void ReplayHost::Deliver(uint64_t pump) {
  while (next_ < rec_.items.size()) {
    const ReplayItem& it = rec_.items[next_];
    // Stops at the first item that is not an event of this call. An event left over here makes the
    // next Take fail, which is how a shifted call count shows up.
    if (it.kind != ReplayItem::Kind::Event || it.pump != pump) return;
    // Stepped past before dispatching, because the handler's own host calls read from next_. A
    // handler may also process messages itself: within call 5 it runs call 6, and this loop then
    // resumes with the remaining events of 5.
    ++next_;
    const InputEvent& e = it.event;
    switch (e.kind) {
      case InputEvent::Kind::MouseDown: dispatch_.MouseDown(e.button, e.arg); break;
      case InputEvent::Kind::MouseUp: dispatch_.MouseUp(e.button, e.arg != 0); break;
      case InputEvent::Kind::KeyDown: dispatch_.KeyDown(e.key); break;
      case InputEvent::Kind::KeyUp: dispatch_.KeyUp(e.key); break;
      case InputEvent::Kind::MusicNotify: dispatch_.MusicNotify(e.arg != 0); break;
      case InputEvent::Kind::Close: dispatch_.Close(); break;
    }
  }
}

bool ReplayHost::Play(const std::function<void()>& body) {
  try {
    body();
  } catch (const ReplayStop&) {
  } catch (const std::exception& e) {
    if (failure_.empty()) failure_ = Where() + "the game failed: " + e.what();
  }
  // Also set after a normal finish, so that host calls made later, such as while the game's
  // objects are destroyed, take nothing more from the recording.
  stopped_ = true;
  if (!failure_.empty()) return false;
  if (cut_) return true;
  // The "end" check is the one item that may remain; it is left in place for CheckEnd. If nothing
  // remains at all, Play still returns true and CheckEnd reports the absent check.
  if (next_ < rec_.items.size() &&
      !(rec_.items[next_].kind == ReplayItem::Kind::Check && rec_.items[next_].text == "end")) {
    failure_ = Where() + "the game ended where the recording goes on with " + Describe(rec_.items[next_]) + " (line " +
               std::to_string(rec_.items[next_].line) + ")";
    return false;
  }
  return true;
}

// Compares the hash directly instead of through Enter, which returns at once now that Play has set
// stopped_. A match consumes the item, so a second call would look beyond it.
bool ReplayHost::CheckEnd(uint64_t hash) {
  if (!failure_.empty()) return false;
  if (cut_) return true;
  if (next_ >= rec_.items.size() || rec_.items[next_].kind != ReplayItem::Kind::Check) {
    failure_ = "the recording has no state check at its end";
    return false;
  }
  const ReplayItem& it = rec_.items[next_];
  if (it.hash != hash) {
    failure_ = "the game ends in another state: the recording has " + HashText(it.hash) + ", the replay " +
               HashText(hash) + " (line " + std::to_string(it.line) + ")" +
               (lastCheck_.empty() ? std::string() : "; the last state check that matched: " + Pretty(lastCheck_));
    return false;
  }
  ++next_;
  ++checksMatched_;
  return true;
}

// ---------------------------------------------------------------- time and messages

uint32_t ReplayHost::GetTickCount() {
  if (!Enter()) return tick_;
  tick_ = uint32_t(Take(ReplayItem::Kind::Tick, "a tick read").value);
  return tick_;
}

// Returns at once, since time passes only through recorded tick reads. Enter is still needed: a
// state check can fall due on a call that has no answer of its own.
void ReplayHost::SleepUntil(uint32_t) { Enter(); }

void ReplayHost::ProcessMessages() {
  if (!Enter()) return;
  // Counted up before delivery, so the first call is number 1. Each message-processing call must
  // add exactly one, even if it delivers nothing, or later events would go to the wrong call.
  Deliver(++pumpCount_);
}

void ReplayHost::WaitAndProcessMessages(uint32_t) {
  if (!Enter()) return;
  Deliver(++pumpCount_);
}

bool ReplayHost::Terminated() {
  Enter();
  return dispatch_.Terminated();
}

void ReplayHost::Run(EventSink& sink) {
  if (!Enter()) return;
  dispatch_.SetSink(&sink);
  // Kept in a local because handlers and Idle can process messages themselves and advance
  // pumpCount_; each round of the loop then takes the next free number.
  uint64_t pump = ++pumpCount_;
  while (!dispatch_.Terminated() && !stopped_) {
    Deliver(pump);
    // A delivered event may have closed the game, and Idle must not run after that.
    if (dispatch_.Terminated()) break;
    // Idle may ask for nothing from the recording, and then no Take would notice the cut, so the
    // loop looks for it here.
    if (next_ >= rec_.items.size() && !rec_.complete) {
      cut_ = stopped_ = true;
      throw ReplayStop{};
    }
    dispatch_.Idle();
    pump = ++pumpCount_;
  }
}

void ReplayHost::SetSink(EventSink* sink) {
  Enter();
  dispatch_.SetSink(sink);
}

void ReplayHost::Close() {
  if (!Enter()) return;
  dispatch_.Close();
}

uint32_t ReplayHost::CurrentTimeSeconds() {
  if (!Enter()) return rec_.clock;
  // Query returns int, so a clock value above 2147483647 turns negative on the way and the cast
  // back restores it.
  return uint32_t(Query('c', "the clock"));
}

std::string ReplayHost::ExeFolder() {
  Enter();
  return exeDir_;
}

Bitmap& ReplayHost::Screen() {
  Enter();
  return screen_;
}

void ReplayHost::Repaint() { Enter(); }

// ---------------------------------------------------------------- mouse and cursor

void ReplayHost::GetCursorPos(int& x, int& y) {
  if (Enter()) {
    const ReplayItem& it = Take(ReplayItem::Kind::Mouse, "a pointer read");
    // The code '=' stands for an unchanged position: the last one recorded is given again, or 0, 0
    // before the first.
    if (it.code != '=') {
      mouseX_ = it.x;
      mouseY_ = it.y;
    }
  }
  x = mouseX_;
  y = mouseY_;
}

void ReplayHost::SetCursor(int cursor) {
  Enter();
  cursor_ = cursor;
}

int ReplayHost::GetCursor() {
  Enter();
  return cursor_;
}

void ReplayHost::RegisterCursor(int, const Bitmap&, int, int) { Enter(); }
void ReplayHost::SetIcon(const Bitmap&) { Enter(); }
void ReplayHost::SetCaption(const std::string&) { Enter(); }

// ---------------------------------------------------------------- window and display

int ReplayHost::ScreenWidth() { return Enter() ? Query('W', QueryName('W')) : 640; }
int ReplayHost::ScreenHeight() { return Enter() ? Query('H', QueryName('H')) : 480; }
bool ReplayHost::ChangeDisplayMode(int, int) { return Enter() && Query('f', QueryName('f')) != 0; }
bool ReplayHost::RestoreDisplay() { return Enter() && Query('r', QueryName('r')) != 0; }
void ReplayHost::SetBorderless(bool) { Enter(); }
void ReplayHost::SetStayOnTop(bool) { Enter(); }
void ReplayHost::SetClientSize(int, int) { Enter(); }
void ReplayHost::SetWindowPos(int, int) { Enter(); }
void ReplayHost::SetWindowSize(int, int) { Enter(); }
int ReplayHost::WindowWidth() { return Enter() ? Query('w', QueryName('w')) : 640; }
int ReplayHost::WindowHeight() { return Enter() ? Query('h', QueryName('h')) : 480; }
void ReplayHost::SetWindowScale(int) { Enter(); }
int ReplayHost::WindowScale() { return Enter() ? Query('s', QueryName('s')) : 1; }
int ReplayHost::MaxWindowScale() { return Enter() ? Query('S', QueryName('S')) : 1; }
void ReplayHost::SetFullScreenIntegerScale(bool) { Enter(); }
void ReplayHost::SetPauseWhenHidden(bool) { Enter(); }
void ReplayHost::SetFullScreenFilter(int) { Enter(); }
void ReplayHost::SetControllers(bool) { Enter(); }
void ReplayHost::SetVolume(int, int) { Enter(); }

// ---------------------------------------------------------------- music, waves, dialogs

void ReplayHost::MidiOpen(const std::string&) {
  if (!Enter()) return;
  // A failure is an optional item, so it is peeked at and not demanded with Take: without one the
  // call simply succeeds. The index moves on before the throw, so whoever catches the error
  // continues with the item after it.
  if (next_ < rec_.items.size() && rec_.items[next_].kind == ReplayItem::Kind::Failure && rec_.items[next_].code == 'o')
    throw Error(rec_.items[next_++].text);
}

void ReplayHost::MidiPlay(bool) {
  if (!Enter()) return;
  if (next_ < rec_.items.size() && rec_.items[next_].kind == ReplayItem::Kind::Failure && rec_.items[next_].code == 'p')
    throw Error(rec_.items[next_++].text);
}

void ReplayHost::MidiStop(bool) { Enter(); }
bool ReplayHost::MidiPlaying() { return Enter() && Query('p', QueryName('p')) != 0; }
void ReplayHost::PlayWave(const std::string&, bool) { Enter(); }

void ReplayHost::MessageBox(const std::string& sjisText) {
  // Stored before any test, so a message shown after the replay has stopped is kept too.
  MessageBoxes.push_back(FromSjis(sjisText));
  // A handler's error shown by the dispatch layer is no call of the game's
  // (the recorder saw it through the tap), but it is a message-processing
  // call all the same: the window can be closed while it shows.
  if (!dispatch_.ShowingError() && !Enter()) return;
  // Needed for the dispatch layer's own errors, which skip Enter above and with it the test for a
  // stopped replay.
  if (stopped_) return;
  Deliver(++pumpCount_);
}

}  // namespace plat
