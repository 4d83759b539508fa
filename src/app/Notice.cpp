// Short notices ("saved", a screenshot taken): one line in a small panel at
// the window's top right for a moment, over whatever screen is shown. It
// never waits for a click and never touches the frame the screens draw
// into: it is drawn on the window's picture after the frame is copied there,
// and a wait that shows no new frame takes it off again when its time is up.
#include <algorithm>

#include "app/Unit1.h"
#include "platform/MessagePanel.h"

namespace {

constexpr int kPad = 6;     // between the text and the panel's frame
constexpr int kMargin = 8;  // between the panel and the window's edges

bool SamePixels(const Bitmap& a, const Bitmap& screen, int l, int t) {
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.Row(y), a.Row(y) + a.Width(), screen.Row(t + y) + l)) return false;
  return true;
}

}  // namespace

void TForm1::ShowNotice(const std::string& sjis) {
  NoticeText = sjis;
  NoticeUntil = Host.GetTickCount() + kNoticeMs;
}

bool TForm1::NoticeShown() {
  if (NoticeText.empty()) return false;
  if (int32_t(Host.GetTickCount() - NoticeUntil) >= 0) NoticeText.clear();
  return !NoticeText.empty();
}

void TForm1::DrawNotice(Bitmap& screen) {
  NoticeOnScreen = false;
  if (!NoticeShown()) return;
  using plat::MessagePanel;
  plat::CanvasState keep = screen.Canvas;
  screen.Canvas.FontSize = MessagePanel::kFontSize;
  screen.Canvas.FontColor = MessagePanel::kInk;
  screen.Canvas.Brush = plat::BrushStyle::Clear;
  const int w = screen.TextWidth(NoticeText) + 2 * kPad, h = screen.TextHeight(NoticeText) + 2 * kPad;
  const int l = std::max(screen.Width() - kMargin - w, 0), t = kMargin;
  NoticeUnder.SetSize(w, h);
  plat::BitBlt(NoticeUnder, 0, 0, w, h, screen, l, t);
  screen.FillRect(l, t, l + w, t + h, MessagePanel::kGold);
  screen.FillRect(l + 1, t + 1, l + w - 1, t + h - 1, MessagePanel::kParchment);
  screen.TextOut(l + kPad, t + kPad, NoticeText);
  screen.Canvas = keep;
  NoticeDrawn.SetSize(w, h);
  plat::BitBlt(NoticeDrawn, 0, 0, w, h, screen, l, t);
  NoticeLeft = l;
  NoticeTop = t;
  NoticeOnScreen = NoticeDrawn.Width() == w && l + w <= screen.Width() && t + h <= screen.Height();
}

void TForm1::ExpireNotice() {
  if (!NoticeOnScreen || NoticeShown()) return;
  NoticeOnScreen = false;
  // Only a notice still on the window: a picture drawn over it since has
  // already taken it off, and what it covered then is no longer there.
  Bitmap& screen = Host.Screen();
  if (!SamePixels(NoticeDrawn, screen, NoticeLeft, NoticeTop)) return;
  plat::BitBlt(screen, NoticeLeft, NoticeTop, NoticeUnder.Width(), NoticeUnder.Height(), NoticeUnder, 0, 0);
  Host.Repaint();
}
