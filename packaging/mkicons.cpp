// Writes the window icon as PNG files in the sizes a desktop's icon theme
// asks for: OUT/NxN/apps/velmora.png. Larger sizes repeat each pixel (the
// icon is pixel art); 16x16 averages each 2x2 block. The icon's key colour
// becomes transparent.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Resources.h"
#include "platform/Platform.h"

namespace {

struct Scaled {
  plat::Bitmap picture;
  std::vector<uint8_t> alpha;
};

Scaled Scale(const plat::Bitmap& icon, int size) {
  const int n = icon.Width();
  Scaled out{plat::Bitmap(size, size), std::vector<uint8_t>(size_t(size) * size)};
  const int k = size >= n ? 1 : n / size;  // source pixels averaged per side
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      unsigned r = 0, g = 0, b = 0, opaque = 0;
      for (int j = 0; j < k; ++j)
        for (int i = 0; i < k; ++i) {
          const int sx = size >= n ? x * n / size : x * k + i, sy = size >= n ? y * n / size : y * k + j;
          const plat::TColor c = icon.Pixel(sx, sy);
          if (c == plat::clLime) continue;
          r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF, ++opaque;
        }
      out.alpha[size_t(y) * size + x] = uint8_t(255 * opaque / unsigned(k * k));
      out.picture.SetPixel(x, y, opaque ? plat::RGB(int(r / opaque), int(g / opaque), int(b / opaque)) : 0);
    }
  return out;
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
    const Scaled scaled = Scale(icon, size);
    if (!plat::WritePng(path, scaled.picture, &scaled.alpha)) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
