// Pictures compiled into the program: the start-up logo, the two mouse
// cursors and the window icon. Pure green (clLime) is transparent in the
// cursors and the icon.
#pragma once

#include "platform/Bitmap.h"

namespace res {

constexpr int LogoWidth = 300, LogoHeight = 50;

// Shown while a story scene waits for a click.
constexpr int ClickHotX = 15, ClickHotY = 17;
// Shown while the right button races through story text.
constexpr int SkipHotX = 17, SkipHotY = 10;

// Each call hands out a new copy of the picture.
plat::Bitmap Logo();         // 300x50: a lantern and the name, on black
plat::Bitmap ClickCursor();  // 32x32, black and white
plat::Bitmap SkipCursor();   // 32x32, black and white
plat::Bitmap Icon();         // 32x32: the lantern on a night-blue tile

}  // namespace res
