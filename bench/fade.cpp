// A fade step over a whole 640x480 picture against a plain copy of the same
// bytes in the same run: the step must stay within a few copies' time.
//
//   BM_Copy                 memcpy of the 640x480 words into another buffer
//   BM_StepToBlack          one step in place, row by row (as the fade runs it)
//   BM_StepFromBlack/..White/FromWhite  the other three fades' steps
//   BM_FadeToBlackStep      a whole step as shown: the arithmetic, the copy to
//                           the screen surface and the (headless) repaint
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "story/FadeKernels.h"

namespace {

constexpr int W = 640, H = 480;

Bitmap Noise() {
  std::mt19937 rng(1);
  Bitmap b(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) b.Row(y)[x] = rng() & 0xFFFFFF;
  return b;
}

void SetBytes(benchmark::State& st) { st.SetBytesProcessed(int64_t(st.iterations()) * W * H * 4); }

void BM_Copy(benchmark::State& st) {
  Bitmap a = Noise(), b(W, H);
  for (auto _ : st) {
    std::memcpy(b.Pixels(), a.Pixels(), size_t(W) * H * 4);
    benchmark::DoNotOptimize(b.Pixels());
    benchmark::ClobberMemory();
  }
  SetBytes(st);
}
BENCHMARK(BM_Copy);

void BM_StepToBlack(benchmark::State& st) {
  Bitmap a = Noise();
  for (auto _ : st) {
    for (int y = 0; y < H; ++y) fade::StepToBlack(a.Row(y), W);
    benchmark::DoNotOptimize(a.Pixels());
    benchmark::ClobberMemory();
  }
  SetBytes(st);
}
BENCHMARK(BM_StepToBlack);

void BM_StepFromBlack(benchmark::State& st) {
  Bitmap a = Noise();
  for (int y = 0; y < H; ++y) fade::FirstStepFromBlack(a.Row(y), a.Row(y), W);
  for (auto _ : st) {
    for (int y = 0; y < H; ++y) fade::StepFromBlack(a.Row(y), W);
    // keep the bytes in range for the next round, as the real fade does
    st.PauseTiming();
    for (int y = 0; y < H; ++y) fade::FirstStepFromBlack(a.Row(y), a.Row(y), W);
    st.ResumeTiming();
    benchmark::DoNotOptimize(a.Pixels());
  }
  SetBytes(st);
}
BENCHMARK(BM_StepFromBlack);

void BM_StepToWhite(benchmark::State& st) {
  Bitmap a = Noise();
  for (auto _ : st) {
    for (int y = 0; y < H; ++y) fade::StepToWhite(a.Row(y), W);
    benchmark::DoNotOptimize(a.Pixels());
    benchmark::ClobberMemory();
  }
  SetBytes(st);
}
BENCHMARK(BM_StepToWhite);

void BM_StepFromWhite(benchmark::State& st) {
  Bitmap s = Noise(), a(W, H);
  a.FillRect(0, 0, W, H, plat::clWhite);
  for (auto _ : st) {
    for (int y = 0; y < H; ++y) fade::StepFromWhite(a.Row(y), s.Row(y), W);
    benchmark::DoNotOptimize(a.Pixels());
    benchmark::ClobberMemory();
  }
  SetBytes(st);
}
BENCHMARK(BM_StepFromWhite);

void BM_FadeToBlackStep(benchmark::State& st) {
  plat::HeadlessHost host;
  TForm1 form(host);
  Bitmap a = Noise();
  for (auto _ : st) {
    for (int y = 0; y < H; ++y) fade::StepToBlack(a.Row(y), W);
    form.ShowPicture(a);
    host.Presents.clear();
  }
  SetBytes(st);
}
BENCHMARK(BM_FadeToBlackStep);

}  // namespace

BENCHMARK_MAIN();
