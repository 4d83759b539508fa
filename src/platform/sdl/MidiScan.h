// What the real host reads from a Standard MIDI File before it plays it.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// The channels (bit per channel) on which a track never sounds the preset
// that a reset selects: every note on them follows a program change on the
// same channel in the same track chunk. The system exclusive messages must
// all be at tick 0 of the first chunk (the set's reset, read before any
// other chunk), since a reset later on brings the defaults back. Anything
// unexpected, or a file that does not parse, keeps every default (0).
uint16_t UnheardDefaults(const std::vector<uint8_t>& smf);

}  // namespace plat
