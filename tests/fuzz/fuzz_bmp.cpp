// The picture loader: the input as a BMP in memory and as a file. Both
// paths agree (the same pixels, or both refuse with plat::Error), and a
// loaded picture takes every drawing operation the game uses on pictures.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Platform.h"

namespace {

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what);
  std::abort();
}

std::string TempFile() {
  static std::string path = [] {
    char tmpl[] = "/tmp/velmora-fuzz-bmp-XXXXXX";
    const int fd = mkstemp(tmpl);
    if (fd < 0) Finding("cannot make a temporary file");
    close(fd);
    std::string p = tmpl;
    static std::string keep = p;
    std::atexit([] { unlink(keep.c_str()); });
    return p;
  }();
  return path;
}

bool Load(plat::Bitmap& b, const uint8_t* data, size_t size, bool fromFile) {
  try {
    if (fromFile) {
      if (!plat::WriteFile(TempFile(), std::vector<uint8_t>(data, data + size))) Finding("cannot write");
      b.LoadFromFile(TempFile());
    } else {
      b.LoadFromMemory(data, size, "fuzz.bmp");
    }
    return true;
  } catch (const plat::Error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::Bitmap mem, file;
  const bool a = Load(mem, data, size, false);
  const bool b = Load(file, data, size, true);
  if (a != b) Finding("memory and file loads disagree about the picture");
  if (!a) return 0;
  if (mem.Width() != file.Width() || mem.Height() != file.Height()) Finding("sizes disagree");
  if (mem.Empty()) return 0;
  for (int y = 0; y < mem.Height(); ++y)
    for (int x = 0; x < mem.Width(); ++x) {
      if (mem.Pixel(x, y) != file.Pixel(x, y)) Finding("pixels disagree");
      if (mem.Pixel(x, y) > 0xFFFFFF) Finding("a pixel has a top byte");
    }

  // What screens do with pictures: copies onto the 640x480 buffer at and
  // off its edges, keyed pairs and the keyed draw.
  plat::Bitmap screen(640, 480);
  const int w = mem.Width(), h = mem.Height();
  plat::BitBlt(screen, 0, 0, 640, 480, mem, 0, 0);
  plat::BitBlt(screen, -w / 2, 470, w, h, mem, 0, 0, plat::Rop::And);
  plat::BitBlt(screen, 630, -h / 2, w, h, mem, w / 3, h / 3, plat::Rop::Or);
  plat::Bitmap orLayer, andLayer;
  plat::BrushCopy(orLayer, mem, plat::clLime, plat::clBlack);
  plat::BrushCopy(andLayer, mem, plat::clLime, plat::clWhite);
  if (orLayer.Width() != w || andLayer.Height() != h) Finding("a keyed layer has another size");
  plat::BitBlt(screen, 10, 10, 32, 32, andLayer, w - 16, h - 16, plat::Rop::And);
  plat::BitBlt(screen, 10, 10, 32, 32, orLayer, w - 16, h - 16, plat::Rop::Or);
  return 0;
}
