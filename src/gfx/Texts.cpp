// Texts the screens draw: zero-padded numbers, and the game's own texts
// (written in the source as UTF-8) in Shift-JIS, the encoding of the scripts and of every drawn text.
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "app/Unit1.h"

std::string TForm1::ZeroPad(std::string text, int width) {
  // Length counts bytes; a text already long enough is never cut.
  while (int(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

namespace {

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

std::string TForm1::SJ(const char* utf8) {
  // Converted once per distinct text: frame handlers call this every frame.
  static std::mutex lock;
  static std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> cache;
  const std::string_view key(utf8);
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::string(key), plat::ToSjis(std::string(key))).first;
  return it->second;
}
