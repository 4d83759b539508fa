// The real host's per-frame costs, each beside the same work on the
// headless host in the same run: a fade step as shown (the step's
// arithmetic, the copy to the screen and the repaint), a frame at rest (the
// same picture drawn and shown again), the frame-pacing sleep, and opening
// a music file. Runs on the display in $DISPLAY (tools/bench.sh starts
// Xvfb), or on SDL's offscreen driver when there is none; sound on the
// dummy driver unless SDL_AUDIODRIVER says otherwise.
//
//   BM_FadeStepShown/real, /headless   one 640x480 step to black of a noisy
//       picture, shown; the picture is made anew (untimed) every 8 steps,
//       before it has turned black
//   BM_FrameAtRest/real, /headless     the frame loop's copy of an unchanged
//       back buffer to the screen, and the repaint
//   BM_FrameChanged/real               a back buffer with one changed row
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/sdl/SdlHost.h"
#include "story/FadeKernels.h"

namespace {

constexpr int W = 640, H = 480;

plat::Host& RealHost() {
  static std::unique_ptr<plat::Host> host = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return plat::CreateSdlHost();
  }();
  return *host;
}

plat::Host& Headless() {
  static plat::HeadlessHost host;
  return host;
}

plat::Host& Pick(bool real) { return real ? RealHost() : Headless(); }

void Noise(Bitmap& b, uint32_t seed) {
  std::mt19937 rng(seed);
  for (int y = 0; y < H; ++y) {
    uint32_t* row = b.Row(y);
    for (int x = 0; x < W; ++x) row[x] = rng() & 0xFFFFFF;
  }
}

void ForgetPresents(plat::Host& h) {
  if (auto* headless = dynamic_cast<plat::HeadlessHost*>(&h)) headless->Presents.clear();
}

void BM_FadeStepShown(benchmark::State& st, bool real) {
  plat::Host& h = Pick(real);
  TForm1 form(h);
  Bitmap a(W, H);
  uint32_t n = 0;
  for (auto _ : st) {
    if (n++ % 8 == 0) {
      st.PauseTiming();
      Noise(a, n);
      st.ResumeTiming();
    }
    for (int y = 0; y < H; ++y) fade::StepToBlack(a.Row(y), W);
    form.ShowPicture(a);
    ForgetPresents(h);
  }
}
BENCHMARK_CAPTURE(BM_FadeStepShown, real, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FadeStepShown, headless, false)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameAtRest(benchmark::State& st, bool real) {
  plat::Host& h = Pick(real);
  Bitmap back(W, H);
  Noise(back, 7);
  plat::BitBlt(h.Screen(), 0, 0, W, H, back, 0, 0);
  h.Repaint();
  for (auto _ : st) {
    plat::BitBlt(h.Screen(), 0, 0, W, H, back, 0, 0);
    h.Repaint();
    ForgetPresents(h);
  }
}
BENCHMARK_CAPTURE(BM_FrameAtRest, real, true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_FrameAtRest, headless, false)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameChanged(benchmark::State& st) {
  plat::Host& h = RealHost();
  Bitmap back(W, H);
  Noise(back, 9);
  uint32_t n = 0;
  for (auto _ : st) {
    back.FillRect(0, 200, W, 201, ++n & 0xFFFFFF);
    plat::BitBlt(h.Screen(), 0, 0, W, H, back, 0, 0);
    h.Repaint();
  }
}
BENCHMARK(BM_FrameChanged)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The frame pacing: CPU time against real time shows what the wait costs;
// late_ms is how far past the deadline it returned, on average.
void BM_SleepUntil10ms(benchmark::State& state) {
  plat::Host& h = RealHost();
  double late = 0;
  for (auto _ : state) {
    const uint32_t deadline = h.GetTickCount() + 10;
    h.SleepUntil(deadline);
    late += double(h.GetTickCount() - deadline);
  }
  state.counters["late_ms"] = benchmark::Counter(late, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SleepUntil10ms)->UseRealTime()->Unit(benchmark::kMillisecond);

// Opening a track: read, check, and parse it once.
void BM_MidiOpen(benchmark::State& state) {
  plat::Host& h = RealHost();
  const std::string file = std::string(VELMORA_GAME_DIR) + "/mus/vl_01.mid";
  if (access(file.c_str(), R_OK) != 0) {
    state.SkipWithError("no mus/vl_01.mid in the game folder");
    return;
  }
  for (auto _ : state) h.MidiOpen(file);
}
BENCHMARK(BM_MidiOpen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
