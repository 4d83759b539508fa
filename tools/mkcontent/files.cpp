// The builder's file helpers: text sources in, binary assets out.
#include <fstream>
#include <stdexcept>

#include "mkcontent.h"

namespace mk {

std::vector<std::string> ReadTextLines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + file);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // The binary stream leaves the CR of a CR LF ending in place, so it comes off here; a blank
    // line stays as an empty entry.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

void WriteBytesFile(const std::string& file, const void* data, size_t size) {
  std::ofstream o(file, std::ios::binary);
  // A failed open leaves the stream in a failed state, so this one test reports that too.
  if (!o.write(static_cast<const char*>(data), std::streamsize(size))) throw std::runtime_error("cannot write " + file);
}

void WriteWave(const std::string& file, const std::vector<int16_t>& pcm, int rate) {
  std::string out;
  auto u32 = [&](uint32_t v) {
    // Shifting puts the low byte first whatever the host's byte order.
    for (int k = 0; k < 4; ++k) out.push_back(char((v >> (8 * k)) & 255));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(char(v & 255));
    out.push_back(char(v >> 8));
  };
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  out += "RIFF";
  // Counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data header make
  // 36.
  u32(36 + bytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(bytes);
  for (int16_t s : pcm) u16(uint16_t(s));
  WriteBytesFile(file, out);
}

}  // namespace mk
