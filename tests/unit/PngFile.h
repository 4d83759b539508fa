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

// Written with the strongest compression: frames kept in the repository
// stay as small as the format allows.
inline bool Write(const std::string& path, const plat::Bitmap& b) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(size_t(b.Width()) * 3);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(b.Width()), png_uint_32(b.Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < b.Height(); ++y) {
      for (int x = 0; x < b.Width(); ++x) {
        const plat::TColor c = b.Pixel(x, y);
        row[size_t(x) * 3] = uint8_t(c >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(c >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(c);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

}  // namespace pngfile
#endif
