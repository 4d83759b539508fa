// Pictures written as PNG files through libpng, and the screenshots.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Platform.h"
#include "platform/PlayerFolders.h"

namespace plat {

namespace {

// The picture as PNG into the open file f; false when libpng failed.
bool EncodePng(std::FILE* f, const Bitmap& picture, const std::vector<uint8_t>* alpha) {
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
  return ok;
}

// Writes the PNG into a new file beside path (never through a link or over
// a file already there); the temporary file's name, empty on failure.
std::string WritePngBeside(const std::string& path, const Bitmap& picture, const std::vector<uint8_t>* alpha) {
  if (picture.Empty()) return std::string();
  if (alpha && alpha->size() != size_t(picture.Width()) * size_t(picture.Height())) return std::string();
  std::string temp;
  const int fd = CreateTemporaryBeside(path, temp, 0644);
  if (fd < 0) return std::string();
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ::unlink(temp.c_str());
    return std::string();
  }
  const bool ok = EncodePng(f, picture, alpha);
  const bool flushed = std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!(flushed && closed && ok)) {
    ::unlink(temp.c_str());
    return std::string();
  }
  return temp;
}

}  // namespace

bool WritePng(const std::string& path, const Bitmap& picture, const std::vector<uint8_t>* alpha) {
  const std::string temp = WritePngBeside(path, picture, alpha);
  if (temp.empty()) return false;
  if (std::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

std::string ScreenshotFolder() {
  const char* pictures = std::getenv("XDG_PICTURES_DIR");
  if (pictures && *pictures == '/') return std::string(pictures) + "/velmora";
  const char* home = std::getenv("HOME");
  const std::string base = home && *home == '/' ? std::string(home) : PasswordHome();
  return (base.empty() ? std::string(".") : base) + "/Pictures/velmora";
}

namespace {

// The folder made when missing (the game's own, mode 0700; the folders above
// it as the user's umask makes them); false with why when it is not there
// after or is not the player's.
bool PlayerPictureFolder(const std::string& folder, std::string& why) {
  const size_t slash = folder.rfind('/');
  std::error_code ec;
  if (slash != std::string::npos && slash > 0) std::filesystem::create_directories(folder.substr(0, slash), ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    why = std::strerror(errno);
    return false;
  }
  if (JudgeFolder(StatFolder(folder), unsigned(::getuid())) != FolderVerdict::Players) {
    why = "the folder is not the player's own (another user's, or writable by others)";
    return false;
  }
  return true;
}

}  // namespace

std::string SaveScreenshot(const Bitmap& picture) {
  const std::string folder = ScreenshotFolder();
  std::error_code ec;
  std::string why;
  if (!PlayerPictureFolder(folder, why)) {
    std::fprintf(stderr, "velmora: the screenshot could not be written to %s: %s\n", folder.c_str(), why.c_str());
    return std::string();
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  // Two in the same second get a number after the time.
  std::string path = folder + "/velmora_" + stamp + ".png";
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = folder + "/velmora_" + stamp + "_" + std::to_string(n) + ".png";
  // Written under a temporary name and linked into place, so that a
  // picture viewer watching the folder never opens a half-written file and
  // nothing that appeared under the name meanwhile is replaced.
  const std::string temp = WritePngBeside(path, picture, nullptr);
  const bool placed = !temp.empty() && ::link(temp.c_str(), path.c_str()) == 0;
  if (!temp.empty()) ::unlink(temp.c_str());
  if (!placed) {
    std::fprintf(stderr, "velmora: the screenshot could not be written to %s\n", folder.c_str());
    return std::string();
  }
  std::fprintf(stderr, "velmora: screenshot %s\n", path.c_str());
  return path;
}

}  // namespace plat
