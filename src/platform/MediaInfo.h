// Lengths of music and sound files, read from their headers and events.
// Shared by both hosts: the test host advances its clock by them, the real
// host uses the MIDI length to know when a track has reached its end.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Playing time of a Standard MIDI File in milliseconds: the time of its last
// event (End of Track included) over all tracks, through the tempo map.
// Never fails: a file that cannot be parsed counts up to its last event that
// could be read, and a file that is no MIDI file at all has length 0.
uint32_t MidiLengthMs(const std::vector<uint8_t>& smf);

// Playing time of a RIFF WAVE file in milliseconds (data size / byte rate,
// rounded to the nearest millisecond). false when the header is unusable.
bool WaveLengthMs(const std::vector<uint8_t>& wav, uint32_t& ms);

}  // namespace plat
