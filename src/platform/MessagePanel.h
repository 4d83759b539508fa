// The game's own message box, drawn inside the window over the picture it
// interrupts: the picture dimmed, the text wrapped in a centred parchment
// panel with a lantern-gold frame, and an OK button below it. Both hosts draw
// it with this code; the real host runs the modal wait around it.
#pragma once

#include <string>
#include <vector>

#include "platform/Bitmap.h"

namespace plat {

// Splits Shift-JIS text into lines no wider than maxWidth at the canvas font
// of `measure`: at line breaks (CR LF, CR or LF), else after the last space
// that fits, else between two characters (never inside a double-byte one).
std::vector<std::string> WrapText(const Bitmap& measure, const std::string& sjis, int maxWidth);

class MessagePanel {
 public:
  struct Rect {
    int l, t, r, b;  // [l, r) x [t, b)
    bool Contains(int x, int y) const { return x >= l && x < r && y >= t && y < b; }
  };

  // Lays the box out for a screen of w x h. Throws plat::Error when the
  // game's font cannot be opened.
  explicit MessagePanel(const std::string& sjisText, int w = 640, int h = 480);

  // The picture `under` with the box over it, into out (sized to `under`).
  // hot: the button is drawn lit (the pointer is over it or presses it).
  void Draw(const Bitmap& under, Bitmap& out, bool hot) const;
  bool OnButton(int x, int y) const { return button_.Contains(x, y); }

  const Rect& Panel() const { return panel_; }
  const Rect& Button() const { return button_; }
  const std::vector<std::string>& Lines() const { return lines_; }

  // The look, shared with the tests.
  static constexpr TColor kParchment = 0xE9DDBB;
  static constexpr TColor kInk = 0x2A2118;
  static constexpr TColor kGold = 0xE8A33D;
  static constexpr TColor kEmber = 0xB5522B;
  static constexpr int kFontSize = 14;

 private:
  std::vector<std::string> lines_;
  int lineHeight_ = 0;
  Rect panel_{}, button_{};
};

}  // namespace plat
