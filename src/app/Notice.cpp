// Short notices ("saved", a screenshot taken): one line in a small panel at
// the window's top right for a moment, over whatever screen is shown. It
// never waits for a click and never touches the frame the screens draw
// into: it is drawn on the window's picture after the frame is copied there.
#include "app/Unit1.h"
#include "platform/MessagePanel.h"

namespace {

constexpr int kPad = 6;     // between the text and the panel's frame
constexpr int kMargin = 8;  // between the panel and the window's edges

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
  if (!NoticeShown()) return;
  using plat::MessagePanel;
  plat::CanvasState keep = screen.Canvas;
  screen.Canvas.FontSize = MessagePanel::kFontSize;
  screen.Canvas.FontColor = MessagePanel::kInk;
  screen.Canvas.Brush = plat::BrushStyle::Clear;
  const int w = screen.TextWidth(NoticeText) + 2 * kPad, h = screen.TextHeight(NoticeText) + 2 * kPad;
  const int l = screen.Width() - kMargin - w, t = kMargin;
  screen.FillRect(l, t, l + w, t + h, MessagePanel::kGold);
  screen.FillRect(l + 1, t + 1, l + w - 1, t + h - 1, MessagePanel::kParchment);
  screen.TextOut(l + kPad, t + kPad, NoticeText);
  screen.Canvas = keep;
}
