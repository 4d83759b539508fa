// Bitmap storage, fills, block copies, and BMP files.
#include "platform/Bitmap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/Platform.h"

namespace plat {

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
  // Clip against the source, then the destination, moving both origins together.
  if (sx < 0) { x -= sx; w += sx; sx = 0; }
  if (sy < 0) { y -= sy; h += sy; sy = 0; }
  if (x < 0) { sx -= x; w += x; x = 0; }
  if (y < 0) { sy -= y; h += y; y = 0; }
  w = std::min({w, src.Width() - sx, dst.Width() - x});
  h = std::min({h, src.Height() - sy, dst.Height() - y});
  if (w <= 0 || h <= 0) return;
  const bool same = &dst == &src;
  // Overlapping copies within one bitmap go bottom-up when moving down.
  const bool upward = same && y > sy;
  for (int i = 0; i < h; ++i) {
    const int row = upward ? h - 1 - i : i;
    const uint32_t* s = src.Row(sy + row) + sx;
    uint32_t* d = dst.Row(y + row) + x;
    switch (rop) {
      case Rop::Copy:
        if (!same || d < s) std::copy(s, s + w, d);
        else std::copy_backward(s, s + w, d + w);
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

// Reads the BMP header's claimed size so that absurd dimensions are refused
// before SDL allocates a surface for them. Returns false only for sizes that
// are certainly too large; anything else is left to SDL's own checks.
bool PlausibleSize(SDL_RWops* rw) {
  const Sint64 start = SDL_RWtell(rw);
  unsigned char h[26] = {};
  const size_t got = SDL_RWread(rw, h, 1, sizeof h);
  SDL_RWseek(rw, start, RW_SEEK_SET);
  if (got < sizeof h || h[0] != 'B' || h[1] != 'M') return true;
  const uint32_t headerSize = h[14] | (h[15] << 8) | (h[16] << 16) | (uint32_t(h[17]) << 24);
  long long w, ht;
  if (headerSize == 12) {  // OS/2 core header: 16-bit sizes
    w = h[18] | (h[19] << 8);
    ht = h[20] | (h[21] << 8);
  } else {
    w = int32_t(h[18] | (h[19] << 8) | (h[20] << 16) | (uint32_t(h[21]) << 24));
    ht = int32_t(h[22] | (h[23] << 8) | (h[24] << 16) | (uint32_t(h[25]) << 24));
  }
  if (w < 0) w = -w;
  if (ht < 0) ht = -ht;
  return w * ht <= kMaxPixels;
}

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Decodes the BMP in rw (closed here) into bmp. Throws plat::Error naming `name`.
void LoadBmp(Bitmap& bmp, SDL_RWops* rw, const std::string& name) {
  if (!rw) throw Error("Cannot open file \"" + name + "\"");
  if (!PlausibleSize(rw)) {
    SDL_RWclose(rw);
    throw Error("Bitmap image is not valid: \"" + name + "\" (too large)");
  }
  SurfacePtr raw(SDL_LoadBMP_RW(rw, 1));
  if (!raw) throw Error("Bitmap image is not valid: \"" + name + "\" (" + SDL_GetError() + ")");
  SurfacePtr conv(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGB888, 0));
  if (!conv) throw Error("Bitmap image is not valid: \"" + name + "\" (" + SDL_GetError() + ")");
  const int w = conv->w, h = conv->h;
  Bitmap next;
  next.SetSize(w, h);
  if (SDL_MUSTLOCK(conv.get())) SDL_LockSurface(conv.get());
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(
        static_cast<const uint8_t*>(conv->pixels) + size_t(y) * size_t(conv->pitch));
    uint32_t* dst = next.Row(y);
    for (int x = 0; x < w; ++x) dst[x] = src[x] & 0xFFFFFF;
  }
  if (SDL_MUSTLOCK(conv.get())) SDL_UnlockSurface(conv.get());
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
  const std::string real = MapPath(gamePath);
  SDL_RWops* rw = SDL_RWFromFile(real.c_str(), "rb");
  LoadBmp(*this, rw, gamePath);
}

void Bitmap::LoadFromMemory(const void* data, size_t size, const std::string& name) {
  if (!data || size == 0 || size > 0x7FFFFFFF) throw Error("Bitmap image is not valid: \"" + name + "\"");
  LoadBmp(*this, SDL_RWFromConstMem(data, int(size)), name);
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

}  // namespace plat
