// Peak resident memory of the real audio path while every track of both
// music sets plays in turn (the dummy audio driver renders as a sound card
// would). Reference beside it: the peak before the first track opened.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/SdlAudio.h"

namespace {

double HwmMb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

std::vector<std::string> Tracks() {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VELMORA_GAME_DIR) + "/mus"))
    if (e.path().extension() == ".mid") v.push_back(e.path().string());
  std::sort(v.begin(), v.end());
  return v;
}

// Each track plays long enough for its set-up and first bars (every tone it
// selects is loaded by then); the peak is read after the last one.
void BM_EveryTrackInTurn(benchmark::State& state) {
  const double secondsEach = double(state.range(0)) / 1000.0;
  for (auto _ : state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const double before = HwmMb();
    {
      plat::SdlAudio audio(SDL_RegisterEvents(1));
      if (!audio.DeviceOpen()) {
        state.SkipWithError("no audio device");
        return;
      }
      for (const std::string& t : Tracks()) {
        audio.MidiOpen(t, t);
        audio.MidiPlay(false);
        std::this_thread::sleep_for(std::chrono::duration<double>(secondsEach));
      }
      audio.MidiStop(false);
    }
    state.counters["hwm_MB"] = HwmMb();
    state.counters["hwm_before_MB"] = before;
  }
}
BENCHMARK(BM_EveryTrackInTurn)->Arg(1500)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
