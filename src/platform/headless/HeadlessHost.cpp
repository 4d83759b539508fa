// The headless test host: virtual clock, scripted mouse, captured output.
//
// Threads: the game runs on a thread of its own, the test on its thread, and
// exactly one of them runs at any time. The game thread parks at a host call
// (a "checkpoint") when the test's condition holds or its time is up, and
// the test thread sleeps while the game runs. Every hand-over goes through
// one mutex, so each side sees all that the other did.
#include "platform/headless/HeadlessHost.h"

#include <algorithm>
#include <exception>

#include "platform/Dispatch.h"
#include "platform/MediaInfo.h"
#include "platform/MessagePanel.h"

namespace plat {

namespace {

// Signed distance from `now` to `at` on the wrapping 32-bit clock.
inline int32_t Until(uint32_t at, uint32_t now) { return int32_t(at - now); }

// A game loop that makes this many host calls without the virtual clock
// moving is stuck (a spin on something only time could change); it is given
// a millisecond so that time limits still end it.
constexpr int kStuckCalls = 10000;

}  // namespace

struct HeadlessHost::Private {
  explicit Private(Host& host) : dispatch(host) {}

  Dispatch dispatch;

  // --- hand-over between the test thread and the game thread
  std::mutex mutex;
  std::condition_variable cv;
  bool gameTurn = false;
  bool started = false;
  bool finished = false;
  bool shutdown = false;
  std::thread thread;
  std::thread::id gameId;

  std::function<bool()> cond;
  bool condMet = false;
  bool limitActive = false;
  uint32_t limit = 0;
  bool inCheck = false;
  uint32_t lastCheckTime = 0;
  int sameTimeCalls = 0;

  // --- script
  enum class Kind { LeftClick, LeftDouble, Down, Up, KeyDown, KeyUp, Notify, Close };
  struct Event {
    uint64_t seq;
    uint32_t at;
    Kind kind;
    MouseButton button = MouseButton::Left;
    bool success = false;
    Key key = Key::Confirm;
  };
  struct Move {
    uint64_t seq;
    uint32_t at;
    int x, y;
  };
  uint64_t nextSeq = 1;
  std::vector<Event> timed;    // delivered at their time, in time then script order
  std::vector<Event> waiting;  // delivered one at a time when nothing timed is due
  std::vector<Move> moves;
  int mouseX = 320, mouseY = 240;

  // --- music
  std::string midiPath;
  uint32_t midiLength = 0;
  bool midiOpen = false;
  bool midiPlaying = false;
  uint32_t midiStartPos = 0;   // position (ms) when the play began
  uint32_t midiStartTime = 0;  // clock when the play began
  uint64_t pendingNotice = 0;  // seq of the completion notice still to come, 0 = none

  uint32_t fullW = 640, fullH = 480;

  // The last ProcessMessages that found nothing, to tell a single look at
  // the queue (free) from a loop polling it (a millisecond a round).
  bool idleLook = false;
  uint32_t idleLookAt = 0;

  bool OnGame() const { return started && std::this_thread::get_id() == gameId; }

  // Called on the game thread: hands control to the test and waits for it.
  void Park() {
    std::unique_lock<std::mutex> lock(mutex);
    gameTurn = false;
    cv.notify_all();
    cv.wait(lock, [this] { return gameTurn; });
    if (shutdown && std::uncaught_exceptions() == 0) throw HostShutdown{};
  }

  // Every host call the game makes passes here: the test's condition and
  // time limit are checked, and the game parks when either says so.
  void Checkpoint(HeadlessHost& h) {
    if (!OnGame()) return;
    if (shutdown) {
      if (std::uncaught_exceptions() == 0) throw HostShutdown{};
      return;  // host calls made while the game's stack unwinds just return
    }
    if (inCheck) return;  // a condition that calls the host
    if (h.now_ == lastCheckTime) {
      if (++sameTimeCalls >= kStuckCalls) {
        sameTimeCalls = 0;
        ++h.now_;
      }
    } else {
      lastCheckTime = h.now_;
      sameTimeCalls = 0;
    }
    bool stop = false;
    if (cond) {
      inCheck = true;
      bool met = false;
      try {
        met = cond();
      } catch (...) {
        inCheck = false;
        throw;
      }
      inCheck = false;
      if (met) {
        condMet = true;
        stop = true;
      }
    }
    if (!stop && limitActive && Until(limit, h.now_) <= 0) stop = true;
    if (stop) Park();
  }

  // Moves the clock forward to t, stopping at the test's time limit on the way.
  void AdvanceTo(HeadlessHost& h, uint32_t t) {
    while (Until(t, h.now_) > 0) {
      if (OnGame() && !shutdown && limitActive && Until(limit, h.now_) >= 0 && Until(t, limit) > 0) {
        h.now_ = limit;
        Park();
        continue;
      }
      h.now_ = t;
    }
  }

  void ApplyMoves(HeadlessHost& h) {
    for (;;) {
      int best = -1;
      for (size_t i = 0; i < moves.size(); ++i) {
        if (Until(moves[i].at, h.now_) > 0) continue;
        if (best < 0 || Until(moves[i].at, moves[size_t(best)].at) < 0 ||
            (moves[i].at == moves[size_t(best)].at && moves[i].seq < moves[size_t(best)].seq))
          best = int(i);
      }
      if (best < 0) return;
      mouseX = moves[size_t(best)].x;
      mouseY = moves[size_t(best)].y;
      moves.erase(moves.begin() + best);
    }
  }

  bool AnyDue(HeadlessHost& h) const {
    if (EarliestDue(timed, h.now_, UINT64_MAX) >= 0) return true;
    return !waiting.empty() && Until(waiting.front().at, h.now_) <= 0;
  }

  void Deliver(HeadlessHost& h, const Event& e) {
    ApplyMoves(h);
    switch (e.kind) {
      case Kind::LeftClick:
        dispatch.MouseDown(MouseButton::Left, 1);
        dispatch.MouseUp(MouseButton::Left);
        break;
      case Kind::LeftDouble:
        dispatch.MouseDown(MouseButton::Left, 2);
        dispatch.MouseUp(MouseButton::Left);
        break;
      case Kind::Down: dispatch.MouseDown(e.button, 1); break;
      case Kind::Up: dispatch.MouseUp(e.button); break;
      case Kind::KeyDown: dispatch.KeyDown(e.key); break;
      case Kind::KeyUp: dispatch.KeyUp(e.key); break;
      case Kind::Notify:
        if (pendingNotice == e.seq) pendingNotice = 0;
        h.Music.push_back({h.now_, e.success ? "notify ok" : "notify superseded"});
        dispatch.MusicNotify(e.success);
        break;
      case Kind::Close: dispatch.Close(); break;
    }
  }

  // Delivers what is due: every timed event whose time has come (only those
  // queued before this call: a handler that posts a new message at once sees
  // it at the next call), or else one "when waiting" event. Messages wait
  // while no sink is set. Returns whether anything was delivered.
  bool DeliverDue(HeadlessHost& h) {
    if (!dispatch.Sink()) return false;
    const uint64_t below = nextSeq;
    bool any = false;
    for (;;) {
      const int i = EarliestDue(timed, h.now_, below);
      if (i < 0) break;
      const Event e = timed[size_t(i)];
      timed.erase(timed.begin() + i);
      Deliver(h, e);
      any = true;
    }
    if (!any && !waiting.empty() && waiting.front().seq < below && Until(waiting.front().at, h.now_) <= 0) {
      const Event e = waiting.front();
      waiting.erase(waiting.begin());
      Deliver(h, e);
      any = true;
    }
    return any;
  }

  // The time of the next scripted message, if any.
  bool NextEventTime(HeadlessHost& h, uint32_t& at) const {
    bool have = false;
    auto consider = [&](uint32_t t) {
      if (!have || Until(t, h.now_) < Until(at, h.now_)) at = t;
      have = true;
    };
    for (const Event& e : timed) consider(e.at);
    if (!waiting.empty()) consider(waiting.front().at);
    return have;
  }

  uint64_t Post(HeadlessHost& h, Kind kind, uint32_t at, MouseButton b = MouseButton::Left, bool success = false) {
    (void)h;
    Event e{nextSeq++, at, kind, b, success};
    timed.push_back(e);
    return e.seq;
  }

  void PostKey(Kind kind, Key k, uint32_t at) {
    Event e{nextSeq++, at, kind};
    e.key = k;
    timed.push_back(e);
  }

  void PostMove(int x, int y, uint32_t at) { moves.push_back({nextSeq++, at, x, y}); }

  // Schedules a click-like event: the move ClickLead before it.
  void ScriptClick(HeadlessHost& h, int x, int y, uint32_t at, Kind kind) {
    const uint32_t moveAt = Until(at, h.now_) > int32_t(h.clickLead_) ? at - h.clickLead_ : h.now_;
    PostMove(x, y, moveAt);
    ApplyMoves(h);
    Post(h, kind, at);
  }

  // Current position (ms) of the open track.
  uint32_t MidiPosition(HeadlessHost& h) const {
    if (!midiPlaying) return midiStartPos;
    const uint64_t pos = uint64_t(midiStartPos) + uint32_t(h.now_ - midiStartTime);
    return uint32_t(std::min<uint64_t>(pos, midiLength));
  }

  // A completion notice still to come is cancelled and reported as not reached.
  void SupersedeNotice(HeadlessHost& h) {
    if (!pendingNotice) return;
    auto it = std::find_if(timed.begin(), timed.end(), [this](const Event& e) { return e.seq == pendingNotice; });
    if (it != timed.end()) timed.erase(it);
    pendingNotice = 0;
    Post(h, Kind::Notify, h.now_, MouseButton::Left, false);
  }

  // Index of the earliest due event in v (seq below `below`), or -1.
  static int EarliestDue(const std::vector<Event>& v, uint32_t now, uint64_t below) {
    int best = -1;
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i].seq >= below || Until(v[i].at, now) > 0) continue;
      if (best < 0 || Until(v[i].at, v[size_t(best)].at) < 0 ||
          (v[i].at == v[size_t(best)].at && v[i].seq < v[size_t(best)].seq))
        best = int(i);
    }
    return best;
  }
};

HeadlessHost::HeadlessHost() : p_(new Private(*this)) { screen_.SetSize(640, 480); }

HeadlessHost::~HeadlessHost() {
  Stop();
  delete p_;
}

// ---------------------------------------------------------------- hand-over

namespace {

struct CheckScope {
  bool& flag;
  explicit CheckScope(bool& f) : flag(f) { flag = true; }
  ~CheckScope() { flag = false; }
};

}  // namespace

void HeadlessHost::Start(std::function<void()> body) {
  if (p_->started) throw std::logic_error("HeadlessHost::Start called twice");
  p_->thread = std::thread([this, body = std::move(body)] {
    {
      std::unique_lock<std::mutex> lock(p_->mutex);
      p_->cv.wait(lock, [this] { return p_->gameTurn; });
    }
    try {
      if (!p_->shutdown) body();
    } catch (const HostShutdown&) {
    } catch (const std::exception& e) {
      bodyError_ = e.what();
    } catch (...) {
      bodyError_ = "unknown exception";
    }
    EndOfThread();
    std::lock_guard<std::mutex> lock(p_->mutex);
    p_->finished = true;
    p_->gameTurn = false;
    p_->cv.notify_all();
  });
  p_->gameId = p_->thread.get_id();
  p_->started = true;
  // Run to the first host call.
  p_->cond = [] { return true; };
  p_->condMet = false;
  p_->limitActive = false;
  std::unique_lock<std::mutex> lock(p_->mutex);
  p_->gameTurn = true;
  p_->cv.notify_all();
  p_->cv.wait(lock, [this] { return !p_->gameTurn; });
  p_->cond = nullptr;
}

bool HeadlessHost::RunUntil(std::function<bool()> cond, uint32_t maxMs) {
  if (cond && cond()) return true;
  if (!p_->started || p_->finished) return false;
  p_->cond = std::move(cond);
  p_->condMet = false;
  p_->limitActive = true;
  p_->limit = now_ + maxMs;
  {
    std::unique_lock<std::mutex> lock(p_->mutex);
    p_->gameTurn = true;
    p_->cv.notify_all();
    p_->cv.wait(lock, [this] { return !p_->gameTurn; });
  }
  const bool met = p_->condMet || (p_->finished && p_->cond && p_->cond());
  p_->cond = nullptr;
  p_->limitActive = false;
  return met;
}

void HeadlessHost::RunFor(uint32_t ms) { RunUntil(nullptr, ms); }

bool HeadlessHost::Finished() const { return p_->finished; }

void HeadlessHost::Stop() {
  if (!p_->started) return;
  if (!p_->finished) {
    std::unique_lock<std::mutex> lock(p_->mutex);
    p_->shutdown = true;
    p_->gameTurn = true;
    p_->cv.notify_all();
    p_->cv.wait(lock, [this] { return p_->finished; });
  }
  if (p_->thread.joinable()) p_->thread.join();
}

#define CHECKPOINT() p_->Checkpoint(*this)

// ---------------------------------------------------------------- time and messages

uint32_t HeadlessHost::GetTickCount() {
  CHECKPOINT();
  return now_;
}

void HeadlessHost::SleepUntil(uint32_t deadline) {
  CHECKPOINT();
  p_->AdvanceTo(*this, deadline);  // frame pacing: nothing is delivered meanwhile
}

void HeadlessHost::ProcessMessages() {
  CHECKPOINT();
  p_->dispatch.SetSink(sink_);
  if (p_->DeliverDue(*this)) {
    p_->idleLook = false;
    return;
  }
  // Looking once at an empty queue takes no time; looking again at the same
  // instant is a loop polling it, and each further round costs a
  // millisecond, so such a loop makes progress (and a time limit ends it).
  if (p_->idleLook && p_->idleLookAt == now_) {
    p_->AdvanceTo(*this, now_ + 1);
    p_->idleLook = false;
  } else {
    p_->idleLook = true;
    p_->idleLookAt = now_;
  }
}

void HeadlessHost::WaitAndProcessMessages(uint32_t deadline) {
  CHECKPOINT();
  p_->dispatch.SetSink(sink_);
  if (!p_->AnyDue(*this) || !sink_) {
    uint32_t target = deadline, next;
    if (p_->NextEventTime(*this, next) && Until(next, now_) > 0 && Until(next, target) < 0) target = next;
    if (Until(target, now_) <= 0) target = now_ + 1;
    p_->AdvanceTo(*this, target);
  }
  p_->DeliverDue(*this);
}

bool HeadlessHost::Terminated() {
  CHECKPOINT();
  return p_->dispatch.Terminated();
}

void HeadlessHost::Run(EventSink& sink) {
  SetSink(&sink);
  p_->dispatch.SetSink(&sink);
  while (!p_->dispatch.Terminated()) {
    CHECKPOINT();
    p_->dispatch.SetSink(sink_);
    if (p_->DeliverDue(*this)) continue;
    const uint32_t before = now_;
    p_->dispatch.Idle();
    // An idle pass that took no virtual time at all (a frame handler that
    // does not pace itself) still costs a millisecond, so time moves on.
    if (now_ == before) p_->AdvanceTo(*this, now_ + 1);
  }
}

void HeadlessHost::Close() {
  CHECKPOINT();
  p_->dispatch.Close();
}

// ---------------------------------------------------------------- script

void HeadlessHost::MoveMouse(int x, int y) {
  p_->PostMove(x, y, now_);
  p_->ApplyMoves(*this);
}
void HeadlessHost::MoveMouseAt(int x, int y, uint32_t at) {
  p_->PostMove(x, y, at);
  p_->ApplyMoves(*this);
}
void HeadlessHost::Click(int x, int y) { p_->ScriptClick(*this, x, y, now_ + clickLead_, Private::Kind::LeftClick); }
void HeadlessHost::ClickAt(int x, int y, uint32_t at) { p_->ScriptClick(*this, x, y, at, Private::Kind::LeftClick); }
void HeadlessHost::ClickWhenWaiting(int x, int y) {
  p_->PostMove(x, y, now_);
  p_->ApplyMoves(*this);
  p_->waiting.push_back({p_->nextSeq++, now_ + clickLead_, Private::Kind::LeftClick});
}
void HeadlessHost::DoubleClick(int x, int y) {
  const uint32_t at = now_ + clickLead_;
  p_->ScriptClick(*this, x, y, at, Private::Kind::LeftClick);
  p_->Post(*this, Private::Kind::LeftDouble, at);
}
void HeadlessHost::RightDown() { p_->Post(*this, Private::Kind::Down, now_, MouseButton::Right); }
void HeadlessHost::RightUp() { p_->Post(*this, Private::Kind::Up, now_, MouseButton::Right); }
void HeadlessHost::RightDownAt(uint32_t at) { p_->Post(*this, Private::Kind::Down, at, MouseButton::Right); }
void HeadlessHost::RightUpAt(uint32_t at) { p_->Post(*this, Private::Kind::Up, at, MouseButton::Right); }
void HeadlessHost::MiddleClick(int x, int y) {
  const uint32_t at = now_ + clickLead_;
  p_->PostMove(x, y, Until(at, now_) > int32_t(clickLead_) ? at - clickLead_ : now_);
  p_->ApplyMoves(*this);
  p_->Post(*this, Private::Kind::Down, at, MouseButton::Middle);
  p_->Post(*this, Private::Kind::Up, at, MouseButton::Middle);
}
void HeadlessHost::MiddleDown() { p_->Post(*this, Private::Kind::Down, now_, MouseButton::Middle); }
void HeadlessHost::MiddleUp() { p_->Post(*this, Private::Kind::Up, now_, MouseButton::Middle); }
void HeadlessHost::KeyDown(Key k) { p_->PostKey(Private::Kind::KeyDown, k, now_); }
void HeadlessHost::KeyUp(Key k) { p_->PostKey(Private::Kind::KeyUp, k, now_); }
void HeadlessHost::KeyDownAt(Key k, uint32_t at) { p_->PostKey(Private::Kind::KeyDown, k, at); }
void HeadlessHost::KeyUpAt(Key k, uint32_t at) { p_->PostKey(Private::Kind::KeyUp, k, at); }
void HeadlessHost::PressKey(Key k) {
  KeyDown(k);
  KeyUp(k);
}
void HeadlessHost::PressKeyWhenWaiting(Key k) {
  Private::Event e{p_->nextSeq++, now_, Private::Kind::KeyDown};
  e.key = k;
  p_->waiting.push_back(e);
}
void HeadlessHost::CloseWindow() { p_->Post(*this, Private::Kind::Close, now_); }
void HeadlessHost::CloseWindowAt(uint32_t at) { p_->Post(*this, Private::Kind::Close, at); }

size_t HeadlessHost::PendingEvents() const {
  size_t n = p_->waiting.size();
  for (const auto& e : p_->timed)
    if (e.kind != Private::Kind::Notify) ++n;
  return n;
}

// ---------------------------------------------------------------- screen, mouse, cursor

void HeadlessHost::Repaint() {
  CHECKPOINT();
  Presents.push_back({now_, keepFrames_ ? screen_ : Bitmap()});
}

void HeadlessHost::GetCursorPos(int& x, int& y) {
  CHECKPOINT();
  p_->ApplyMoves(*this);
  x = p_->mouseX;
  y = p_->mouseY;
}

void HeadlessHost::SetCursor(int cursor) {
  CHECKPOINT();
  if (cursor != cursor_) CursorChanges.push_back({now_, cursor});
  cursor_ = cursor;
}

void HeadlessHost::RegisterCursor(int number, const Bitmap&, int hotX, int hotY) {
  CHECKPOINT();
  hotspots_[number] = {hotX, hotY};
}

// ---------------------------------------------------------------- window and display

int HeadlessHost::ScreenWidth() {
  CHECKPOINT();
  return logicalFull_ ? int(p_->fullW) : desktopW_;
}

int HeadlessHost::ScreenHeight() {
  CHECKPOINT();
  return logicalFull_ ? int(p_->fullH) : desktopH_;
}

bool HeadlessHost::ChangeDisplayMode(int w, int h) {
  CHECKPOINT();
  if (!fullScreenOk_ || w <= 0 || h <= 0) return false;
  logicalFull_ = true;
  p_->fullW = uint32_t(w);
  p_->fullH = uint32_t(h);
  return true;
}

bool HeadlessHost::RestoreDisplay() {
  CHECKPOINT();
  logicalFull_ = false;
  return true;
}

void HeadlessHost::SetBorderless(bool none) {
  CHECKPOINT();
  borderless_ = none;
}

void HeadlessHost::SetClientSize(int w, int h) {
  CHECKPOINT();
  clientW_ = w;
  clientH_ = h;
}

// The logical window stays at factor 1; the factor is only recorded.
void HeadlessHost::SetWindowScale(int factor) {
  CHECKPOINT();
  scale_ = std::clamp(factor, 1, MaxWindowScale());
}

int HeadlessHost::MaxWindowScale() {
  return std::max(1, std::min((desktopW_ - frameW_) / 640, (desktopH_ - frameH_) / 480));
}

void HeadlessHost::SetWindowPos(int left, int top) {
  CHECKPOINT();
  left_ = left;
  top_ = top;
}

void HeadlessHost::SetWindowSize(int w, int h) {
  CHECKPOINT();
  clientW_ = borderless_ ? w : w - frameW_;
  clientH_ = borderless_ ? h : h - frameH_;
}

int HeadlessHost::WindowWidth() {
  CHECKPOINT();
  return borderless_ ? clientW_ : clientW_ + frameW_;
}

int HeadlessHost::WindowHeight() {
  CHECKPOINT();
  return borderless_ ? clientH_ : clientH_ + frameH_;
}

// ---------------------------------------------------------------- music and waves

void HeadlessHost::MidiOpen(const std::string& gamePath) {
  CHECKPOINT();
  Music.push_back({now_, "open " + gamePath});
  std::vector<uint8_t> bytes;
  ReadError why;
  if (!ReadFile(gamePath, bytes, kMaxMusicBytes, &why))
    throw Error(why.missing ? "Cannot open the music file " + gamePath : why.message);
  // As the real host: a file the music player's parser refuses is an open error.
  if (!MidiPlayable(bytes)) throw Error("Cannot play the music file " + gamePath);
  // Opening closes the track that was open: its notice will never come.
  p_->SupersedeNotice(*this);
  p_->midiPath = gamePath;
  p_->midiLength = MidiLengthMs(bytes);
  p_->midiOpen = true;
  p_->midiPlaying = false;
  p_->midiStartPos = 0;
  OpenMidi = gamePath;
}

void HeadlessHost::MidiPlay(bool notify) {
  CHECKPOINT();
  Music.push_back({now_, notify ? "play notify" : "play"});
  if (!p_->midiOpen) throw Error("No MIDI file is open");
  uint32_t pos = p_->MidiPosition(*this);
  if (pos >= p_->midiLength) pos = 0;  // a track at its end starts again from the top
  p_->SupersedeNotice(*this);
  p_->midiPlaying = true;
  p_->midiStartPos = pos;
  p_->midiStartTime = now_;
  if (notify) {
    // A track of no length at all still takes a millisecond, so that a
    // notice that restarts it cannot repeat without time passing.
    const uint32_t left = std::max<uint32_t>(p_->midiLength - pos, 1);
    p_->pendingNotice = p_->Post(*this, Private::Kind::Notify, now_ + left, MouseButton::Left, true);
  }
}

void HeadlessHost::MidiStop(bool notify) {
  CHECKPOINT();
  (void)notify;  // the stop itself never reports success: only reaching the end does
  Music.push_back({now_, "stop"});
  p_->midiStartPos = p_->MidiPosition(*this);
  p_->midiPlaying = false;
  p_->SupersedeNotice(*this);
}

bool HeadlessHost::MidiPlaying() {
  CHECKPOINT();
  return p_->midiPlaying && p_->MidiPosition(*this) < p_->midiLength;
}

void HeadlessHost::PlayWave(const std::string& path, bool sync) {
  CHECKPOINT();
  std::vector<uint8_t> bytes;
  uint32_t ms = 0;
  const bool played = ReadFile(path, bytes, kMaxWaveBytes) && WaveLengthMs(bytes, ms);
  Sounds.push_back({now_, path, sync, played});
  if (played && sync) p_->AdvanceTo(*this, now_ + ms);  // blocks without processing messages
}

void HeadlessHost::MessageBox(const std::string& sjisText) {
  CHECKPOINT();
  MessageBoxes.push_back(sjisText);
  if (!keepFrames_) return;
  Bitmap shown;
  try {
    MessagePanel(sjisText, screen_.Width(), screen_.Height()).Draw(screen_, shown, false);
  } catch (const Error&) {  // no font: the text is still captured
  }
  MessageBoxPictures.push_back(std::move(shown));
}

}  // namespace plat
