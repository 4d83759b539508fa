// Lengths of music and sound files read from their headers and events (the
// test host's clock and the real host's end of a track depend on them): any
// bytes give an answer, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/MediaInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  (void)plat::MidiLengthMs(bytes);
  uint32_t ms = 0;
  (void)plat::WaveLengthMs(bytes, ms);
  return 0;
}
