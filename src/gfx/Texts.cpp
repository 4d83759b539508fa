// Small drawing and naming helpers shared by the story and battle screens:
// zero-padded numbers, two-layer keyed pictures, presenting BackBuffer,
// the message-pumping wait, and the game's own texts in Shift-JIS.
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "app/Unit1.h"

std::string TForm1::ZeroPad(std::string text, int width) {
  // Length counts bytes; a text already long enough is never cut.
  while (int(text.size()) < width) text.insert(text.begin(), '0');
  return text;
}

void TForm1::LoadKeyedPair(Bitmap& orLayer, Bitmap& andLayer, const std::string& path) {
  Bitmap picture;
  picture.LoadFromFile(path);
  // OR layer: key pixels black, so OR-ing them changes nothing.
  orLayer.Canvas.BrushColor = plat::clBlack;
  plat::BrushCopy(orLayer, picture, plat::clLime, plat::clBlack);
  // AND layer: key pixels white, so AND-ing them keeps the destination.
  andLayer.Canvas.BrushColor = plat::clWhite;
  plat::BrushCopy(andLayer, picture, plat::clLime, plat::clWhite);
}

void TForm1::DrawKeyed(Bitmap& dest, const Bitmap& orLayer, const Bitmap& andLayer, int x, int y, int w, int h, int sx,
                       int sy) {
  plat::BitBlt(dest, x, y, w, h, andLayer, sx, sy, plat::Rop::And);
  plat::BitBlt(dest, x, y, w, h, orLayer, sx, sy, plat::Rop::Or);
}

void TForm1::Present() {
  plat::BitBlt(Host.Screen(), 0, 0, 640, 480, BackBuffer, 0, 0);
  Host.Repaint();
}

void TForm1::PumpUntil(uint32_t deadline) {
  // Unsigned tick arithmetic: the difference is read as signed so the wait
  // also ends correctly across the 2^32 wrap of the tick count.
  for (;;) {
    if (int32_t(Host.GetTickCount() - deadline) >= 0) return;
    Host.WaitAndProcessMessages(deadline);
  }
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
