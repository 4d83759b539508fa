// The few pictures the shell needs to start and show its screens, as plain
// colour fields: for tests and fuzz targets that run without the built content.
#pragma once

#include <string>

#include "platform/Bitmap.h"

// exeDir is a game folder path ending in a backslash; false when a file could not be written.
inline bool WriteMinimalPictures(const std::string& exeDir) {
  struct Picture {
    const char* rel;
    int w, h;
    plat::TColor colour;
  };
  static const Picture pictures[] = {
      {"lc\\wk.lc", 640, 128, plat::RGB(0, 0, 96)},        {"lc\\title.lc", 640, 480, plat::RGB(0, 0, 64)},
      {"lc\\sette.lc", 640, 480, plat::RGB(0, 64, 0)},     {"lc\\hozon.lc", 640, 480, plat::RGB(64, 0, 0)},
      {"lc\\yomidasi.lc", 640, 480, plat::RGB(64, 64, 0)}, {"lc\\nf.lc", 600, 400, plat::RGB(128, 128, 128)},
  };
  for (const Picture& p : pictures) {
    plat::Bitmap b(p.w, p.h);
    b.FillRect(0, 0, p.w, p.h, p.colour);
    if (!b.SaveToFile(exeDir + p.rel)) return false;
  }
  return true;
}
