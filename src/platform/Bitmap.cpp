// Bitmap storage, fills, block copies, and BMP files.
#include "platform/Bitmap.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

namespace plat {

uint64_t Bitmap::Generation() const {
  static std::atomic<uint64_t> last{0};
  if (changed_) {
    generation_ = last.fetch_add(1, std::memory_order_relaxed) + 1;
    changed_ = false;
  }
  return generation_;
}

void Bitmap::SetSize(int w, int h) {
  w = std::max(0, w);
  h = std::max(0, h);
  if (w == w_ && h == h_) return;
  std::vector<uint32_t> next(size_t(w) * size_t(h), 0);
  const int cw = std::min(w, w_), ch = std::min(h, h_);
  for (int y = 0; y < ch; ++y) std::copy_n(Row(y), cw, next.data() + size_t(y) * size_t(w));
  px_.swap(next);
  w_ = w;
  h_ = h;
  changed_ = true;
}

void Bitmap::FillRect(int l, int t, int r, int b) { FillRect(l, t, r, b, Canvas.BrushColor); }

void Bitmap::FillRect(int l, int t, int r, int b, TColor c) {
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, w_);
  b = std::min(b, h_);
  if (l >= r || t >= b) return;
  c &= 0xFFFFFF;
  for (int y = t; y < b; ++y) std::fill(Row(y) + l, Row(y) + r, c);
}

void BitBlt(Bitmap& dst, int x, int y, int w, int h, const Bitmap& src, int sx, int sy, Rop rop) {
  if (dst.IgnoresCopies()) return;
  // Clip against the source, then the destination, moving both origins together.
  if (sx < 0) {
    x -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    y -= sy;
    h += sy;
    sy = 0;
  }
  if (x < 0) {
    sx -= x;
    w += x;
    x = 0;
  }
  if (y < 0) {
    sy -= y;
    h += y;
    y = 0;
  }
  w = std::min({w, src.Width() - sx, dst.Width() - x});
  h = std::min({h, src.Height() - sy, dst.Height() - y});
  if (w <= 0 || h <= 0) return;
  const bool same = &dst == &src;
  // Overlapping copies within one bitmap go bottom-up when moving down.
  const bool upward = same && y > sy;
  if (rop == Rop::Copy && dst.comparesCopies_ && !same) {
    // Only rows that differ are written (and mark the picture changed).
    for (int i = 0; i < h; ++i) {
      const uint32_t* s = src.Row(sy + i) + sx;
      uint32_t* d = dst.px_.data() + size_t(y + i) * size_t(dst.w_) + x;
      if (std::memcmp(d, s, size_t(w) * sizeof(uint32_t)) == 0) continue;
      std::memcpy(d, s, size_t(w) * sizeof(uint32_t));
      dst.changed_ = true;
    }
    return;
  }
  for (int i = 0; i < h; ++i) {
    const int row = upward ? h - 1 - i : i;
    const uint32_t* s = src.Row(sy + row) + sx;
    uint32_t* d = dst.Row(y + row) + x;
    switch (rop) {
      case Rop::Copy:
        if (!same || d < s)
          std::copy(s, s + w, d);
        else
          std::copy_backward(s, s + w, d + w);
        break;
      case Rop::And:
        for (int k = 0; k < w; ++k) d[k] &= s[k];
        break;
      case Rop::Or:
        for (int k = 0; k < w; ++k) d[k] |= s[k];
        break;
    }
  }
}

void BrushCopy(Bitmap& dst, const Bitmap& src, TColor key, TColor brush) {
  dst.SetSize(src.Width(), src.Height());
  key &= 0xFFFFFF;
  brush &= 0xFFFFFF;
  const size_t n = size_t(src.Width()) * size_t(src.Height());
  const uint32_t* s = src.Pixels();
  uint32_t* d = dst.Pixels();
  for (size_t i = 0; i < n; ++i) d[i] = s[i] == key ? brush : s[i];
}

namespace {

// Pictures larger than this are refused before any pixel memory is taken:
// no picture of the game comes near it, and a hostile header cannot make us
// allocate gigabytes.
constexpr long long kMaxPixels = 16LL * 1024 * 1024;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What the header of a BMP file says, after the checks below.
struct BmpHeader {
  uint32_t dataOffset = 0;
  uint32_t headerSize = 0;
  int width = 0, height = 0;  // height < 0: rows top-down
  int bits = 0;
  uint32_t compression = 0;
  uint32_t masks[3] = {};  // red, green, blue, for bit fields
  bool bitFields = false;
};

bool ContiguousMask(uint32_t m) {
  if (!m) return false;
  while (!(m & 1)) m >>= 1;
  return (m & (m + 1)) == 0;
}

// Walks the RLE stream and refuses one that writes outside the picture or
// runs past the file: the decoder is never handed a stream it would have to
// guess about.
bool RleStreamSound(const uint8_t* p, const uint8_t* end, int w, int h, bool rle4) {
  int x = 0, y = 0;
  while (p + 2 <= end) {
    const int count = p[0], code = p[1];
    p += 2;
    if (count > 0) {  // encoded run
      if (y >= h || x + count > w) return false;
      x += count;
    } else if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of picture
      return true;
    } else if (code == 2) {  // delta
      if (p + 2 > end) return false;
      x += p[0];
      y += p[1];
      p += 2;
      if (x > w || y > h) return false;
    } else {  // absolute run of `code` pixels, padded to 16 bits
      if (y >= h || x + code > w) return false;
      const size_t bytes = rle4 ? (size_t(code) + 1) / 2 : size_t(code);
      const size_t padded = (bytes + 1) & ~size_t(1);
      if (size_t(end - p) < padded) return false;
      p += padded;
      x += code;
    }
  }
  return false;  // no end-of-picture marker
}

// The header fields that are only checked, never kept.
struct BmpCounts {
  int planes = 0;
  uint32_t sizeImage = 0, colours = 0;
};

// The file header's mark, the file size and a known info header size.
std::string CheckFileHeader(const uint8_t* d, size_t n, BmpHeader& h) {
  if (n < 26 || d[0] != 'B' || d[1] != 'M') return "not a bitmap file";
  const uint32_t fileSize = Le32(d + 2);
  if (fileSize > n) return "file shorter than its header says";
  h.dataOffset = Le32(d + 10);
  h.headerSize = Le32(d + 14);
  switch (h.headerSize) {
    case 12:
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124: break;
    default: return "unknown header size";
  }
  if (n < 14 + size_t(h.headerSize)) return "file shorter than its header";
  return {};
}

// Reads the info header: the old 12-byte one has 16-bit fields, the others
// have as many of the later fields as their size holds.
std::string ReadInfoHeader(const uint8_t* d, BmpHeader& h, BmpCounts& counts) {
  if (h.headerSize == 12) {
    h.width = Le16(d + 18);
    h.height = int16_t(Le16(d + 20));
    counts.planes = Le16(d + 22);
    h.bits = Le16(d + 24);
    return {};
  }
  h.width = int32_t(Le32(d + 18));
  h.height = int32_t(Le32(d + 22));
  counts.planes = Le16(d + 26);
  h.bits = Le16(d + 28);
  if (h.headerSize >= 20) h.compression = Le32(d + 30);
  if (h.headerSize >= 24) counts.sizeImage = Le32(d + 34);
  if (h.headerSize >= 32) {
    const int32_t xppm = int32_t(Le32(d + 38)), yppm = int32_t(Le32(d + 42));
    if (xppm < 0 || yppm < 0 || xppm > 1000000 || yppm > 1000000) return "impossible pixel density";
  }
  if (h.headerSize >= 36) counts.colours = Le32(d + 46);
  return {};
}

// Planes, bit count, dimensions, palette and where the pixels start.
std::string CheckShape(size_t n, const BmpHeader& h, const BmpCounts& counts) {
  if (counts.planes != 1) return "plane count is not 1";
  switch (h.bits) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return "unsupported bit count";
  }
  if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN) return "bad dimensions";
  if (1LL * h.width * (h.height < 0 ? -1LL * h.height : h.height) > kMaxPixels) return "picture too large";
  if (counts.sizeImage > n) return "image size larger than the file";
  if (h.bits <= 8 && counts.colours > (1u << h.bits)) return "palette larger than the bit count allows";
  if (h.bits > 8 && counts.colours > 65536) return "palette size impossible";
  if (h.dataOffset >= n) return "pixel data missing";
  return {};
}

// Colour masks of a 16- or 32-bit picture: three contiguous masks that do
// not overlap (and fit in 16 bits for a 16-bit picture).
std::string ReadBitFields(const uint8_t* d, size_t n, BmpHeader& h) {
  h.bitFields = true;
  const size_t at = 14 + 40;  // after the basic header, or inside a larger one
  if (n < at + 12) return "bit field masks missing";
  uint32_t all = 0;
  for (int i = 0; i < 3; ++i) {
    h.masks[i] = Le32(d + at + 4 * i);
    if (!ContiguousMask(h.masks[i]) || (all & h.masks[i])) return "bad colour masks";
    if (h.bits == 16 && (h.masks[i] >> 16)) return "bad colour masks";
    all |= h.masks[i];
  }
  return {};
}

// A run-length compressed picture: bottom-up, of the bit count its
// compression is for, and with a stream that stays inside it.
std::string CheckRle(const uint8_t* d, size_t n, const BmpHeader& h) {
  const uint32_t c = h.compression;
  if (h.height < 0) return "compressed picture cannot be top-down";
  if ((c == 1 && h.bits != 8) || (c == 2 && h.bits != 4)) return "compression does not match the bit count";
  if (!RleStreamSound(d + h.dataOffset, d + n, h.width, h.height, c == 2)) return "bad compressed data";
  return {};
}

// Checks a BMP file's headers; returns an empty string when it is sound,
// else what is wrong with it.
std::string CheckBmp(const uint8_t* d, size_t n, BmpHeader& h) {
  BmpCounts counts;
  std::string wrong = CheckFileHeader(d, n, h);
  if (wrong.empty()) wrong = ReadInfoHeader(d, h, counts);
  if (wrong.empty()) wrong = CheckShape(n, h, counts);
  if (!wrong.empty()) return wrong;

  // Masks and run-length streams are checked under the Windows headers;
  // the OS/2 2.x ones (16 and 64 bytes) skip both.
  const bool os2v2 = h.headerSize == 16 || h.headerSize == 64;
  const uint32_t c = h.compression;
  if (!os2v2 && (c == 3 || c == 6) && (h.bits == 16 || h.bits == 32)) wrong = ReadBitFields(d, n, h);
  if (wrong.empty() && !os2v2 && (c == 1 || c == 2)) wrong = CheckRle(d, n, h);
  if (!wrong.empty()) return wrong;
  if (c == 0 || h.bitFields) {
    const uint64_t stride = ((uint64_t(h.width) * uint64_t(h.bits) + 31) / 32) * 4;
    const uint64_t rows = uint64_t(h.height < 0 ? -int64_t(h.height) : h.height);
    if (h.dataOffset + stride * rows > n) return "pixel data cut short";
  }
  return {};
}

// 16- and 32-bit pictures with colour masks, decoded here: SDL refuses masks
// in an order it has no pixel format for.
void DecodeBitFields(const uint8_t* d, const BmpHeader& h, Bitmap& out) {
  const int w = h.width, rows = h.height < 0 ? -h.height : h.height;
  const size_t stride = ((size_t(w) * size_t(h.bits) + 31) / 32) * 4;
  int shift[3], width[3];
  for (int i = 0; i < 3; ++i) {
    uint32_t m = h.masks[i];
    shift[i] = 0;
    while (!(m & 1)) {
      m >>= 1;
      ++shift[i];
    }
    width[i] = 0;
    while (m & 1) {
      m >>= 1;
      ++width[i];
    }
  }
  out.SetSize(w, rows);
  for (int r = 0; r < rows; ++r) {
    const uint8_t* src = d + h.dataOffset + size_t(r) * stride;
    uint32_t* dst = out.Row(h.height < 0 ? r : rows - 1 - r);
    for (int x = 0; x < w; ++x) {
      const uint32_t v = h.bits == 16 ? Le16(src + 2 * x) : Le32(src + 4 * x);
      uint32_t px = 0;
      for (int i = 0; i < 3; ++i) {
        const uint64_t max = (uint64_t(1) << width[i]) - 1;
        const uint64_t part = (v >> shift[i]) & max;
        px = (px << 8) | uint32_t((part * 255 + max / 2) / max);
      }
      dst[x] = px;
    }
  }
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Decodes the BMP file held in d[0..n) into bmp. Throws plat::Error naming `name`.
void LoadBmp(Bitmap& bmp, const uint8_t* d, size_t n, const std::string& name) {
  BmpHeader h;
  const std::string wrong = CheckBmp(d, n, h);
  if (!wrong.empty()) throw Error("Bitmap image is not valid: \"" + name + "\" (" + wrong + ")");
  Bitmap next;
  if (h.bitFields) {
    DecodeBitFields(d, h, next);
  } else {
    SurfacePtr raw(SDL_LoadBMP_RW(SDL_RWFromConstMem(d, int(n)), 1));
    if (!raw) throw Error("Bitmap image is not valid: \"" + name + "\" (" + SDL_GetError() + ")");
    SurfacePtr conv(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGB888, 0));
    if (!conv) throw Error("Bitmap image is not valid: \"" + name + "\" (" + SDL_GetError() + ")");
    const int w = conv->w, ht = conv->h;
    next.SetSize(w, ht);
    if (SDL_MUSTLOCK(conv.get())) SDL_LockSurface(conv.get());
    for (int y = 0; y < ht; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) +
                                                              size_t(y) * size_t(conv->pitch));
      uint32_t* dst = next.Row(y);
      for (int x = 0; x < w; ++x) dst[x] = src[x] & 0xFFFFFF;
    }
    if (SDL_MUSTLOCK(conv.get())) SDL_UnlockSurface(conv.get());
  }
  next.Canvas = bmp.Canvas;
  bmp = std::move(next);
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

}  // namespace

void Bitmap::LoadFromFile(const std::string& gamePath) {
  FileStamp now;
  now.path = MapPath(gamePath);
  struct stat st;
  const bool stamped = ::stat(now.path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (stamped) {
    now.device = uint64_t(st.st_dev);
    now.inode = uint64_t(st.st_ino);
    now.size = uint64_t(st.st_size);
    now.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const FileStamp& was = loadedFrom_;
    if (was.path == now.path && was.device == now.device && was.inode == now.inode && was.size == now.size &&
        was.modifiedNs == now.modifiedNs && was.generation == Generation())
      return;
  }
  std::vector<uint8_t> bytes;
  ReadError why;
  if (!ReadFile(gamePath, bytes, kMaxPictureBytes, &why)) throw Error(why.message);
  LoadBmp(*this, bytes.data(), bytes.size(), gamePath);
  if (stamped) {
    now.generation = Generation();
    loadedFrom_ = std::move(now);
  } else {
    loadedFrom_ = FileStamp();
  }
}

void Bitmap::LoadFromMemory(const void* data, size_t size, const std::string& name) {
  if (!data || size > 0x7FFFFFFF) throw Error("Bitmap image is not valid: \"" + name + "\"");
  LoadBmp(*this, static_cast<const uint8_t*>(data), size, name);
  loadedFrom_ = FileStamp();
}

bool Bitmap::SaveToFile(const std::string& path) const {
  const uint32_t stride = (uint32_t(w_) * 3 + 3) & ~3u;
  const uint32_t imageSize = stride * uint32_t(h_);
  std::vector<uint8_t> out;
  out.reserve(54 + imageSize);
  out.push_back('B');
  out.push_back('M');
  Put32(out, 54 + imageSize);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);  // BITMAPINFOHEADER
  Put32(out, uint32_t(w_));
  Put32(out, uint32_t(h_));  // positive: bottom-up rows
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dpi
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h_ - 1; y >= 0; --y) {
    const uint32_t* r = Row(y);
    for (int x = 0; x < w_; ++x) {
      out.push_back(uint8_t(r[x]));
      out.push_back(uint8_t(r[x] >> 8));
      out.push_back(uint8_t(r[x] >> 16));
    }
    for (uint32_t k = uint32_t(w_) * 3; k < stride; ++k) out.push_back(0);
  }
  return WriteFile(path, out);
}

void EndOfThread() { SDL_TLSCleanup(); }

}  // namespace plat
