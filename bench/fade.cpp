// A fade step over a whole 640x480 picture beside the cheapest passes over
// the same bytes in the same run: the step must cost about one of them.
//
//   BM_InPlace              the reference: one pass that reads each word of
//                           the picture and writes it back changed, built
//                           for the processor's vector width as the steps are
//   BM_InPlaceWithSource    the same pass reading a second picture beside it
//                           (the reference of the step from white)
//   BM_Memcpy               the picture's bytes copied into another picture
//   BM_Copy                 each row copied out and back (two copies a row)
//   BM_StepToBlack          one step in place, as the fade runs it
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

// Runs pass over picture `out` as long as the benchmark runs.
template <class Pass>
void Passes(benchmark::State& st, Bitmap& out, Pass pass) {
  for (auto _ : st) {
    pass();
    benchmark::DoNotOptimize(out.Pixels());
    benchmark::ClobberMemory();
  }
  SetBytes(st);
}

// One pass in place, as light as a pass can be: every word read, changed
// and written back (flipping the low bit of each colour keeps the compiler
// from dropping it). A function built in clones is called through its
// resolver, so it is never inlined into the loop that times it.
VELMORA_VECTOR_CLONES void FlipInPlace(uint32_t* __restrict p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] ^= 0x010101;
}

void BM_InPlace(benchmark::State& st) {
  Bitmap a = Noise();
  Passes(st, a, [&] { FlipInPlace(a.Pixels(), size_t(W) * H); });
}
BENCHMARK(BM_InPlace);

// The same with a second picture read beside it, as the step from white
// reads its source.
VELMORA_VECTOR_CLONES void FlipInPlaceWith(uint32_t* __restrict p, const uint32_t* __restrict s, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] ^= s[i] & 0x010101;
}

void BM_InPlaceWithSource(benchmark::State& st) {
  Bitmap a = Noise(), s = Noise();
  Passes(st, a, [&] { FlipInPlaceWith(a.Pixels(), s.Pixels(), size_t(W) * H); });
}
BENCHMARK(BM_InPlaceWithSource);

void BM_Memcpy(benchmark::State& st) {
  Bitmap a = Noise(), b(W, H);
  Passes(st, b, [&] { std::memcpy(b.Pixels(), a.Pixels(), size_t(W) * H * 4); });
}
BENCHMARK(BM_Memcpy);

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
  Passes(st, a, [&] { fade::StepToBlack(a.Pixels(), size_t(W) * H); });
}
BENCHMARK(BM_StepToBlack);

void BM_StepFromBlack(benchmark::State& st) {
  Bitmap a = Noise();
  for (int y = 0; y < H; ++y) fade::FirstStepFromBlack(a.Row(y), a.Row(y), W);
  for (auto _ : st) {
    fade::StepFromBlack(a.Pixels(), size_t(W) * H);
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
  Passes(st, a, [&] { fade::StepToWhite(a.Pixels(), size_t(W) * H); });
}
BENCHMARK(BM_StepToWhite);

void BM_StepFromWhite(benchmark::State& st) {
  Bitmap s = Noise(), a(W, H);
  a.FillRect(0, 0, W, H, plat::clWhite);
  Passes(st, a, [&] { fade::StepFromWhite(a.Pixels(), s.Pixels(), size_t(W) * H); });
}
BENCHMARK(BM_StepFromWhite);

void BM_FadeToBlackStep(benchmark::State& st) {
  plat::HeadlessHost host;
  TForm1 form(host);
  Bitmap a = Noise();
  for (auto _ : st) {
    fade::StepToBlack(a.Pixels(), size_t(W) * H);
    form.ShowPicture(a);
    host.Presents.clear();
  }
  SetBytes(st);
}
BENCHMARK(BM_FadeToBlackStep);

}  // namespace

BENCHMARK_MAIN();
