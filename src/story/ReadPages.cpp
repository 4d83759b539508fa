// The pages the player has read, per script and page, kept in a small file
// in the user's data folder beside the save, so that racing the text goes
// through what was read before and stops at the first new page, in this
// game and every later one (a new game keeps them).
//
// The file is text: a first line "velmora-read 1", then one line a script,
// "<script number> <hex bytes>" where bit b of byte k stands for the page
// that starts at line 8k + b, and a last line "sum <16 hex digits>", the
// FNV-1a hash of every byte before it. A file that does not read so is
// ignored (the player is told), and written whole again with the next page.
#include <charconv>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr const char* kHeader = "velmora-read 1";
// Pages further down a script than this are never kept as read.
constexpr int kMaxPageLine = 1 << 16;

uint64_t Fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (char c : s) {
    h ^= uint8_t(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Hex(uint64_t v, int digits) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s(size_t(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[size_t(i)] = kDigits[v & 15];
  return s;
}

bool Unhex(const std::string& text, std::vector<uint8_t>& out) {
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned v = 0;
    const auto [p, ec] = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
    if (ec != std::errc() || p != text.data() + i + 2) return false;
    out.push_back(uint8_t(v));
  }
  return true;
}

using PageMap = std::map<int32_t, std::vector<uint8_t>>;

// One "<script> <hex>" line into pages; false when it is not one.
bool ParseScriptLine(const std::string& line, PageMap& pages) {
  const size_t space = line.find(' ');
  if (space == std::string::npos || space == 0) return false;
  int script = 0;
  const auto [p, ec] = std::from_chars(line.data(), line.data() + space, script);
  if (ec != std::errc() || p != line.data() + space || script < 0 || pages.count(script)) return false;
  std::vector<uint8_t> bits;
  if (!Unhex(line.substr(space + 1), bits) || bits.size() > size_t(kMaxPageLine / 8)) return false;
  pages[script] = std::move(bits);
  return true;
}

// The whole file into pages; false (pages untouched) when it is damaged.
bool ParseReadPages(const std::string& text, PageMap& pages) {
  const size_t sumAt = text.rfind("sum ");
  if (sumAt == std::string::npos || (sumAt > 0 && text[sumAt - 1] != '\n')) return false;
  if (text.substr(sumAt) != "sum " + Hex(Fnv1a(text.substr(0, sumAt)), 16) + "\n") return false;
  PageMap read;
  size_t at = 0;
  bool first = true;
  while (at < sumAt) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (first ? line != kHeader : !ParseScriptLine(line, read)) return false;
    first = false;
  }
  if (first) return false;
  pages = std::move(read);
  return true;
}

}  // namespace

std::string TForm1::ReadPagesPath() const {
  return plat::PlayerFolder(ExeDir, plat::PlayerFile::Save) + "velmora.read";
}

void TForm1::LoadReadPages() {
  if (ReadPagesLoaded) return;
  ReadPagesLoaded = true;
  ReadPages.clear();
  std::vector<uint8_t> bytes;
  plat::ReadError why;
  if (!plat::ReadFile(ReadPagesPath(), bytes, kMaxReadPagesBytes, &why)) {
    if (!why.missing) Host.MessageBox(why.message);  // what is wrong, then on without it
    return;
  }
  if (!ParseReadPages(std::string(bytes.begin(), bytes.end()), ReadPages))
    Host.MessageBox(ReadPagesPath() + Text(" が壊れとるがな。読んだページは初めから数え直します"));
}

bool TForm1::PageRead(int script, int line) const {
  const auto it = ReadPages.find(script);
  if (it == ReadPages.end() || line < 0 || size_t(line / 8) >= it->second.size()) return false;
  return (it->second[size_t(line / 8)] >> (line % 8)) & 1;
}

void TForm1::MarkPageRead(int script, int line) {
  if (line < 0 || line >= kMaxPageLine) return;
  std::vector<uint8_t>& bits = ReadPages[script];
  if (bits.size() <= size_t(line / 8)) bits.resize(size_t(line / 8) + 1, 0);
  bits[size_t(line / 8)] = uint8_t(bits[size_t(line / 8)] | (1 << (line % 8)));
}

bool TForm1::SaveReadPages() {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [script, bits] : ReadPages) {
    text += std::to_string(script) + " ";
    for (uint8_t b : bits) text += Hex(b, 2);
    text += "\n";
  }
  text += "sum " + Hex(Fnv1a(text), 16) + "\n";
  // As the save: a temporary file, flushed and renamed over the old one.
  // One that cannot be written costs only the memory of these pages.
  return plat::WriteFileAtomic(ReadPagesPath(), std::vector<uint8_t>(text.begin(), text.end()), plat::Links::Follow);
}
