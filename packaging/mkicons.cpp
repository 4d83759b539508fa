// Writes the window icon as PNG files in the sizes a desktop's icon theme
// asks for: OUT/NxN/apps/velmora.png. Larger sizes repeat each pixel (the
// icon is pixel art); 16x16 averages each 2x2 block.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Resources.h"

namespace {

struct Rgba {
  unsigned char r, g, b, a;
};

Rgba At(const plat::Bitmap& icon, int x, int y) {
  const plat::TColor c = icon.Pixel(x, y);
  if (c == plat::clLime) return {0, 0, 0, 0};
  return {static_cast<unsigned char>((c >> 16) & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
          static_cast<unsigned char>(c & 0xFF), 255};
}

std::vector<Rgba> Scaled(const plat::Bitmap& icon, int size) {
  const int n = icon.Width();
  std::vector<Rgba> out(size_t(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      if (size >= n) {
        out[size_t(y) * size + x] = At(icon, x * n / size, y * n / size);
        continue;
      }
      const int k = n / size;
      unsigned r = 0, g = 0, b = 0, a = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const Rgba p = At(icon, x * k + i, y * k + j);
          r += p.r * p.a, g += p.g * p.a, b += p.b * p.a, a += p.a;
        }
      Rgba& o = out[size_t(y) * size + x];
      o.a = static_cast<unsigned char>(a / (k * k));
      if (a)
        o.r = static_cast<unsigned char>(r / a), o.g = static_cast<unsigned char>(g / a),
        o.b = static_cast<unsigned char>(b / a);
    }
  return out;
}

bool WritePng(const std::string& path, const std::vector<Rgba>& px, int size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < size; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(px.data() + size_t(y) * size));
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkicons OUT\n");
    return 2;
  }
  const plat::Bitmap icon = res::Icon();
  for (int size : {16, 32, 48, 64, 128, 256}) {
    const std::string s = std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (s + "x" + s) / "apps";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "velmora.png").string();
    if (!WritePng(path, Scaled(icon, size), size)) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
