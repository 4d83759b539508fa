// The frame loop's sleeping pattern in a bare loop, the reference of the
// real-window timing test: frames of 66 ms from each frame's start, a copy
// of a 640x480 picture and a comparison of it as a frame's work, then a
// sleep to within a millisecond of the frame's end and naps of 100 us, on a
// tick count of whole milliseconds, as the real host paces the game. Run
// beside the game it shows how late this machine wakes a sleeper right now.
//
//   velmora_sleep_reference SECONDS LOG   writes "S <microseconds> <tick>" at each sleep's end
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point kStart = Clock::now();

uint32_t Ticks() {
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kStart).count());
}

void SleepUntil(uint32_t deadline) {
  for (;;) {
    const uint32_t now = Ticks();
    if (int32_t(now - deadline) >= 0) return;
    if (deadline - now > 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(deadline - now - 1));
    else
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SECONDS LOG\n", argv[0]);
    return 2;
  }
  const long seconds = std::strtol(argv[1], nullptr, 10);
  std::FILE* log = std::fopen(argv[2], "w");
  if (!log || seconds <= 0) return 2;
  std::vector<uint32_t> picture(640 * 480, 0x203040), shown(640 * 480);
  const uint32_t end = Ticks() + uint32_t(seconds) * 1000;
  while (int32_t(Ticks() - end) < 0) {
    const uint32_t start = Ticks();
    picture[start % picture.size()] ^= 1;
    const bool same = shown == picture;
    if (!same) shown = picture;
    SleepUntil(start + 66);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kStart).count();
    std::fprintf(log, "S %lld %u\n", static_cast<long long>(us), Ticks());
  }
  return std::fclose(log) == 0 ? 0 : 1;
}
