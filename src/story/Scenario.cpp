// The scenario interpreter: plays one numbered script from its first line to
// its end marker, then hands over to the save screen (or ends the game).
//
// A line's first byte selects a command; any other byte starts a text page,
// which runs to the first line that ends with ";". A script ends at a line
// that is exactly "!" (a scene follows), "+" (a battle follows) or "|" (the
// end of the game); such a line is a marker only right after a command or a
// page, so a script's first line is always executed.
#include <charconv>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/TextCache.h"

namespace {

bool IsEndMarker(const std::string& line) { return line == "!" || line == "+" || line == "|"; }

bool IsDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A path written in a script is relative to the game's folder unless it is
// absolute, so sounds play whatever folder the game was started from.
bool IsAbsoluteGamePath(const std::string& p) {
  return (!p.empty() && (p[0] == '\\' || p[0] == '/')) || (p.size() >= 2 && p[1] == ':');
}

void PutTextStyleBack(Bitmap& b) {
  b.Canvas.Brush = plat::BrushStyle::Clear;
  b.Canvas.FontColor = plat::clWhite;
}

// Where a script is being read: its path, for the messages of its faults.
struct ScriptPlace {
  const std::string& path;
  [[noreturn]] void Fail(size_t i, const std::string& what) const {
    throw ScriptError(path + ", line " + std::to_string(i + 1) + ": " + what);
  }
};

// "$NN": the background picture NN over the upper frame; "$00" clears it
// to black.
void ShowBackground(TForm1& f, const std::string& picture) {
  if (picture == "00") {
    f.BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
    f.BackBuffer.Canvas.BrushColor = plat::clBlack;
    f.BackBuffer.FillRect(0, 0, 640, 352);
    PutTextStyleBack(f.BackBuffer);
  } else {
    f.BackgroundPicture->LoadFromFile(f.ExeDir + "lc\\vl_bk" + picture + ".lc");
    plat::BitBlt(f.BackBuffer, 0, 0, 640, 352, *f.BackgroundPicture, 0, 0);
  }
}

// "#": the face shown beside the next pages; a row, one separator byte, one
// column digit.
TFaceCell ReadFaceCell(const std::string& line, const ScriptPlace& at, size_t i) {
  if (line.size() < 4) at.Fail(i, "a face line needs a row, a separator and a column digit");
  const std::string rowText = line.substr(1, line.size() - 3);
  const char col = line.back();
  int row = 0;
  const auto [end, ec] = std::from_chars(rowText.data(), rowText.data() + rowText.size(), row);
  if (!IsDigits(rowText) || ec != std::errc() || end != rowText.data() + rowText.size() || row > 1000000 || col < '0' ||
      col > '9')
    at.Fail(i, "the face row or column is not a decimal number");
  return {row, col - '0'};
}

// The fades and wipes: each draws the message panel into the frame first;
// the ones that leave the picture show the frame before they start. False
// for a byte that names none of them.
bool RunTransition(TForm1& f, char c) {
  Bitmap& b = f.BackBuffer;
  switch (c) {
    case '}':
      f.DrawMessagePanel();
      f.Present();
      f.FadeToBlack(b);
      return true;
    case '{':
      f.DrawMessagePanel();
      f.FadeFromBlack(b);
      return true;
    case ')':
      f.DrawMessagePanel();
      f.Present();
      f.FadeToWhite(b);
      return true;
    case '(':
      f.DrawMessagePanel();
      f.FadeFromWhite(b);
      return true;
    case '>':
      f.DrawMessagePanel();
      f.Present();
      f.StripsToBlack();
      PutTextStyleBack(b);
      return true;
    case '<':
      f.DrawMessagePanel();
      f.StripsReveal(b);
      return true;
    case ']':
      f.DrawMessagePanel();
      f.Present();
      f.ShutterToBlack();
      PutTextStyleBack(b);
      return true;
    case '[':
      f.DrawMessagePanel();
      f.BandsSlideIn(b);
      return true;
    case '\'':
      f.DrawMessagePanel();
      f.Present();
      f.DissolveToBlack(b);
      return true;
    case '^':
      f.DrawMessagePanel();
      f.DissolveReveal(b);
      return true;
    default: return false;
  }
}

// Runs script line i when it is a command; false when it starts a text page.
bool RunCommand(TForm1& f, const std::string& line, const ScriptPlace& at, size_t i) {
  const char c = line.empty() ? '\0' : line[0];
  const std::string rest = line.empty() ? std::string() : line.substr(1);
  switch (c) {
    case '$': ShowBackground(f, rest); return true;
    case '#': f.FaceCell = ReadFaceCell(line, at, i); return true;
    case '~':
      f.ShowChapterCard();
      f.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
      return true;
    case '*': {  // music: only the two bytes after the "*" count
      const std::string track = line.substr(1, 2);
      if (track == "00")
        f.StopMusic();
      else
        f.PlayMusic(track);
      return true;
    }
    case '@': f.PlaySoundSync(IsAbsoluteGamePath(rest) ? rest : f.ExeDir + rest); return true;
    default: return RunTransition(f, c);
  }
}

// The text page starting at line i; returns the index of its last line, or
// -1 when the window was closed while it waited.
int RunTextPage(TForm1& f, const std::vector<std::string>& lines, size_t i, const ScriptPlace& at) {
  try {
    return f.ShowTextPage(lines, int(i));
  } catch (const ScriptError& e) {
    throw ScriptError(at.path + ": " + e.what());
  }
}

// After the end marker: "|" ends the game; "+" (a battle follows) and "!"
// (a scene follows) open the save screen, each with its own wipe.
void EndScript(TForm1& f, const std::string& marker) {
  f.Skipping = 0;
  f.Host.SetCursor(plat::crArrow);
  f.StopMusic();

  if (marker == "|") {  // the end of the game
    f.DissolveToBlack(f.BackBuffer);
    f.Host.Close();
    return;
  }
  f.OpenSaveScreen();
  if (marker == "+") {
    f.StripsToBlack();
    f.GameState = gs::SaveBeforeBattle;
  } else {
    f.ShutterToBlack();
    f.GameState = gs::SaveBeforeStory;
  }
}

}  // namespace

void TForm1::RunScenario() {
  ScenarioNo = ScenarioNo + 1;

  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.Canvas.FontColor = plat::clWhite;

  // The English scripts keep the Japanese ones' names in a folder of their own.
  const std::string path =
      ExeDir + (Options.Language == 1 ? "sx_en\\snr_" : "sx\\snr_") + ZeroPad(std::to_string(ScenarioNo), 2) + ".sx";
  std::vector<std::string> lines = plat::ReadLines(path, plat::kMaxScriptBytes);
  // The script's characters are rendered beside the scene's first
  // commands (its picture, its fade), ready before its first page.
  plat::PrepareGlyphs(lines, BackBuffer.Canvas.FontSize);
  FaceSheet.LoadFromFile(ExeDir + "lc\\nf.lc");

  FaceCell.Row = -1;  // no face until the script's first "#"
  FaceCell.Column = -1;
  BackgroundPicture = std::make_unique<Bitmap>();
  PageHistory.clear();  // the text history covers this scene only
  HistoryBack = 0;
  if (!Options.SkipUnread) LoadReadPages();  // the race stops at the first page not read
  // Ctrl held since before the scene began races it from its first page.
  if (RaceKeyHeld && Skipping == 0) Image1MouseDown(plat::MouseButton::Right);
  struct ReleaseOnExit {
    TForm1& f;
    ~ReleaseOnExit() {
      f.BackgroundPicture.reset();
      f.PageHistory.clear();
      f.HistoryBack = 0;
      f.AutoMode = false;  // however the scene ended
    }
  } release{*this};

  const ScriptPlace at{path};
  size_t i = 0;
  if (lines.empty()) at.Fail(0, "the script is empty");
  for (;;) {
    if (!RunCommand(*this, lines[i], at, i)) {
      const int last = RunTextPage(*this, lines, i, at);
      if (last < 0) {
        // The window was closed while a page waited.
        StopMusic();
        DissolveToBlack(BackBuffer);
        return;
      }
      i = size_t(last);
    }
    ++i;
    if (i >= lines.size()) at.Fail(i - 1, "the script ends without \"!\", \"+\" or \"|\"");
    if (IsEndMarker(lines[i])) break;
  }
  EndScript(*this, lines[i]);
}

// The chapter title card: at least four seconds, with its gong.
void TForm1::ShowChapterCard() {
  const uint32_t deadline = Host.GetTickCount() + 4000;
  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clBlack;
  BackBuffer.FillRect(0, 0, 640, 480);
  Present();
  ChapterNo = ChapterNo + 1;

  Bitmap background, title;
  background.LoadFromFile(ExeDir + "lc\\sub_00.lc");
  title.LoadFromFile(PicturePath("sub_" + ZeroPad(std::to_string(ChapterNo), 2)));
  plat::BitBlt(BackBuffer, 0, 0, 640, 480, background, 0, 0);
  plat::BitBlt(BackBuffer, 0, 120, 380, 85, title, 0, 0);

  FadeFromBlack(BackBuffer);
  PlaySoundSync(ExeDir + "snd\\sub.wav");
  PumpUntil(deadline);
  FadeToBlack(BackBuffer);
}
