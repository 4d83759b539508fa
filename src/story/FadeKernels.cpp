// The fade steps of FadeKernels.h, each built for every vector width.
#include "story/FadeKernels.h"

// Four vectors a turn: one vector a turn leaves the loop waiting on its own
// bookkeeping, a third slower than a pass that only flips bits.
#define VELMORA_UNROLL _Pragma("GCC unroll 4")

namespace fade {

VELMORA_VECTOR_CLONES void StepToBlack(uint32_t* __restrict p, size_t n) {
  VELMORA_UNROLL
  for (size_t i = 0; i < n; ++i) p[i] -= (p[i] >> 2) & kQuarterMask;
}

VELMORA_VECTOR_CLONES void FirstStepFromBlack(uint32_t* __restrict shown, const uint32_t* __restrict source, size_t n) {
  VELMORA_UNROLL
  for (size_t i = 0; i < n; ++i) shown[i] = (source[i] >> 2) & kQuarterMask;
}

VELMORA_VECTOR_CLONES void StepFromBlack(uint32_t* __restrict p, size_t n) {
  VELMORA_UNROLL
  for (size_t i = 0; i < n; ++i) p[i] += (p[i] >> 2) & kQuarterMask;
}

VELMORA_VECTOR_CLONES void StepToWhite(uint32_t* __restrict p, size_t n) {
  // 0xFFFFFF - v is 255 - v per byte without a borrow (no byte is over
  // 255): the same as ~v & 0xFFFFFF, but the compiler's form of that waits
  // on the previous vector's result.
  VELMORA_UNROLL
  for (size_t i = 0; i < n; ++i) p[i] += ((kColourMask - p[i]) >> 2) & kQuarterMask;
}

VELMORA_VECTOR_CLONES void StepFromWhite(uint32_t* __restrict p, const uint32_t* __restrict s, size_t n) {
  VELMORA_UNROLL
  for (size_t i = 0; i < n; ++i) p[i] -= ((p[i] - s[i]) >> 2) & kQuarterMask;
}

}  // namespace fade
