// The message window of the story scenes: the panel with its face, and the
// text pages that build up line by line and wait for a click. Each page is
// recorded as it is drawn, so the wait can show the earlier pages again.
#include <algorithm>
#include <string>

#include "app/Unit1.h"

namespace {

constexpr int kPanelTop = 352;
constexpr int kFaceX = 10, kFaceY = 366, kFaceSize = 100;
constexpr int kTextLeft = 145, kTextTop = 369;
constexpr int kBoxLeft = 141, kBoxTop = 366, kBoxWidth = 489, kBoxHeight = 102;
constexpr int kWrapWidth = 470;
constexpr int kLineGap = 5;
constexpr uint32_t kLinePaceMs = 33;
// How long the click wait sleeps between looks at its flags when nothing
// arrives; events still end the wait at once.
constexpr uint32_t kClickPollMs = 10;

}  // namespace

void TForm1::DrawMessagePanel() {
  plat::BitBlt(BackBuffer, 0, kPanelTop, PanelFrame.Width(), PanelFrame.Height(), PanelFrame, 0, 0);
  // Until a scene's first "#" the panel shows no face.
  if (FaceCell.Row < 0 || FaceCell.Column < 0) return;
  plat::BitBlt(BackBuffer, kFaceX, kFaceY, kFaceSize, kFaceSize, FaceSheet, FaceCell.Column * kFaceSize,
               FaceCell.Row * kFaceSize);
}

// Draws one line of the page and keeps it in the page's record.
void TForm1::PageText(int x, int y, const std::string& text) {
  BackBuffer.TextOut(x, y, text);
  if (!PageHistory.empty()) PageHistory.back().Lines.push_back({x, y, text});
}

// An earlier page over the waiting page's picture, dimmed to half; its own
// face and text in the panel. back = 0 puts the waiting page back as it was.
void TForm1::DrawHistoryPage(const Bitmap& waiting, int back) {
  plat::BitBlt(BackBuffer, 0, 0, 640, 480, waiting, 0, 0);
  const int n = int(PageHistory.size());
  if (back > 0 && back < n) {
    const TPageRecord& page = PageHistory[size_t(n - 1 - back)];
    uint32_t* px = BackBuffer.Pixels();
    for (size_t i = 0, end = size_t(BackBuffer.Width()) * size_t(BackBuffer.Height()); i < end; ++i)
      px[i] = (px[i] >> 1) & 0x7F7F7F;
    const TFaceCell face = FaceCell;
    FaceCell = page.Face;
    DrawMessagePanel();
    FaceCell = face;
    for (const TPageRecord::Line& l : page.Lines) BackBuffer.TextOut(l.x, l.y, l.text);
  }
  Present();
}

namespace {

// Where the English text cuts a line that is too wide: after the last
// space that the width still holds (the spaces there dropped from both
// rows), so no word is split; a word wider than the line alone is cut
// where it must. keep is the whole characters that fit; returns the bytes
// of the head and sets *next to where the following row starts.
size_t WordCut(const std::string& s, size_t keep, size_t& next) {
  size_t cut = keep;
  if (keep < s.size() && s[keep] != ' ') {
    const size_t space = s.rfind(' ', keep);
    if (space != std::string::npos && s.find_first_not_of(' ') < space) cut = space;
  }
  next = cut;
  while (next < s.size() && s[next] == ' ') ++next;
  while (cut > 0 && s[cut - 1] == ' ') --cut;
  return cut;
}

}  // namespace

std::string TForm1::WrapLine(const std::string& line) {
  // Each pass draws one leading part and goes on with the rest while that
  // is still too wide (a loop rather than a call per part, so no line is
  // long enough to exhaust the stack).
  std::string rest = line;
  do {
    // Keep whole characters while the text up to and including the next
    // one stays below the wrap width: the cut falls right before the
    // character with which the line reaches it, never inside a two-byte
    // character.
    size_t keep = BackBuffer.TextFit(rest, kWrapWidth);
    // A first character that alone is too wide still goes, so every cut
    // removes at least one character.
    if (keep == 0 && !rest.empty()) keep = plat::SjisCharLength(rest, 0);
    size_t next = keep;
    if (Options.Language == 1) keep = WordCut(rest, keep, next);
    const std::string head = rest.substr(0, keep);
    PageText(TextX, TextY, head);
    TextY += BackBuffer.TextHeight(head) + kLineGap;
    rest.erase(0, next);
  } while (BackBuffer.TextWidth(rest) > kWrapWidth);
  return rest;
}

namespace {

// The line pause of each text speed: as designed, a third of it, none (the
// whole page drawn at once).
constexpr uint32_t kLinePace[3] = {kLinePaceMs, kLinePaceMs / 3, 0};

// Auto mode: how long a page stays before it turns by itself, a fixed part
// and a part per character, for each pace (slow, normal, fast).
struct AutoPace {
  uint32_t baseMs, perCharMs;
};
constexpr AutoPace kAutoPace[3] = {{2000, 120}, {1200, 80}, {600, 40}};

// The small mark that shows auto mode is on: at the panel's top right.
constexpr int kAutoMarkX = 588, kAutoMarkY = 353, kAutoMarkW = 40, kAutoMarkH = 13;

}  // namespace

uint32_t TForm1::AutoPageDelay() const {
  size_t chars = 0;
  if (!PageHistory.empty())
    for (const TPageRecord::Line& l : PageHistory.back().Lines)
      for (size_t i = 0; i < l.text.size(); i += plat::SjisCharLength(l.text, i)) ++chars;
  const AutoPace& pace = kAutoPace[std::clamp(Options.AutoSpeed, 0, 2)];
  return pace.baseMs + pace.perCharMs * uint32_t(chars);
}

void TForm1::ShowAutoMark(bool on) {
  if (on) {
    AutoMarkUnder = Bitmap(kAutoMarkW, kAutoMarkH);
    plat::BitBlt(AutoMarkUnder, 0, 0, kAutoMarkW, kAutoMarkH, BackBuffer, kAutoMarkX, kAutoMarkY);
    const plat::CanvasState style = BackBuffer.Canvas;
    BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
    BackBuffer.Canvas.BrushColor = plat::clBlack;
    BackBuffer.Canvas.FontColor = plat::clAqua;
    BackBuffer.Canvas.FontSize = 9;
    BackBuffer.FillRect(kAutoMarkX, kAutoMarkY, kAutoMarkX + kAutoMarkW, kAutoMarkY + kAutoMarkH);
    BackBuffer.TextOut(kAutoMarkX + 4, kAutoMarkY, "AUTO");
    BackBuffer.Canvas = style;
  } else if (AutoMarkUnder.Width() == kAutoMarkW) {
    plat::BitBlt(BackBuffer, kAutoMarkX, kAutoMarkY, kAutoMarkW, kAutoMarkH, AutoMarkUnder, 0, 0);
  }
  Present();
}

bool TForm1::StoryKeyDown(plat::Key k) {
  if (GameState != gs::Story) return false;
  if (k == plat::Key::Auto) {
    AutoMode = !AutoMode;
    return true;
  }
  AutoMode = false;  // any other key stops it, and does what it does
  return false;
}

int TForm1::ShowTextPage(const std::vector<std::string>& script, int index) {
  TextX = kTextLeft;
  TextY = kTextTop;
  WaitingForClick = 0;
  DrawMessagePanel();
  PageHistory.push_back({FaceCell, {}});
  // Racing goes through this page: every page while unread ones race too
  // (or no scene keeps the pages read), else only a page read before (the
  // race stops at the first new one).
  const bool keepsRead = !Options.SkipUnread && ReadPagesLoaded;
  RaceThisPage = !keepsRead || PageRead(ScenarioNo, index);
  const uint32_t linePace = kLinePace[std::clamp(Options.TextSpeed, 0, 2)];

  int i = index;
  do {
    if (i < 0 || size_t(i) >= script.size())
      throw ScriptError("the page that starts at line " + std::to_string(index + 1) +
                        " has no line ending in \";\" before the end of the script");
    std::string line = script[size_t(i)];
    if (!line.empty() && line[0] == '&') {
      line.erase(0, 1);
      TextX = kBoxLeft + (kBoxWidth - BackBuffer.TextWidth(line)) / 2;
      TextY = kBoxTop + (kBoxHeight - BackBuffer.TextHeight(line)) / 2;
    } else if (!line.empty() && line[0] == '%') {
      line.erase(0, 1);
      TextX = kBoxLeft + (kBoxWidth - BackBuffer.TextWidth(line)) / 2;
    }
    if (BackBuffer.TextWidth(line) > kWrapWidth) line = WrapLine(line);

    if (!line.empty() && line.back() == ';') {
      line.pop_back();
      PageText(TextX, TextY, line);
      WaitingForClick = 1;
    } else if (linePace == 0) {
      // The whole page at once: no pause, shown when its last line is drawn.
      PageText(TextX, TextY, line);
      TextY += BackBuffer.TextHeight(line) + kLineGap;
      ++i;
      continue;
    } else {
      const uint32_t t = Host.GetTickCount();
      PageText(TextX, TextY, line);
      TextY += BackBuffer.TextHeight(line) + kLineGap;
      // The line pause: messages keep flowing; holding the right button ends it.
      const uint32_t due = t + linePace;
      while (!Racing() && int32_t(Host.GetTickCount() - due) < 0) Host.WaitAndProcessMessages(due);
      ++i;
    }
    Present();
  } while (WaitingForClick != 1);

  WaitForPageClick();
  if (Host.Terminated()) return -1;
  // A page whose wait ended is read, and kept at once, so a crash costs no
  // page the player read (a new page is never raced, so this is paced by
  // the reader).
  if (keepsRead && !PageRead(ScenarioNo, index)) {
    MarkPageRead(ScenarioNo, index);
    SaveReadPages();
  }
  return i;
}

void TForm1::WaitForPageClick() {
  // The click wait. The cursor is put back to CLICK on every pass unless the
  // player is skipping; the wait sleeps between passes instead of spinning.
  // The first pass only looks at what is pending, so a page that is being
  // skipped costs no time, yet a released right button is still noticed.
  // The wheel (or Page Up/Down) meanwhile sets HistoryBack; the earlier
  // page it names is shown over the waiting page, which comes back whole.
  // In auto mode the page turns by itself, as a click would, once it has
  // stood long enough for its length.
  bool firstPass = true;
  int shownBack = 0;
  bool markShown = false;
  uint32_t autoDue = 0;
  Bitmap waiting;
  do {
    if (!Racing() && Host.GetCursor() != plat::crClick) Host.SetCursor(plat::crClick);
    // Past a new page the race goes on through read ones: SKIP again.
    if (Racing() && !Options.SkipUnread && Host.GetCursor() != plat::crSkip) Host.SetCursor(plat::crSkip);
    if (AutoMode != markShown) {
      markShown = AutoMode;
      if (markShown) autoDue = Host.GetTickCount() + AutoPageDelay();
      if (shownBack == 0) ShowAutoMark(markShown);
    }
    if (firstPass)
      Host.ProcessMessages();
    else
      Host.WaitAndProcessMessages(Host.GetTickCount() + kClickPollMs);
    firstPass = false;
    ExpireNotice();
    if (HistoryBack != shownBack) {
      if (shownBack == 0) waiting = BackBuffer;
      shownBack = HistoryBack;
      DrawHistoryPage(waiting, shownBack);
    }
    if (AutoMode && markShown && HistoryBack == 0 && int32_t(Host.GetTickCount() - autoDue) >= 0) {
      WaitingForClick = 0;
      Host.SetCursor(plat::crArrow);
    }
  } while (WaitingForClick == 1 && !Host.Terminated() && !Racing());
  if (shownBack != 0) {
    HistoryBack = 0;
    DrawHistoryPage(waiting, 0);
  }
  if (markShown) ShowAutoMark(false);
}
