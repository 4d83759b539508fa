// The content builder: writes every asset of the game folder from content/.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mk {

struct Paths {
  std::string content;  // the content/ source folder
  std::string game;     // the game folder (build/game)
};

// Each part writes its files and throws std::runtime_error on a fault.
void BuildPictures(const Paths& p);      // lc/
void BuildSounds(const Paths& p);        // snd/: the shell's sounds
void BuildSoundEffects(const Paths& p);  // snd/: the scripts' sound effects
void BuildMusic(const Paths& p);         // mus/
void BuildScripts(const Paths& p);       // sx/, sx_en/
void BuildStages(const Paths& p);        // data/

// Shared file helpers; each throws std::runtime_error naming the file.
// A text source's lines (UTF-8), without their line ends (LF or CR LF).
std::vector<std::string> ReadTextLines(const std::string& file);
void WriteBytesFile(const std::string& file, const void* data, size_t size);
inline void WriteBytesFile(const std::string& file, const std::string& bytes) {
  WriteBytesFile(file, bytes.data(), bytes.size());
}
// A 16-bit mono PCM wave file.
void WriteWave(const std::string& file, const std::vector<int16_t>& pcm, int rate);

// White noise in [-1, 1), the same sequence for the same seed, so the build
// writes the same bytes every time.
struct WhiteNoise {
  uint32_t s = 12345;
  double Next() {
    s = s * 1664525u + 1013904223u;
    return double(int32_t(s)) / 2147483648.0;
  }
};

}  // namespace mk
