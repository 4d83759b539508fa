// Reads a text back from a picture: the pixels that a text of one colour
// covers fully are that colour whatever lies behind the letters, so the set
// of such pixels around (x, y) tells which text was drawn there, and where.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace textprobe {

// The fully covered pixels of `text` drawn at (x, y) in `colour` at font
// size `size`, compared with `shown` over the text's cell and a margin of 3
// pixels around it. Returns an empty string when they agree, else what differs.
inline std::string DrawnAt(const plat::Bitmap& shown, int x, int y, const std::string& text, plat::TColor colour,
                           int size) {
  plat::Bitmap ref(shown.Width(), shown.Height());
  const plat::TColor back = colour == plat::clBlack ? plat::clWhite : plat::clBlack;
  ref.FillRect(0, 0, ref.Width(), ref.Height(), back);
  ref.Canvas.Brush = plat::BrushStyle::Clear;
  ref.Canvas.FontSize = size;
  ref.Canvas.FontColor = colour;
  ref.TextOut(x, y, text);
  const int w = ref.TextWidth(text), h = ref.TextHeight(text);
  int covered = 0, wrong = 0;
  for (int yy = y - 3; yy < y + h + 3; ++yy)
    for (int xx = x - 3; xx < x + w + 3; ++xx) {
      if (xx < 0 || yy < 0 || xx >= shown.Width() || yy >= shown.Height()) continue;
      const bool want = ref.Pixel(xx, yy) == colour;
      covered += want;
      wrong += want != (shown.Pixel(xx, yy) == colour);
    }
  if (covered < 3) return "the text covers no pixel fully at this size";
  if (wrong != 0) return std::to_string(wrong) + " of " + std::to_string(covered) + " pixels differ";
  return "";
}

}  // namespace textprobe
