// The real host's per-frame costs: showing a changed and an unchanged
// picture, the frame-pacing sleep, and opening a music file. Runs on the
// display in $DISPLAY, or on SDL's offscreen driver when there is none;
// sound on the dummy driver unless SDL_AUDIODRIVER says otherwise.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/sdl/SdlHost.h"

namespace {

plat::Host& TheHost() {
  static std::unique_ptr<plat::Host> host = [] {
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return plat::CreateSdlHost();
  }();
  return *host;
}

void Fill(plat::Bitmap& b, uint32_t seed) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Row(y)[x] = (uint32_t(x * 7 + y * 13) + seed) & 0xFFFFFF;
}

// A frame whose picture changed: compare, upload, present.
void BM_RepaintChanged(benchmark::State& state) {
  plat::Host& h = TheHost();
  uint32_t n = 0;
  for (auto _ : state) {
    Fill(h.Screen(), ++n);
    h.Repaint();
  }
}
BENCHMARK(BM_RepaintChanged)->Unit(benchmark::kMicrosecond);

// A menu at rest: the same picture again costs one comparison.
void BM_RepaintUnchanged(benchmark::State& state) {
  plat::Host& h = TheHost();
  Fill(h.Screen(), 12345);
  h.Repaint();
  for (auto _ : state) h.Repaint();
}
BENCHMARK(BM_RepaintUnchanged)->Unit(benchmark::kMicrosecond);

// The frame pacing: CPU time against real time shows what the wait costs;
// late_ms is how far past the deadline it returned, on average.
void BM_SleepUntil10ms(benchmark::State& state) {
  plat::Host& h = TheHost();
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
  plat::Host& h = TheHost();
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
