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

// Whether the music player takes a Standard MIDI File: the header and every
// track it announces parse under the player's own rules (a cut file, an
// event the player does not know, a meta event of the wrong length, more
// than 128 tracks, SMPTE time are refused), and the parse comes to an end
// (a chunk length that leads back in the file is refused). Both hosts judge
// music files by it: a file it refuses cannot be opened. *endless (when
// given) tells a file refused because the player's parse would not end.
bool MidiPlayable(const std::vector<uint8_t>& smf, bool* endless = nullptr);

// Playing time of a RIFF WAVE file in milliseconds (data size / byte rate,
// rounded to the nearest millisecond). false when the header is unusable.
bool WaveLengthMs(const std::vector<uint8_t>& wav, uint32_t& ms);

// Cuts every chunk length of a RIFF file (and the RIFF length) down to the
// bytes that are there, so that a reader that allocates what a header
// claims allocates no more than the file holds, and a cut file reads as the
// part it has (as WaveLengthMs counts it). Anything else is left as it is.
void FitRiffChunks(std::vector<uint8_t>& riff);

// The judge of a sound file before any wave reader sees it: false unless it
// starts with a RIFF header of form WAVE (a reader that takes other starts
// would also take their chunk lengths as they claim); then every chunk
// length is fitted to the bytes there (FitRiffChunks).
bool JudgeWave(std::vector<uint8_t>& wav);

}  // namespace plat
