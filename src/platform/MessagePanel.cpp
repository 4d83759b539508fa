// The game's own message box (see MessagePanel.h).
#include "platform/MessagePanel.h"

#include <algorithm>

#include "platform/Platform.h"

namespace plat {

namespace {

constexpr int kPad = 20;        // inside the frame, around the text and the button
constexpr int kFrame = 5;       // ink, three of gold, ink
constexpr int kMinTextW = 200;  // a short message still gets a box of some width
constexpr int kGap = 14;        // between the text and the button
constexpr int kButtonW = 96, kButtonH = 28;
const char kEllipsis[] = "\x81\x63";  // "…": the text went on below the box

// Draws a rectangle's outline `width` pixels thick, inside [l, r) x [t, b).
void Outline(Bitmap& b, int l, int t, int r, int bottom, int width, TColor c) {
  b.FillRect(l, t, r, t + width, c);
  b.FillRect(l, bottom - width, r, bottom, c);
  b.FillRect(l, t, l + width, bottom, c);
  b.FillRect(r - width, t, r, bottom, c);
}

size_t CharLength(const std::string& s, size_t i) {
  return IsSjisLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// Removes the last whole character (one or two bytes).
void DropLastChar(std::string& s) {
  size_t k = 0, start = 0;
  while (k < s.size()) {
    start = k;
    k += CharLength(s, k);
  }
  s.resize(start);
}

}  // namespace

std::vector<std::string> WrapText(const Bitmap& measure, const std::string& sjis, int maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  auto endLine = [&](std::string rest) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    line = std::move(rest);
  };
  for (size_t i = 0; i < sjis.size();) {
    const size_t n = CharLength(sjis, i);
    const char c = sjis[i];
    if (c == '\r' || c == '\n') {
      endLine({});
      i += (c == '\r' && i + 1 < sjis.size() && sjis[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    const std::string ch = sjis.substr(i, n);
    i += n;
    if (line.empty() && ch == " " && !lines.empty()) continue;  // a wrapped line starts with its word
    if (line.empty() || measure.TextWidth(line + ch) <= maxWidth) {
      line += ch;
      continue;
    }
    // Too wide: break after the last space that fits (one that is not
    // inside a double-byte character), else before this character.
    size_t space = std::string::npos;
    for (size_t k = 0; k < line.size(); k += CharLength(line, k))
      if (line[k] == ' ' && k > 0) space = k;
    if (ch == " ") {
      endLine({});
    } else if (space != std::string::npos) {
      std::string rest = line.substr(space + 1) + ch;
      line.resize(space);
      endLine(std::move(rest));
    } else {
      endLine(ch);
    }
  }
  if (!line.empty() || lines.empty()) endLine({});
  return lines;
}

MessagePanel::MessagePanel(const std::string& sjisText, int w, int h) {
  Bitmap measure;
  measure.Canvas.FontSize = kFontSize;
  const int maxTextW = std::max(kMinTextW, w - 2 * (kPad + kFrame) - 80);
  lines_ = WrapText(measure, sjisText, maxTextW);
  lineHeight_ = measure.TextHeight("OK");

  // As many lines as the screen holds; the last one shown says there was more.
  const int room = h - 40 - 2 * (kPad + kFrame) - kGap - kButtonH;
  const size_t most = size_t(std::max(1, room / std::max(1, lineHeight_)));
  if (lines_.size() > most) {
    lines_.resize(most);
    std::string& last = lines_.back();
    while (!last.empty() && measure.TextWidth(last + kEllipsis) > maxTextW) DropLastChar(last);
    last += kEllipsis;
  }

  int textW = kMinTextW;
  for (const std::string& l : lines_) textW = std::max(textW, measure.TextWidth(l));
  const int pw = textW + 2 * (kPad + kFrame);
  const int ph = 2 * (kPad + kFrame) + int(lines_.size()) * lineHeight_ + kGap + kButtonH;
  panel_.l = (w - pw) / 2;
  panel_.t = (h - ph) / 2;
  panel_.r = panel_.l + pw;
  panel_.b = panel_.t + ph;
  button_.l = (w - kButtonW) / 2;
  button_.r = button_.l + kButtonW;
  button_.b = panel_.b - kFrame - kPad;
  button_.t = button_.b - kButtonH;
}

void MessagePanel::Draw(const Bitmap& under, Bitmap& out, bool hot) const {
  out.SetSize(under.Width(), under.Height());
  // The interrupted picture, dimmed: it waits behind the box.
  const size_t n = size_t(under.Width()) * size_t(under.Height());
  const uint32_t* src = under.Pixels();
  uint32_t* dst = out.Pixels();
  for (size_t i = 0; i < n; ++i) dst[i] = (src[i] >> 1) & 0x7F7F7F;

  out.FillRect(panel_.l, panel_.t, panel_.r, panel_.b, kParchment);
  Outline(out, panel_.l, panel_.t, panel_.r, panel_.b, kFrame, kGold);
  Outline(out, panel_.l, panel_.t, panel_.r, panel_.b, 1, kInk);
  Outline(out, panel_.l + kFrame - 1, panel_.t + kFrame - 1, panel_.r - kFrame + 1, panel_.b - kFrame + 1, 1, kInk);

  out.Canvas.FontSize = kFontSize;
  out.Canvas.Brush = BrushStyle::Clear;
  out.Canvas.FontColor = kInk;
  int y = panel_.t + kFrame + kPad;
  const int x = panel_.l + kFrame + kPad;
  for (const std::string& l : lines_) {
    out.TextOut(x, y, l);
    y += lineHeight_;
  }

  out.FillRect(button_.l, button_.t, button_.r, button_.b, hot ? kEmber : kGold);
  Outline(out, button_.l, button_.t, button_.r, button_.b, 1, kInk);
  out.Canvas.FontColor = hot ? kParchment : kInk;
  const std::string ok = "OK";
  out.TextOut((button_.l + button_.r - out.TextWidth(ok)) / 2, (button_.t + button_.b - out.TextHeight(ok)) / 2, ok);
}

}  // namespace plat
