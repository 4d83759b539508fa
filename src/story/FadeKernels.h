// One step of each fade, on runs of 32-bit pixels 0x00RRGGBB.
//
// The three colour bytes are worked on side by side inside one word: a shift
// by two followed by the mask 0x3F3F3F is floor(v/4) of every byte at once,
// because the mask drops the bits that slid in from the byte above. No step
// ever carries or borrows across a byte (the comments say why), so each
// byte behaves exactly like an independent 8-bit channel. The loops are
// plain enough for the compiler to vectorise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fade {

constexpr uint32_t kQuarterMask = 0x3F3F3F;
constexpr uint32_t kColourMask = 0xFFFFFF;

// v := v - floor(v/4): never below 0.
inline void StepToBlack(uint32_t* __restrict p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] -= (p[i] >> 2) & kQuarterMask;
}

// First step from black: shown := floor(source/4).
inline void FirstStepFromBlack(uint32_t* __restrict shown, const uint32_t* __restrict source, size_t n) {
  for (size_t i = 0; i < n; ++i) shown[i] = (source[i] >> 2) & kQuarterMask;
}

// Later steps from black, where shown and source hold the same value:
// v := v + floor(v/4). Seven steps take 255 no higher than 235, so no carry.
inline void StepFromBlack(uint32_t* __restrict p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] += (p[i] >> 2) & kQuarterMask;
}

// v := v + trunc((255 - v)/4): at most 255.
inline void StepToWhite(uint32_t* __restrict p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] += ((~p[i] & kColourMask) >> 2) & kQuarterMask;
}

// v := v - trunc((v - s)/4). Starting from white, v never drops below s,
// so v - s is computed per byte without a borrow.
inline void StepFromWhite(uint32_t* __restrict p, const uint32_t* __restrict s, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] -= ((p[i] - s[i]) >> 2) & kQuarterMask;
}

}  // namespace fade
