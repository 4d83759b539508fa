// A fade step over a whole 640x480 picture against a plain copy of the same
// bytes in the same run: the step must stay within a few copies' time.
//
//   BM_Copy                 the reference: the same 640x480 words read and
//                           written back in place, row by row, as a step does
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
  Bitmap a = Noise(), row(W, 1);
  for (auto _ : st) {
    // Each row out and back: the bytes move the way a step moves them.
    for (int y = 0; y < H; ++y) {
      uint32_t* r = a.Row(y);
      std::memcpy(row.Pixels(), r, size_t(W) * 4);
      benchmark::ClobberMemory();
      std::memcpy(r, row.Pixels(), size_t(W) * 4);
    }
    benchmark::DoNotOptimize(a.Pixels());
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
