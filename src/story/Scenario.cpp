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

}  // namespace

void TForm1::RunScenario() {
  ScenarioNo = ScenarioNo + 1;

  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.Canvas.FontColor = plat::clWhite;

  const std::string path = ExeDir + "sx\\snr_" + ZeroPad(std::to_string(ScenarioNo), 2) + ".sx";
  std::vector<std::string> lines = plat::ReadLines(path, plat::kMaxScriptBytes);
  FaceSheet.LoadFromFile(ExeDir + "lc\\nf.lc");

  FaceCell.Row = -1;  // no face until the script's first "#"
  FaceCell.Column = -1;
  BackgroundPicture = std::make_unique<Bitmap>();
  PageHistory.clear();  // the text history covers this scene only
  HistoryBack = 0;
  // Ctrl held since before the scene began races it from its first page.
  if (RaceKeyHeld && Skipping == 0) Image1MouseDown(plat::MouseButton::Right);
  struct ReleaseOnExit {
    TForm1& f;
    ~ReleaseOnExit() {
      f.BackgroundPicture.reset();
      f.PageHistory.clear();
      f.HistoryBack = 0;
    }
  } release{*this};

  auto fail = [&](size_t i, const std::string& what) {
    throw ScriptError(path + ", line " + std::to_string(i + 1) + ": " + what);
  };

  size_t i = 0;
  if (lines.empty()) fail(0, "the script is empty");
  for (;;) {
    const std::string& line = lines[i];
    const char c = line.empty() ? '\0' : line[0];
    const std::string rest = line.empty() ? std::string() : line.substr(1);
    bool closing = false;
    switch (c) {
      case '$':  // background
        if (rest == "00") {
          BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
          BackBuffer.Canvas.BrushColor = plat::clBlack;
          BackBuffer.FillRect(0, 0, 640, 352);
          PutTextStyleBack(BackBuffer);
        } else {
          BackgroundPicture->LoadFromFile(ExeDir + "lc\\vl_bk" + rest + ".lc");
          plat::BitBlt(BackBuffer, 0, 0, 640, 352, *BackgroundPicture, 0, 0);
        }
        break;
      case '#': {  // face: row, one separator byte, one column digit
        if (line.size() < 4) fail(i, "a face line needs a row, a separator and a column digit");
        const std::string rowText = line.substr(1, line.size() - 3);
        const char col = line.back();
        int row = 0;
        const auto [end, ec] = std::from_chars(rowText.data(), rowText.data() + rowText.size(), row);
        if (!IsDigits(rowText) || ec != std::errc() || end != rowText.data() + rowText.size() || row > 1000000 ||
            col < '0' || col > '9')
          fail(i, "the face row or column is not a decimal number");
        FaceCell.Row = row;
        FaceCell.Column = col - '0';
        break;
      }
      case '~':
        ShowChapterCard();
        BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
        break;
      case '}':
        DrawMessagePanel();
        Present();
        FadeToBlack(BackBuffer);
        break;
      case '{':
        DrawMessagePanel();
        FadeFromBlack(BackBuffer);
        break;
      case ')':
        DrawMessagePanel();
        Present();
        FadeToWhite(BackBuffer);
        break;
      case '(':
        DrawMessagePanel();
        FadeFromWhite(BackBuffer);
        break;
      case '>':
        DrawMessagePanel();
        Present();
        StripsToBlack();
        PutTextStyleBack(BackBuffer);
        break;
      case '<':
        DrawMessagePanel();
        StripsReveal(BackBuffer);
        break;
      case ']':
        DrawMessagePanel();
        Present();
        ShutterToBlack();
        PutTextStyleBack(BackBuffer);
        break;
      case '[':
        DrawMessagePanel();
        BandsSlideIn(BackBuffer);
        break;
      case '\'':
        DrawMessagePanel();
        Present();
        DissolveToBlack(BackBuffer);
        break;
      case '^':
        DrawMessagePanel();
        DissolveReveal(BackBuffer);
        break;
      case '*': {  // music: only the two bytes after the "*" count
        const std::string track = line.substr(1, 2);
        if (track == "00")
          StopMusic();
        else
          PlayMusic(track);
        break;
      }
      case '@': PlaySoundSync(IsAbsoluteGamePath(rest) ? rest : ExeDir + rest); break;
      default: {  // a text page
        int last = 0;
        try {
          last = ShowTextPage(lines, int(i));
        } catch (const ScriptError& e) {
          throw ScriptError(path + ": " + e.what());
        }
        if (last < 0)
          closing = true;
        else
          i = size_t(last);
        break;
      }
    }
    if (closing) {
      // The window was closed while a page waited.
      StopMusic();
      DissolveToBlack(BackBuffer);
      return;
    }
    ++i;
    if (i >= lines.size()) fail(i - 1, "the script ends without \"!\", \"+\" or \"|\"");
    if (IsEndMarker(lines[i])) break;
  }

  const std::string& marker = lines[i];
  Skipping = 0;
  Host.SetCursor(plat::crArrow);
  StopMusic();

  if (marker == "|") {  // the end of the game
    DissolveToBlack(BackBuffer);
    Host.Close();
    return;
  }
  OpenSaveScreen();
  if (marker == "+") {
    StripsToBlack();
    GameState = gs::SaveBeforeBattle;
  } else {
    ShutterToBlack();
    GameState = gs::SaveBeforeStory;
  }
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
  title.LoadFromFile(ExeDir + "lc\\sub_" + ZeroPad(std::to_string(ChapterNo), 2) + ".lc");
  plat::BitBlt(BackBuffer, 0, 0, 640, 480, background, 0, 0);
  plat::BitBlt(BackBuffer, 0, 120, 380, 85, title, 0, 0);

  FadeFromBlack(BackBuffer);
  PlaySoundSync(ExeDir + "snd\\sub.wav");
  PumpUntil(deadline);
  FadeToBlack(BackBuffer);
}
