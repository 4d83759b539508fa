// One step of each fade, on runs of 32-bit pixels 0x00RRGGBB.
//
// The three colour bytes are worked on side by side inside one word: a shift
// by two followed by the mask 0x3F3F3F is floor(v/4) of every byte at once,
// because the mask drops the bits that slid in from the byte above. No step
// ever carries or borrows across a byte (the comments say why), so each
// byte behaves exactly like an independent 8-bit channel.
//
// The loops are plain enough for the compiler to vectorise, and each is
// built for several vector widths with the widest the processor has chosen
// when the program starts (FadeKernels.cpp): one step costs about one pass
// over the picture's bytes. A run may be a whole picture whose rows follow
// one another.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds a function once per vector width (AVX-512 as of the x86-64-v4
// level, AVX2, the baseline) and
// picks the widest the processor runs, once, when the program starts.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(VELMORA_NO_CLONES)
#define VELMORA_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#else
#define VELMORA_VECTOR_CLONES
#endif

namespace fade {

constexpr uint32_t kQuarterMask = 0x3F3F3F;
constexpr uint32_t kColourMask = 0xFFFFFF;

// v := v - floor(v/4): never below 0.
void StepToBlack(uint32_t* __restrict p, size_t n);

// First step from black: shown := floor(source/4).
void FirstStepFromBlack(uint32_t* __restrict shown, const uint32_t* __restrict source, size_t n);

// Later steps from black, where shown and source hold the same value:
// v := v + floor(v/4). Seven steps take 255 no higher than 235, so no carry.
void StepFromBlack(uint32_t* __restrict p, size_t n);

// v := v + trunc((255 - v)/4): at most 255.
void StepToWhite(uint32_t* __restrict p, size_t n);

// v := v - trunc((v - s)/4). Starting from white, v never drops below s,
// so v - s is computed per byte without a borrow.
void StepFromWhite(uint32_t* __restrict p, const uint32_t* __restrict s, size_t n);

}  // namespace fade
