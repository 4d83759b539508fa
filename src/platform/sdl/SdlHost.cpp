// The real host: one SDL window with a renderer scaled to a 640x480 logical
// picture (sharp pixels, a whole factor in a window), SDL input turned into
// the game's mouse handlers and keys, and the music and waves of SdlAudio.
#include "platform/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Dispatch.h"
#include "platform/MessagePanel.h"
#include "platform/sdl/Controller.h"
#include "platform/sdl/SdlAudio.h"

namespace plat {

namespace {

constexpr int kLogicalW = 640;
constexpr int kLogicalH = 480;

bool Reached(uint32_t now, uint32_t deadline) { return int32_t(now - deadline) >= 0; }

// The tick count: whole milliseconds of the monotonic clock since the first
// call. (SDL_GetTicks truncates the seconds' and nanoseconds' differences
// separately, so twice a second one of its ticks lasts 2 ms and one none,
// and every frame paced across such a tick is a millisecond off.)
uint32_t Ticks() {
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Copies rows into memory that the display server reads next (the window's
// surface, shared with the server): streaming stores write whole lines
// straight to memory without reading them in first, as a plain copy does
// (lines the server's processor read last). Measured under Xvfb, a whole
// 640x480 band takes a third to a half of a plain copy's time. The fence
// puts the rows in memory before whatever the caller writes next (the
// hand-over to the sending thread).
void CopyForDisplay(void* dst, const void* src, size_t bytes) {
#if defined(__SSE2__)
  if (reinterpret_cast<uintptr_t>(dst) % 16 == 0 && bytes % 16 == 0) {
    auto* d = static_cast<__m128i*>(dst);
    const auto* s = static_cast<const __m128i*>(src);
    for (size_t i = 0; i < bytes / 16; ++i) _mm_stream_si128(d + i, _mm_loadu_si128(s + i));
    _mm_sfence();
    return;
  }
#endif
  std::memcpy(dst, src, bytes);
}

// A picture with pure green as the transparent colour, as an SDL surface.
SDL_Surface* KeyedSurface(const Bitmap& b) {
  if (b.Empty()) return nullptr;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, b.Width(), b.Height(), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  for (int y = 0; y < b.Height(); ++y) {
    const uint32_t* src = b.Row(y);
    auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t c = src[x] & 0xFFFFFF;
      dst[x] = c == clLime ? 0u : (0xFF000000u | c);
    }
  }
  return s;
}

// Sends the window's surface to the display on a thread of its own. An
// update of SDL's window surface returns only once the display server has
// copied the picture (on X11 a synchronisation follows every update: about
// 0.2 ms for a whole 640x480 picture on an idle virtual display, more when
// the server waits for a processor), and the game need not wait with it:
// it draws the next frame meanwhile. Nothing else of SDL's video or events
// ever runs beside a send: the host settles (waits for the send under way
// to end) before any other call into SDL's video, its events or its
// renderer, and before it writes the surface again, so each picture reaches
// the window whole and in the order drawn, and no send is ever dropped.
// Drivers other than X11 and the offscreen one send on the caller's thread.
class SurfaceSender {
 public:
  // sent: called after each send, on the thread that sent.
  SurfaceSender(SDL_Window* window, bool threaded, std::function<void()> sent)
      : window_(window), sent_(std::move(sent)) {
    if (!threaded) return;
    try {
      thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
      // No thread could be started: every send is then the caller's.
    }
  }
  ~SurfaceSender() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  SurfaceSender(const SurfaceSender&) = delete;
  SurfaceSender& operator=(const SurfaceSender&) = delete;

  // Sends the band of the surface (the caller has settled and written it).
  void Send(const SDL_Rect& band) {
    if (!thread_.joinable()) {
      SDL_UpdateWindowSurfaceRects(window_, &band, 1);
      sent_();
      return;
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      settled_.wait(lock, [this] { return !pending_; });  // one send at a time
      band_ = band;
      pending_ = true;
    }
    wake_.notify_one();
  }

  // Returns once no send is under way.
  void Settle() {
    std::unique_lock<std::mutex> lock(mutex_);
    settled_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || quit_; });
      if (!pending_) {  // quit, nothing left to send
        EndOfThread();  // what SDL kept for this thread (its error text)
        return;
      }
      const SDL_Rect band = band_;
      lock.unlock();
      SDL_UpdateWindowSurfaceRects(window_, &band, 1);
      sent_();
      lock.lock();
      pending_ = false;
      settled_.notify_all();
    }
  }

  SDL_Window* const window_;
  const std::function<void()> sent_;
  std::mutex mutex_;
  std::condition_variable wake_, settled_;
  SDL_Rect band_{0, 0, 0, 0};
  bool pending_ = false;  // a band is handed over and not yet on the display
  bool quit_ = false;
  std::thread thread_;  // last: started once the rest is set
};

class SdlHost final : public Host, private PadSink {
 public:
  SdlHost();
  ~SdlHost() override;

  uint32_t GetTickCount() override { return Ticks(); }
  void SleepUntil(uint32_t deadline) override;
  void ProcessMessages() override;
  void WaitAndProcessMessages(uint32_t deadline) override;
  bool Terminated() override { return dispatch_.Terminated(); }
  void Run(EventSink& sink) override;
  void SetSink(EventSink* sink) override { dispatch_.SetSink(sink); }
  void Close() override { dispatch_.Close(); }
  uint32_t CurrentTimeSeconds() override { return uint32_t(std::time(nullptr)); }
  std::string ExeFolder() override { return ExecutableDir(); }

  Bitmap& Screen() override { return screen_; }
  void Repaint() override;

  void GetCursorPos(int& x, int& y) override;
  void SetCursor(int cursor) override;
  int GetCursor() override { return cursor_; }
  void RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) override;
  void SetIcon(const Bitmap& picture) override;
  void SetCaption(const std::string& utf8) override {
    Settle();
    caption_ = utf8;
    if (!noticeUntil_) SDL_SetWindowTitle(window_, utf8.c_str());
  }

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
  int WindowScale() override { return scale_; }
  int MaxWindowScale() override;
  void SetFullScreenIntegerScale(bool on) override;
  void SetPauseWhenHidden(bool on) override;
  void SetFullScreenFilter(int filter) override;
  void SetControllers(bool on) override;

  void MidiOpen(const std::string& gamePath) override { audio_->MidiOpen(MapPath(gamePath), gamePath); }
  void MidiPlay(bool notify) override { audio_->MidiPlay(notify); }
  void MidiStop(bool notify) override { audio_->MidiStop(notify); }
  bool MidiPlaying() override { return audio_->MidiPlaying(); }
  void PlayWave(const std::string& path, bool sync) override;
  void SetVolume(int musicPercent, int soundPercent) override { audio_->SetVolume(musicPercent, soundPercent); }

  void MessageBox(const std::string& sjisText) override;
  void Notice(const std::string& sjisText) override;

 private:
  bool MessageInWindow(const std::string& sjisText);
  void HandleEvent(const SDL_Event& e);
  void HandleWindowEvent(const SDL_WindowEvent& w);
  void HandleWheel(const SDL_MouseWheelEvent& w);
  void HandleButton(const SDL_MouseButtonEvent& b);
  bool ButtonOf(uint8_t sdlButton, MouseButton& mb, bool*& held);
  void ShowIfHidden();
  // Waits for the window's surface to be on the display: before any call
  // into SDL's video, events or renderer (see SurfaceSender).
  void Settle() {
    if (sender_) sender_->Settle();
  }
  void Present();
  SDL_Surface* UnscaledSurface();
  void ShowOnSurface(SDL_Surface* surface, const Bitmap& picture);
  void ShowThroughTexture(const Bitmap& picture);
  void UpdateMouseFromWindow();
  void HandleKey(const SDL_KeyboardEvent& k);
  void PadKey(Key k, bool down) override;
  void PadMiddle(bool down) override;
  void PollPads();
  void HidePointerForPad();
  int SharpFactor();
  void FillSharp(const Bitmap& picture);
  void ExpectPointerJump();
  void PauseAudio(bool hidden);
  void ComeForwardWhenAsked();
  void UpdateIntegerScale();
  void Borders(int& l, int& t, int& r, int& b);
  int DisplayIndex();
  void CoverDisplay();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Bitmap screen_;
  uint64_t shownGeneration_ = 0;           // the screen's generation the window shows
  bool stale_ = true;                      // the window must be drawn again (and cleared)
  bool clearEveryTime_ = true;             // not the software renderer: clear before every present
  bool textureCurrent_ = false;            // the texture holds what the window shows
  std::unique_ptr<SurfaceSender> sender_;  // after the window, before the audio
  std::unique_ptr<SdlAudio> audio_;
  uint32_t noticeEvent_ = 0;
  // Timing measurements only: VELMORA_PRESENT_LOG=path writes one line per
  // repaint request, "R <microseconds> <1 presented | 0 unchanged>", one per
  // picture on the display (the window's own surface sent), "P <microseconds>
  // <microseconds of the request it shows>", and one per end of a pacing
  // sleep, "S <microseconds> <tick count>". Off unless set.
  std::FILE* presentLog_ = nullptr;
  unsigned long long sentRequest_ = 0;  // the request of the send under way (written when settled)
  unsigned long long LogTiming(char kind, int presented);

  Dispatch dispatch_{*this};
  bool shown_ = false;
  std::string caption_ = "Velmora";
  uint32_t noticeUntil_ = 0;     // tick at which the notice leaves the caption (0: none shown)
  bool placedUnframed_ = false;  // placed before the frame's size was known

  // mouse, in logical client coordinates
  int mouseX_ = -1, mouseY_ = -1;
  // Until then the pointer is asked of the system: the window changed under
  // a pointer that may not move (no motion event tells of its new place).
  uint32_t askPointerUntil_ = 0;
  bool askPointer_ = false;
  bool leftDown_ = false, rightDown_ = false, middleDown_ = false;  // pressed on the picture

  // cursors
  int cursor_ = crArrow;
  SDL_Cursor* arrow_ = nullptr;
  std::map<int, SDL_Cursor*> cursors_;

  // window
  bool fullScreen_ = false;  // the logical 640x480 display is in force
  bool borderless_ = false;
  bool onTop_ = false;
  SDL_Rect windowed_{0, 0, kLogicalW, kLogicalH};  // client area before full screen
  int scale_ = 1;                                  // window factor
  bool integerFull_ = false;                       // whole factor in full screen too
  bool pauseHidden_ = true;
  bool hidden_ = false;  // minimised or unmapped

  // game controllers
  Pads pads_{*this};
  std::unique_ptr<ScriptedPad> testPad_;  // VELMORA_TEST_PAD: tests only
  bool padHidPointer_ = false;            // hidden while the pad is used, until the mouse moves

  // sharp bilinear: the picture at the next whole factor (nearest), shown
  // scaled down to the window with linear filtering
  int filter_ = 0;
  SDL_Texture* sharp_ = nullptr;
  int sharpFactor_ = 0;
  bool sharpFilled_ = false;  // sharp_ holds the picture the texture holds
};

SdlHost::SdlHost() : screen_(kLogicalW, kLogicalH) {
  screen_.SetComparesCopies(true);
  // A sound card is optional: audio is opened separately (SdlAudio).
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw Error(std::string("Cannot open a window: ") + SDL_GetError());
  // Without a display SDL falls back to drivers that draw nowhere; a game
  // nobody can see must not start (unless such a driver was asked for).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "evdev")) &&
      !(asked && std::strstr(asked, driver))) {
    SDL_Quit();
    throw Error("Cannot open a window: no display");
  }
  // Sharp pixels at every size: nearest scaling, never a linear blur.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // SDL's own software renderer: one 640x480 picture at 15 frames a second
  // needs no GPU, and a software-rendered OpenGL (a machine without a GPU
  // driver, a virtual display) would cost several times the CPU and memory.
  // The window's surface is then plain X11 shared memory, not a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window_ = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kLogicalW, kLogicalH,
                             SDL_WINDOW_HIDDEN);
  if (!window_) {
    std::string err = SDL_GetError();
    SDL_Quit();
    throw Error("Cannot open a window: " + err);
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_) {
    // Mouse events arrive in these logical coordinates; the picture is
    // scaled with its aspect kept, bars around it.
    SDL_RenderSetLogicalSize(renderer_, kLogicalW, kLogicalH);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kLogicalW, kLogicalH);
    if (texture_) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    SDL_RendererInfo info;
    clearEveryTime_ = SDL_GetRendererInfo(renderer_, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_ || !texture_) {
    std::string err = SDL_GetError();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
    throw Error("Cannot draw into the window: " + err);
  }
  arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  noticeEvent_ = SDL_RegisterEvents(1);
  if (const char* log = SDL_getenv("VELMORA_PRESENT_LOG"); log && *log) {
    presentLog_ = std::fopen(log, "w");
    if (presentLog_) std::setvbuf(presentLog_, nullptr, _IOLBF, 0);
  }
  // SDL's X11 and offscreen drivers may be called from any thread, one call
  // at a time (the settling sees to that): their sends overlap the game's
  // next frame. The other drivers keep every call on the game's thread.
  const bool threaded = driver && (!std::strcmp(driver, "x11") || !std::strcmp(driver, "offscreen"));
  sender_ = std::make_unique<SurfaceSender>(window_, threaded, [this] {
    if (presentLog_) LogTiming('P', 0);  // with sentRequest_
  });
  audio_ = std::make_unique<SdlAudio>(noticeEvent_);
}

SdlHost::~SdlHost() {
  sender_.reset();  // the last picture sent, the thread ended
  if (presentLog_) std::fclose(presentLog_);
  audio_.reset();
  testPad_.reset();
  pads_.Enable(false);
  for (auto& [n, c] : cursors_) SDL_FreeCursor(c);
  if (arrow_) SDL_FreeCursor(arrow_);
  if (sharp_) SDL_DestroyTexture(sharp_);
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  // Leaving full screen needs nothing more: the display mode never changed.
  SDL_DestroyWindow(window_);
  SDL_Quit();
}

// ---------------------------------------------------------------- time

void SdlHost::SleepUntil(uint32_t deadline) {
  // SDL_Delay oversleeps a little: sleep to within a millisecond, then
  // look at the clock in short naps for the rest (a spin would burn the
  // last millisecond of every frame).
  for (;;) {
    const uint32_t now = Ticks();
    if (Reached(now, deadline)) {
      if (presentLog_) LogTiming('S', 0);
      return;
    }
    const uint32_t left = deadline - now;
    if (left > 1)
      SDL_Delay(left - 1);
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// ---------------------------------------------------------------- messages

// An event handled may repaint: each poll settles again.
void SdlHost::ProcessMessages() {
  PollPads();
  ComeForwardWhenAsked();
  SDL_Event e;
  for (;;) {
    Settle();
    if (!SDL_PollEvent(&e)) return;
    HandleEvent(e);
  }
}

void SdlHost::WaitAndProcessMessages(uint32_t deadline) {
  const uint32_t now = Ticks();
  if (!Reached(now, deadline)) {
    Settle();
    SDL_WaitEventTimeout(nullptr, int(deadline - now));
  }
  ProcessMessages();
}

void SdlHost::Run(EventSink& sink) {
  dispatch_.SetSink(&sink);
  ShowIfHidden();
  SDL_Event e;
  while (!dispatch_.Terminated()) {
    Settle();
    if (SDL_PollEvent(&e)) {
      HandleEvent(e);
      continue;
    }
    PollPads();
    ComeForwardWhenAsked();
    dispatch_.Idle();
  }
}

// A second start asked this copy to show itself: restored when minimised,
// raised and given the focus.
void SdlHost::ComeForwardWhenAsked() {
  if (!TakeForwardRequest() || !window_) return;
  if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window_);
  SDL_RaiseWindow(window_);
}

static bool InsidePicture(int x, int y) { return x >= 0 && y >= 0 && x < kLogicalW && y < kLogicalH; }

void SdlHost::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: dispatch_.Close(); return;
    case SDL_WINDOWEVENT: HandleWindowEvent(e.window); return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      stale_ = true;
      Repaint();
      return;
    case SDL_MOUSEMOTION:
      mouseX_ = e.motion.x;
      mouseY_ = e.motion.y;
      askPointer_ = false;   // a motion tells where the pointer now is
      if (padHidPointer_) {  // the mouse takes over from the pad
        padHidPointer_ = false;
        SetCursor(cursor_);
      }
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); return;
    case SDL_MOUSEWHEEL: HandleWheel(e.wheel); return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(e.button); return;
    default:
      if (e.type == noticeEvent_) {
        const int r = audio_->TakeNotice(e);
        if (r >= 0) dispatch_.MusicNotify(r == 1);
        return;
      }
      if (bool pressed = false; pads_.Handle(e, Ticks(), &pressed) && pressed) HidePointerForPad();
      return;
  }
}

void SdlHost::HandleWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE: dispatch_.Close(); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      stale_ = true;
      // The texture holds the last picture unless it went straight to the
      // window's surface; then the screen is shown again (once the window
      // is up: a hidden window waits for its first frame).
      if (textureCurrent_)
        Present();
      else if (shown_)
        Repaint();
      break;
    case SDL_WINDOWEVENT_ENTER: UpdateMouseFromWindow(); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: PauseAudio(true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED: PauseAudio(false); break;
    case SDL_WINDOWEVENT_LEAVE:
      // The pointer is somewhere outside the client area.
      if (!leftDown_ && !rightDown_ && !middleDown_) mouseX_ = mouseY_ = -1;
      break;
  }
}

void SdlHost::HandleWheel(const SDL_MouseWheelEvent& w) {
  int notches = w.y;
  if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  for (; notches > 0; --notches) dispatch_.KeyDown(Key::WheelUp);
  for (; notches < 0; ++notches) dispatch_.KeyDown(Key::WheelDown);
}

// The game's button for an SDL one and the flag that it is held on the
// picture; false for the buttons the game does not read.
bool SdlHost::ButtonOf(uint8_t sdlButton, MouseButton& mb, bool*& held) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: mb = MouseButton::Left, held = &leftDown_; return true;
    case SDL_BUTTON_RIGHT: mb = MouseButton::Right, held = &rightDown_; return true;
    case SDL_BUTTON_MIDDLE: mb = MouseButton::Middle, held = &middleDown_; return true;
    default: return false;
  }
}

void SdlHost::HandleButton(const SDL_MouseButtonEvent& b) {
  mouseX_ = b.x;
  mouseY_ = b.y;
  const bool inside = InsidePicture(b.x, b.y);
  MouseButton mb;
  bool* held;
  if (!ButtonOf(b.button, mb, held)) return;
  // Only a press on the picture counts; its release always follows it,
  // wherever the pointer went meanwhile.
  if (b.type == SDL_MOUSEBUTTONDOWN) {
    if (!inside) return;
    *held = true;
    // In a run of quick clicks every second press is a double click.
    dispatch_.MouseDown(mb, b.clicks >= 2 && b.clicks % 2 == 0 ? 2 : 1);
  } else {
    if (!*held) return;
    *held = false;
    dispatch_.MouseUp(mb, inside);  // a click needs press and release on the picture
  }
}

// The keys the game reads. Arrows and Page Up/Down repeat while held; the
// others act once a press.
void SdlHost::HandleKey(const SDL_KeyboardEvent& k) {
  const bool down = k.type == SDL_KEYDOWN;
  const Uint16 mod = k.keysym.mod;
  Key key;
  bool repeats = false;
  switch (k.keysym.sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key = (mod & KMOD_ALT) ? Key::FullScreen : Key::Confirm; break;
    case SDLK_SPACE: key = Key::Confirm; break;
    case SDLK_ESCAPE: key = Key::Cancel; break;
    case SDLK_UP: key = Key::Up, repeats = true; break;
    case SDLK_DOWN: key = Key::Down, repeats = true; break;
    case SDLK_LEFT: key = Key::Left, repeats = true; break;
    case SDLK_RIGHT: key = Key::Right, repeats = true; break;
    case SDLK_LCTRL:
    case SDLK_RCTRL: key = Key::Race; break;
    case SDLK_PAGEUP: key = Key::PageUp, repeats = true; break;
    case SDLK_PAGEDOWN: key = Key::PageDown, repeats = true; break;
    case SDLK_d: key = Key::Danger; break;
    case SDLK_i: key = Key::Info; break;
    case SDLK_BACKSPACE: key = Key::Rewind; break;
    case SDLK_F1:
    case SDLK_o: key = Key::Options; break;
    case SDLK_a: key = Key::Auto; break;
    case SDLK_F11: key = Key::FullScreen; break;
    case SDLK_F12: key = Key::Screenshot; break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: key = Key::Bigger; break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: key = Key::Smaller; break;
    default: return;
  }
  if (!down) {
    dispatch_.KeyUp(key);
  } else if (!k.repeat || repeats) {
    dispatch_.KeyDown(key);
  }
}

// ---------------------------------------------------------------- pads

void SdlHost::SetControllers(bool on) {
  Settle();
  pads_.Enable(on);
  if (!pads_.Enabled()) {
    testPad_.reset();
    return;
  }
  if (const char* script = SDL_getenv("VELMORA_TEST_PAD"); script && *script && !testPad_)
    testPad_ = std::make_unique<ScriptedPad>(script);
}

void SdlHost::PadKey(Key k, bool down) {
  if (down)
    dispatch_.KeyDown(k);
  else
    dispatch_.KeyUp(k);
}

void SdlHost::PadMiddle(bool down) {
  if (down)
    dispatch_.MouseDown(MouseButton::Middle);
  else
    dispatch_.MouseUp(MouseButton::Middle);
}

void SdlHost::PollPads() {
  if (testPad_) testPad_->Poll();
  if (pads_.Attached() > 0) pads_.Repeat(Ticks());
}

// The pointer would stand where the mouse left it, over what the pad now
// chooses: hidden until the mouse moves.
void SdlHost::HidePointerForPad() {
  if (padHidPointer_) return;
  padHidPointer_ = true;
  Settle();
  SDL_ShowCursor(SDL_DISABLE);
}

void SdlHost::GetCursorPos(int& x, int& y) {
  if (askPointer_) {
    if (Reached(Ticks(), askPointerUntil_)) {
      askPointer_ = false;
    } else {
      // The picture's place in the window as the renderer lays it out:
      // scaled to fit (a whole factor where asked), centred, bars around.
      Settle();
      SDL_PumpEvents();
      int gx = 0, gy = 0, wx = 0, wy = 0, ww = 0, wh = 0;
      SDL_GetGlobalMouseState(&gx, &gy);
      SDL_GetWindowPosition(window_, &wx, &wy);
      SDL_GetWindowSize(window_, &ww, &wh);
      double scale = std::min(double(ww) / kLogicalW, double(wh) / kLogicalH);
      if (SDL_RenderGetIntegerScale(renderer_) && scale >= 1) scale = std::floor(scale);
      if (scale > 0) {
        const double ox = (ww - kLogicalW * scale) / 2, oy = (wh - kLogicalH * scale) / 2;
        mouseX_ = int(std::floor((gx - wx - ox) / scale));
        mouseY_ = int(std::floor((gy - wy - oy) / scale));
      }
    }
  }
  x = mouseX_;
  y = mouseY_;
}

void SdlHost::ExpectPointerJump() {
  askPointer_ = true;
  askPointerUntil_ = Ticks() + 1000;
}

void SdlHost::PauseAudio(bool hidden) {
  hidden_ = hidden;
  audio_->Pause(hidden && pauseHidden_);
}

void SdlHost::SetPauseWhenHidden(bool on) {
  pauseHidden_ = on;
  PauseAudio(hidden_);
}

void SdlHost::UpdateMouseFromWindow() {
  Settle();
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);  // window pixels: convert to the logical picture
  float lx = 0, ly = 0;
  SDL_RenderWindowToLogical(renderer_, wx, wy, &lx, &ly);
  mouseX_ = int(std::floor(lx));  // a bar left of or above the picture is negative
  mouseY_ = int(std::floor(ly));
}

// ---------------------------------------------------------------- screen

void SdlHost::ShowIfHidden() {
  if (shown_) return;
  shown_ = true;
  Settle();
  SDL_ShowWindow(window_);
  // The window manager's frame is known only once the window is mapped, so
  // an arrangement made before (the centring at start-up) counted a window
  // without one. Move it by half the frame: the outer window is then
  // centred as the arrangement meant.
  if (placedUnframed_ && !fullScreen_ && !borderless_) {
    int l, t, r, b;
    Borders(l, t, r, b);
    if (l + r + t + b > 0) {
      int x, y;
      SDL_GetWindowPosition(window_, &x, &y);
      SDL_SetWindowPosition(window_, x - (l + r) / 2 + l, y - (t + b) / 2 + t);
    }
  }
  placedUnframed_ = false;
  UpdateMouseFromWindow();
}

// The software renderer draws into the window's own surface, which keeps
// what was drawn: the bars around a scaled picture stay black once cleared,
// so only a window drawn afresh (shown, exposed, resized, reset) is cleared
// first. Another renderer's buffers hold nothing certain after a present,
// so it clears every time.
void SdlHost::Present() {
  Settle();
  if (clearEveryTime_ || stale_) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_Texture* shown = texture_;
  if (SharpFactor() > 0) {
    // The window became one of a factor not whole (resized, maximised)
    // since the picture was drawn: the screen is scaled up now.
    if (!sharpFilled_ || sharpFactor_ != SharpFactor()) FillSharp(screen_);
    if (sharp_ && sharpFilled_) shown = sharp_;
  }
  SDL_RenderCopy(renderer_, shown, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

// Most frames repaint a picture that did not change (a menu at rest): the
// screen compares what is copied into it, so its generation tells those
// apart without a look at the pixels, and they cost neither an upload nor
// a present.
void SdlHost::Repaint() {
  ShowIfHidden();
  if (noticeUntil_ && Reached(Ticks(), noticeUntil_)) {
    noticeUntil_ = 0;
    SDL_SetWindowTitle(window_, caption_.c_str());
  }
  if (screen_.Width() != kLogicalW || screen_.Height() != kLogicalH) return;
  const uint64_t generation = screen_.Generation();
  if (!stale_ && generation == shownGeneration_) {
    if (presentLog_) LogTiming('R', 0);
    return;
  }
  const unsigned long long request = presentLog_ ? LogTiming('R', 1) : 0;
  shownGeneration_ = generation;
  // The surface is written again only once the last send has ended.
  Settle();
  sentRequest_ = request;
  if (SDL_Surface* surface = UnscaledSurface())
    ShowOnSurface(surface, screen_);
  else
    ShowThroughTexture(screen_);
  stale_ = false;
}

// The window's own surface when the picture fills it pixel for pixel (a
// window at factor 1 on SDL's software renderer, whose target that surface
// is): the picture is then copied into it and shown with no texture and no
// blit, half the copies of the texture path, and nothing to clear.
SDL_Surface* SdlHost::UnscaledSurface() {
  if (clearEveryTime_) return nullptr;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w != kLogicalW || h != kLogicalH) return nullptr;
  SDL_Surface* s = SDL_GetWindowSurface(window_);
  if (!s || s->w != kLogicalW || s->h != kLogicalH || SDL_MUSTLOCK(s)) return nullptr;
  const Uint32 f = s->format->format;
  return f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888 ? s : nullptr;
}

// The rows from the first to the last that differ from what the surface
// holds are copied and sent (a hover or a blinking mark changes a band, a
// fade every row); a window drawn afresh gets the whole picture.
void SdlHost::ShowOnSurface(SDL_Surface* surface, const Bitmap& picture) {
  const size_t rowBytes = size_t(kLogicalW) * sizeof(uint32_t);
  auto* dst = static_cast<uint8_t*>(surface->pixels);
  auto row = [&](int y) { return dst + size_t(y) * size_t(surface->pitch); };
  int top = 0, bottom = kLogicalH;
  if (!stale_ && !textureCurrent_) {
    while (top < kLogicalH && std::memcmp(row(top), picture.Row(top), rowBytes) == 0) ++top;
    while (bottom > top && std::memcmp(row(bottom - 1), picture.Row(bottom - 1), rowBytes) == 0) --bottom;
    if (top == bottom) return;
  }
  if (size_t(surface->pitch) == rowBytes) {
    CopyForDisplay(row(top), picture.Row(top), rowBytes * size_t(bottom - top));
  } else {
    for (int y = top; y < bottom; ++y) CopyForDisplay(row(y), picture.Row(y), rowBytes);
  }
  sender_->Send(SDL_Rect{0, top, kLogicalW, bottom - top});
  textureCurrent_ = false;
}

void SdlHost::ShowThroughTexture(const Bitmap& picture) {
  Settle();
  // Written straight into the locked texture: a tenth of SDL_UpdateTexture's
  // time for the software renderer's texture (measured under Xvfb).
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
    const size_t rowBytes = size_t(kLogicalW) * sizeof(uint32_t);
    if (size_t(pitch) == rowBytes) {
      std::memcpy(pixels, picture.Pixels(), rowBytes * kLogicalH);
    } else {
      for (int y = 0; y < kLogicalH; ++y)
        std::memcpy(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch), picture.Row(y), rowBytes);
    }
    SDL_UnlockTexture(texture_);
  } else {
    SDL_UpdateTexture(texture_, nullptr, picture.Pixels(), kLogicalW * 4);
  }
  textureCurrent_ = true;
  sharpFilled_ = false;
  if (SharpFactor() > 0) FillSharp(picture);
  Present();
}

unsigned long long SdlHost::LogTiming(char kind, int presented) {
  static const uint64_t start = SDL_GetPerformanceCounter();
  const uint64_t ticks = SDL_GetPerformanceCounter() - start;
  const unsigned long long us = ticks * 1000000 / SDL_GetPerformanceFrequency();
  if (kind == 'R')
    std::fprintf(presentLog_, "R %llu %d\n", us, presented);
  else if (kind == 'P')
    std::fprintf(presentLog_, "P %llu %llu\n", us, sentRequest_);
  else
    std::fprintf(presentLog_, "%c %llu %u\n", kind, us, Ticks());
  return us;
}

// ---------------------------------------------------------------- cursor

void SdlHost::SetCursor(int cursor) {
  Settle();
  cursor_ = cursor;
  if (cursor == crNone) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  auto it = cursors_.find(cursor);
  SDL_SetCursor(it != cursors_.end() ? it->second : arrow_);
  SDL_ShowCursor(padHidPointer_ ? SDL_DISABLE : SDL_ENABLE);
}

void SdlHost::RegisterCursor(int number, const Bitmap& picture, int hotX, int hotY) {
  Settle();
  SDL_Surface* s = KeyedSurface(picture);
  if (!s) return;
  SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
  SDL_FreeSurface(s);
  if (!c) return;
  auto it = cursors_.find(number);
  if (it != cursors_.end()) SDL_FreeCursor(it->second);
  cursors_[number] = c;
  if (cursor_ == number) SetCursor(number);
}

void SdlHost::SetIcon(const Bitmap& picture) {
  Settle();
  if (SDL_Surface* s = KeyedSurface(picture)) {
    SDL_SetWindowIcon(window_, s);
    SDL_FreeSurface(s);
  }
}

// ---------------------------------------------------------------- display
//
// The game sees a logical display. In full screen the screen and the window
// both measure 640x480 (the real window covers the desktop and shows the
// picture scaled); in a window the screen is the real desktop and the
// window's outer size includes the frame the window manager reports. The
// display mode itself is never changed, so nothing needs restoring when the
// game ends or dies.

int SdlHost::DisplayIndex() {
  Settle();
  const int i = SDL_GetWindowDisplayIndex(window_);
  return i < 0 ? 0 : i;
}

void SdlHost::Borders(int& l, int& t, int& r, int& b) {
  Settle();
  l = t = r = b = 0;
  if (fullScreen_ || borderless_) return;
  if (SDL_GetWindowBordersSize(window_, &t, &l, &b, &r) != 0) l = t = r = b = 0;
}

int SdlHost::ScreenWidth() {
  Settle();
  if (fullScreen_) return kLogicalW;
  SDL_DisplayMode m;
  return SDL_GetDesktopDisplayMode(DisplayIndex(), &m) == 0 ? m.w : kLogicalW;
}

int SdlHost::ScreenHeight() {
  Settle();
  if (fullScreen_) return kLogicalH;
  SDL_DisplayMode m;
  return SDL_GetDesktopDisplayMode(DisplayIndex(), &m) == 0 ? m.h : kLogicalH;
}

// Full screen is a borderless, top-most window covering the whole display,
// placed and sized by the host itself: it works the same with or without a
// window manager (a desktop-fullscreen request is only honoured by one), and
// the monitor keeps its mode.
void SdlHost::CoverDisplay() {
  Settle();
  SDL_Rect b{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(DisplayIndex(), &b) != 0 || b.w <= 0 || b.h <= 0) return;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowAlwaysOnTop(window_, SDL_TRUE);
  SDL_SetWindowPosition(window_, b.x, b.y);
  SDL_SetWindowSize(window_, b.w, b.h);
  stale_ = true;
}

void SdlHost::UpdateIntegerScale() {
  Settle();
  SDL_RenderSetIntegerScale(renderer_, fullScreen_ && integerFull_ ? SDL_TRUE : SDL_FALSE);
  stale_ = true;
}

void SdlHost::SetFullScreenIntegerScale(bool on) {
  integerFull_ = on;
  UpdateIntegerScale();
}

void SdlHost::SetFullScreenFilter(int filter) {
  filter_ = filter;
  stale_ = true;
}

// The whole factor the picture is drawn at before the window's scaling
// takes it down to a factor that is not whole; 0 when it is shown as it
// is (a whole factor, nearest asked for, or a window smaller than it).
int SdlHost::SharpFactor() {
  if (filter_ != 1) return 0;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  const float s = std::min(sx, sy);
  if (s < 1 || std::fabs(s - std::round(s)) < 0.001f) return 0;
  return int(std::ceil(s));
}

void SdlHost::FillSharp(const Bitmap& picture) {
  const int k = SharpFactor();
  sharpFilled_ = false;
  if (k <= 0 || picture.Width() != kLogicalW || picture.Height() != kLogicalH) return;
  Settle();
  if (sharp_ && sharpFactor_ != k) {
    SDL_DestroyTexture(sharp_);
    sharp_ = nullptr;
  }
  if (!sharp_) {
    sharp_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kLogicalW * k, kLogicalH * k);
    if (!sharp_) return;
    SDL_SetTextureScaleMode(sharp_, SDL_ScaleModeLinear);
    sharpFactor_ = k;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(sharp_, nullptr, &pixels, &pitch) != 0) return;
  for (int y = 0; y < kLogicalH; ++y) {
    const uint32_t* src = picture.Row(y);
    auto* first = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * k * size_t(pitch));
    for (int x = 0; x < kLogicalW; ++x) std::fill_n(first + x * k, k, src[x]);
    for (int r = 1; r < k; ++r)
      std::memcpy(reinterpret_cast<uint8_t*>(first) + size_t(r) * pitch, first, size_t(kLogicalW) * k * 4);
  }
  SDL_UnlockTexture(sharp_);
  sharpFilled_ = true;
}

int SdlHost::MaxWindowScale() {
  Settle();
  SDL_Rect u{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(DisplayIndex(), &u) != 0 || u.w <= 0 || u.h <= 0) return 1;
  int l, t, r, b;
  Borders(l, t, r, b);
  const int s = std::min((u.w - l - r) / kLogicalW, (u.h - t - b) / kLogicalH);
  return std::max(s, 1);
}

// A new factor keeps the window's centre, moved as little as needed to stay
// within the usable area.
void SdlHost::SetWindowScale(int factor) {
  Settle();
  factor = std::clamp(factor, 1, MaxWindowScale());
  if (factor == scale_) return;
  scale_ = factor;
  if (fullScreen_) return;
  int x, y, w, h;
  SDL_GetWindowPosition(window_, &x, &y);
  SDL_GetWindowSize(window_, &w, &h);
  const int nw = kLogicalW * scale_, nh = kLogicalH * scale_;
  int nx = x + (w - nw) / 2, ny = y + (h - nh) / 2;
  SDL_Rect u{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(DisplayIndex(), &u) == 0 && u.w > 0 && u.h > 0) {
    int l, t, r, b;
    Borders(l, t, r, b);
    nx = std::max(std::min(nx, u.x + u.w - nw - r), u.x + l);
    ny = std::max(std::min(ny, u.y + u.h - nh - b), u.y + t);
  }
  SDL_SetWindowSize(window_, nw, nh);
  SDL_SetWindowPosition(window_, nx, ny);
  stale_ = true;
  ExpectPointerJump();
}

bool SdlHost::ChangeDisplayMode(int w, int h) {
  Settle();
  if (w != kLogicalW || h != kLogicalH) return false;
  if (fullScreen_) return true;
  SDL_Rect b{0, 0, 0, 0};
  if (SDL_GetDisplayBounds(DisplayIndex(), &b) != 0 || b.w < kLogicalW / 2 || b.h < kLogicalH / 2) return false;
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  fullScreen_ = true;
  CoverDisplay();
  UpdateIntegerScale();
  ExpectPointerJump();
  return true;
}

bool SdlHost::RestoreDisplay() {
  Settle();
  if (!fullScreen_) return true;
  fullScreen_ = false;
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowBordered(window_, borderless_ ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowAlwaysOnTop(window_, onTop_ ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
  UpdateIntegerScale();
  ExpectPointerJump();
  return true;
}

void SdlHost::SetBorderless(bool none) {
  Settle();
  borderless_ = none;
  if (!fullScreen_) SDL_SetWindowBordered(window_, none ? SDL_FALSE : SDL_TRUE);
}

void SdlHost::SetStayOnTop(bool onTop) {
  Settle();
  onTop_ = onTop;
  if (!fullScreen_) SDL_SetWindowAlwaysOnTop(window_, onTop ? SDL_TRUE : SDL_FALSE);
}

// The game measures its window at factor 1; the window is that times the factor.
void SdlHost::SetClientSize(int w, int h) {
  Settle();
  if (fullScreen_ || w <= 0 || h <= 0) return;
  SDL_SetWindowSize(window_, w * scale_, h * scale_);
}

void SdlHost::SetWindowPos(int left, int top) {
  Settle();
  if (fullScreen_) return;
  int l, t, r, b;
  Borders(l, t, r, b);
  SDL_Rect bounds{0, 0, 0, 0};
  SDL_GetDisplayBounds(DisplayIndex(), &bounds);
  // SDL places the client area; the game places the outer frame of a window
  // at factor 1: a larger window keeps that window's centre.
  const int cx = kLogicalW * (scale_ - 1) / 2, cy = kLogicalH * (scale_ - 1) / 2;
  int x = bounds.x + left + l - cx, y = bounds.y + top + t - cy;
  SDL_Rect u{0, 0, 0, 0};
  if (scale_ > 1 && SDL_GetDisplayUsableBounds(DisplayIndex(), &u) == 0 && u.w > 0 && u.h > 0) {
    x = std::max(std::min(x, u.x + u.w - kLogicalW * scale_ - r), u.x + l);
    y = std::max(std::min(y, u.y + u.h - kLogicalH * scale_ - b), u.y + t);
  }
  SDL_SetWindowPosition(window_, x, y);
  placedUnframed_ = !shown_ && !borderless_;
}

void SdlHost::SetWindowSize(int w, int h) {
  Settle();
  if (fullScreen_) return;
  int l, t, r, b;
  Borders(l, t, r, b);
  if (w - l - r > 0 && h - t - b > 0) SDL_SetWindowSize(window_, (w - l - r) * scale_, (h - t - b) * scale_);
}

int SdlHost::WindowWidth() {
  Settle();
  if (fullScreen_) return kLogicalW;
  int l, t, r, b, w, h;
  Borders(l, t, r, b);
  SDL_GetWindowSize(window_, &w, &h);
  return w / scale_ + l + r;
}

int SdlHost::WindowHeight() {
  Settle();
  if (fullScreen_) return kLogicalH;
  int l, t, r, b, w, h;
  Borders(l, t, r, b);
  SDL_GetWindowSize(window_, &w, &h);
  return h / scale_ + t + b;
}

// ---------------------------------------------------------------- waves

// A blocking wave lasts its own length even when there is no sound device,
// so the game's timing is the same with and without sound.
void SdlHost::PlayWave(const std::string& path, bool sync) {
  const uint32_t start = Ticks();
  const int ms = audio_->StartWave(MapPath(path));
  if (!sync || ms < 0) return;
  SleepUntil(start + uint32_t(ms));
  // Then wait (briefly) for the device to have played out what it buffered.
  const uint32_t limit = Ticks() + 250;
  while (audio_->WaveSounding() && !Reached(Ticks(), limit)) SDL_Delay(1);
}

// ---------------------------------------------------------------- dialogs

void SdlHost::MessageBox(const std::string& sjisText) {
  Settle();
  const std::string text = FromSjis(sjisText);
  // Also on stderr: the text is worth keeping, and it is the last resort
  // when no box can be shown.
  std::fprintf(stderr, "velmora: %s\n", text.c_str());
  // Before the window is up (a start-up error, a lock that is not the
  // player's) the window is shown for the box: the system's own box needs
  // the X server's core fonts, which many displays lack.
  if (window_ && !shown_) ShowIfHidden();
  if (shown_ && MessageInWindow(sjisText)) return;
  // No font for the game's own box: the system's, else stderr is all there is.
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Velmora", text.c_str(), shown_ ? window_ : nullptr) != 0)
    std::fprintf(stderr, "velmora: (no message box: %s)\n", SDL_GetError());
}

// A game controller's event while the message box waits: 1 = A, B or Start
// pressed, which answers it; 0 = the pad's other input, kept for the game
// (a release the game never saw would leave its key held); -1 = no pad's.
int PadInBox(const SDL_Event& e, std::vector<SDL_Event>& later) {
  if (e.type < SDL_CONTROLLERAXISMOTION || e.type > SDL_CONTROLLERSENSORUPDATE) return -1;
  const bool answers = e.type == SDL_CONTROLLERBUTTONDOWN &&
                       (e.cbutton.button == SDL_CONTROLLER_BUTTON_A || e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                        e.cbutton.button == SDL_CONTROLLER_BUTTON_START);
  if (!answers) later.push_back(e);
  return answers ? 1 : 0;
}

// In the window's title for a few seconds, beside the game's caption: play
// goes on, and the title is the one part of the window the game never draws.
void SdlHost::Notice(const std::string& sjisText) {
  Settle();
  const std::string text = FromSjis(sjisText);
  std::fprintf(stderr, "velmora: %s\n", text.c_str());
  noticeUntil_ = Ticks() + 5000;
  if (!noticeUntil_) noticeUntil_ = 1;
  SDL_SetWindowTitle(window_, (caption_ + " \xE2\x80\x94 " + text).c_str());
}

// The box drawn inside the window, modal: the caller waits for the answer,
// frames and the game's input wait with it. OK is clicked (pressed and
// released on it) or Enter, Space or Escape pressed. A close request is kept
// (the game ends once the box is answered); music notices are delivered
// after it. false = it could not be drawn (no font).
bool SdlHost::MessageInWindow(const std::string& sjisText) {
  std::unique_ptr<MessagePanel> panel;
  try {
    panel = std::make_unique<MessagePanel>(sjisText, kLogicalW, kLogicalH);
  } catch (const std::exception&) {
    return false;
  }
  Bitmap shown;
  bool pressed = false, hot = panel->OnButton(mouseX_, mouseY_);
  auto draw = [&] {
    panel->Draw(screen_, shown, hot);
    ShowThroughTexture(shown);
  };
  SDL_SetCursor(arrow_);
  SDL_ShowCursor(SDL_ENABLE);
  draw();
  std::vector<SDL_Event> later;
  for (bool answered = false; !answered;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) break;
    if (const int pad = PadInBox(e, later); pad >= 0) {
      answered = pad == 1;
      continue;
    }
    const bool wasHot = hot;
    switch (e.type) {
      case SDL_QUIT: dispatch_.Close(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) dispatch_.Close();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) draw();
        if (e.window.event == SDL_WINDOWEVENT_ENTER) UpdateMouseFromWindow();
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET: draw(); break;
      case SDL_MOUSEMOTION:
        mouseX_ = e.motion.x;
        mouseY_ = e.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
        mouseX_ = e.button.x;
        mouseY_ = e.button.y;
        if (e.button.button == SDL_BUTTON_LEFT) pressed = panel->OnButton(mouseX_, mouseY_);
        break;
      case SDL_MOUSEBUTTONUP:
        mouseX_ = e.button.x;
        mouseY_ = e.button.y;
        // A press made before the box never gets its release to the game.
        if (e.button.button == SDL_BUTTON_LEFT) {
          answered = pressed && panel->OnButton(mouseX_, mouseY_);
          pressed = false;
          leftDown_ = false;
        }
        if (e.button.button == SDL_BUTTON_RIGHT) rightDown_ = false;
        if (e.button.button == SDL_BUTTON_MIDDLE) middleDown_ = false;
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode k = e.key.keysym.sym;
        // A key held since before the box repeats: only a new press answers.
        answered = !e.key.repeat && (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE);
        break;
      }
      default:
        if (e.type == noticeEvent_) later.push_back(e);
        break;
    }
    hot = panel->OnButton(mouseX_, mouseY_);
    if (!answered && hot != wasHot) draw();
  }
  for (SDL_Event& e : later) SDL_PushEvent(&e);
  SetCursor(cursor_);
  stale_ = true;
  Repaint();
  return true;
}

}  // namespace

std::unique_ptr<Host> CreateSdlHost() { return std::make_unique<SdlHost>(); }

}  // namespace plat
