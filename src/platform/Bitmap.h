// Bitmaps with a small canvas: the drawing surface of every screen.
//
// Pixels are 32-bit words 0x00RRGGBB (the top byte is always 0). Every
// operation treats the three colour bytes alike and independently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

using TColor = uint32_t;  // 0x00RRGGBB

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clAqua = 0x00FFFF;
constexpr TColor clLime = 0x00FF00;  // the key colour of keyed pictures

inline constexpr TColor RGB(int r, int g, int b) {
  return (TColor(r & 255) << 16) | (TColor(g & 255) << 8) | TColor(b & 255);
}

enum class BrushStyle { Clear, Solid };

// Font and brush state of a bitmap's canvas. The face is the game's one
// Japanese gothic font; only size and colour change.
struct CanvasState {
  int FontSize = 14;  // points at 96 dpi
  TColor FontColor = clWhite;
  BrushStyle Brush = BrushStyle::Solid;
  TColor BrushColor = clWhite;
};

enum class Rop { Copy, And, Or };

// A text drawn: on which bitmap, where, and the cell it takes.
struct DrawnText {
  const class Bitmap* on;
  int x, y, w, h;
  const std::string& sjis;
};
// Called with every text any bitmap draws, while set (tests watch what the
// screens show with it); calls come one at a time, from the drawing thread,
// and must not draw or measure text themselves.
void SetTextObserver(std::function<void(const DrawnText&)> observer);

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int w, int h) { SetSize(w, h); }

  int Width() const { return w_; }
  int Height() const { return h_; }
  bool Empty() const { return w_ == 0 || h_ == 0; }

  // Resizes; pixels that existed keep their value, new ones are black.
  void SetSize(int w, int h);

  // Writable access marks the picture as changed (see Generation): write
  // through the pointer before the next look at the generation.
  uint32_t* Row(int y) {
    changed_ = true;
    return px_.data() + size_t(y) * size_t(w_);
  }
  const uint32_t* Row(int y) const { return px_.data() + size_t(y) * size_t(w_); }
  uint32_t* Pixels() {
    changed_ = true;
    return px_.data();
  }
  const uint32_t* Pixels() const { return px_.data(); }
  // A number that names what the picture holds: it is new after every
  // writable access (and every change of size) since it was last asked
  // for, and no two states of any two pictures share one, so an unchanged
  // number means unchanged pixels. A block copy into a picture that
  // compares its copies (SetComparesCopies) changes it only when a pixel
  // really changes.
  uint64_t Generation() const;
  TColor Pixel(int x, int y) const { return Row(y)[x]; }
  void SetPixel(int x, int y, TColor c) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) Row(y)[x] = c & 0xFFFFFF;
  }

  // Loads a Windows BMP file (any depth, RLE included), whatever its
  // extension. The path is a game path (backslashes allowed). Throws
  // plat::Error naming the file when it cannot be opened or read. The same
  // file, unchanged, into a picture unchanged since it was loaded from it
  // keeps what is there: a scene that loads its sheets again costs neither
  // the read nor a second copy of the pixels beside the first.
  void LoadFromFile(const std::string& gamePath);
  // Loads a BMP held in memory (compiled-in resources). Throws plat::Error.
  void LoadFromMemory(const void* data, size_t size, const std::string& name);
  // Writes a 24-bit BMP. Returns false on failure.
  bool SaveToFile(const std::string& path) const;

  CanvasState Canvas;

  // A picture that nobody looks at (a test host's screen that no test
  // reads) can be told to take block copies into it as done without doing
  // them: BitBlt leaves it as it is.
  void SetIgnoresCopies(bool ignore) { ignoresCopies_ = ignore; }
  bool IgnoresCopies() const { return ignoresCopies_; }
  // A picture shown by a host compares each row of a block copy into it
  // with what it holds and writes only the rows that differ, so a frame
  // drawn again the same leaves it (and its generation) unchanged.
  void SetComparesCopies(bool compare) { comparesCopies_ = compare; }
  bool ComparesCopies() const { return comparesCopies_; }

  // Fills [l, r) x [t, b) with the brush colour (whatever the brush style), clipped.
  void FillRect(int l, int t, int r, int b);
  void FillRect(int l, int t, int r, int b, TColor c);
  // Draws Shift-JIS text at (x, y) with the canvas font; a solid brush
  // first fills the text's cell (its width x height) with the brush colour.
  void TextOut(int x, int y, const std::string& sjis);
  int TextWidth(const std::string& sjis) const;
  // Bytes of the leading whole characters of sjis that stay below `limit`
  // pixels: the cut falls right before the character with which the text
  // first reaches the limit (sjis.size() when the whole text stays below).
  size_t TextFit(const std::string& sjis, int limit) const;
  int TextHeight(const std::string& sjis) const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<uint32_t> px_;
  bool ignoresCopies_ = false;
  bool comparesCopies_ = false;
  mutable bool changed_ = true;
  mutable uint64_t generation_ = 0;
  // The file the pixels came from (real path and its stamp) and their
  // generation then; no path when they came from anywhere else.
  struct FileStamp {
    std::string path;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    uint64_t generation = 0;
  } loadedFrom_;
  friend void BitBlt(Bitmap&, int, int, int, int, const Bitmap&, int, int, Rop);
};

// Block copy of the w x h rectangle at (sx, sy) of src to (x, y) of dst,
// clipped against both bitmaps like the window system's call.
void BitBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop = Rop::Copy);

// Sizes dst to src and copies it, replacing every pixel of exactly `key` by `brush`.
void BrushCopy(Bitmap& dst, const Bitmap& src, TColor key, TColor brush);

}  // namespace plat
