// Pictures written as PNG files through libpng, and the screenshots.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"

namespace plat {

bool WritePng(const std::string& path, const Bitmap& picture, const std::vector<uint8_t>* alpha) {
  if (picture.Empty()) return false;
  if (alpha && alpha->size() != size_t(picture.Width()) * size_t(picture.Height())) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;  // kept across libpng's long jump
  if (png && info) {
    std::vector<png_byte> row(size_t(picture.Width()) * 4);  // room for RGBA
    // libpng reports its errors by a long jump back here.
    if (setjmp(png_jmpbuf(png)) == 0) {
      const size_t channels = alpha ? 4u : 3u;
      png_init_io(png, f);
      png_set_compression_level(png, 9);  // small files; a 640x480 picture is still quick
      png_set_IHDR(png, info, png_uint_32(picture.Width()), png_uint_32(picture.Height()), 8,
                   alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_write_info(png, info);
      for (int y = 0; y < picture.Height(); ++y) {
        const uint32_t* src = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x) {
          png_byte* px = row.data() + size_t(x) * channels;
          px[0] = png_byte(src[x] >> 16);
          px[1] = png_byte(src[x] >> 8);
          px[2] = png_byte(src[x]);
          if (alpha) px[3] = (*alpha)[size_t(y) * size_t(picture.Width()) + size_t(x)];
        }
        png_write_row(png, row.data());
      }
      png_write_end(png, nullptr);
      ok = true;
    }
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  const bool closed = std::fclose(f) == 0;
  if (!(closed && ok)) std::remove(path.c_str());
  return closed && ok;
}

std::string ScreenshotFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures && *pictures == '/') return std::string(pictures) + "/velmora";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/Pictures/velmora";
}

std::string SaveScreenshot(const Bitmap& picture) {
  const std::string folder = ScreenshotFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  // Two in the same second get a number after the time.
  std::string path = folder + "/velmora_" + stamp + ".png";
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = folder + "/velmora_" + stamp + "_" + std::to_string(n) + ".png";
  // Written under a temporary name and renamed, so that a picture viewer
  // watching the folder never opens a half-written file.
  const std::string part = path + ".part";
  if (!WritePng(part, picture) || std::rename(part.c_str(), path.c_str()) != 0) {
    std::remove(part.c_str());
    std::fprintf(stderr, "velmora: the screenshot could not be written to %s\n", folder.c_str());
    return std::string();
  }
  std::fprintf(stderr, "velmora: screenshot %s\n", path.c_str());
  return path;
}

}  // namespace plat
