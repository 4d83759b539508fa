// Bitmap storage, fills and block copies.
#include "platform/Bitmap.h"

#include <algorithm>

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

}  // namespace plat
