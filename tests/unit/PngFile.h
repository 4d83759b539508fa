// PNG files in tests: reference pictures read into bitmaps (libpng's
// simplified reader) and frames written out, both as 8-bit RGB.
// Only with libpng (VELMORA_HAVE_PNG).
#pragma once

#ifdef VELMORA_HAVE_PNG
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace pngfile {

inline bool Read(const std::string& path, plat::Bitmap& out) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // 16-bit references are read as they are stored (the simplified reader
  // would otherwise take them for linear light) and scaled to 8 bits.
  const bool deep = img.format & PNG_FORMAT_FLAG_LINEAR;
  img.format = deep ? PNG_FORMAT_LINEAR_RGB : PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) return false;
  out.SetSize(int(img.width), int(img.height));
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) {
      const size_t i = (size_t(y) * img.width + size_t(x)) * 3;
      int c[3];
      for (int k = 0; k < 3; ++k)
        c[k] = deep ? (reinterpret_cast<const uint16_t*>(buf.data())[i + size_t(k)] * 255 + 32767) / 65535
                    : buf[i + size_t(k)];
      out.SetPixel(x, y, plat::RGB(c[0], c[1], c[2]));
    }
  return true;
}

// Frames are written by the game's own PNG writer (strongest compression,
// so frames kept in the repository stay small).
inline bool Write(const std::string& path, const plat::Bitmap& b) { return plat::WritePng(path, b); }

}  // namespace pngfile
#endif
