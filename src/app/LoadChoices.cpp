// The load screen's further choices: the suspended battle, and the saves
// kept before each battle reached. "はい" still loads the latest save; the
// chapter saves are copies of it in the same 92-byte layout, one a battle
// ("mpgo00.b07" holds the save made just before battle 7), written by the
// save prompt beside the save itself.
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr int kResumeX = 20, kResumeY = 240;
constexpr int kListX = 20, kListY = 280, kColumnW = 210, kRowH = 28, kRows = 4, kColumns = 3;
constexpr int kShown = kRows * kColumns;
constexpr int kCardY = 395, kDetailX = 390, kDetailY = 430;
constexpr size_t kChapterByte = 1, kFirstMember = 4, kMemberBytes = 11, kLevelByte = 9;

std::string ResumeText(const TForm1& f) { return f.Text("中断した戦闘の続きから"); }

std::string EntryText(const TForm1& f, const LoadChoices::ChapterSave& c) {
  // English puts a space between the word and the number.
  return f.Text("戦闘") + (f.Options.Language == 1 ? " " : "") + std::to_string(c.battle) + f.Text("の前");
}

bool Inside(Bitmap& b, const std::string& text, int x, int y, int mx, int my) {
  return mx >= x && mx <= x + b.TextWidth(text) && my >= y && my <= y + b.TextHeight(text);
}

// The latest entries are the ones shown when there are more than fit.
size_t FirstShown(const LoadChoices& l) { return l.chapters.size() > size_t(kShown) ? l.chapters.size() - kShown : 0; }

void EntryPlace(int k, int& x, int& y) {
  x = kListX + (k / kRows) * kColumnW;
  y = kListY + (k % kRows) * kRowH;
}

// The text drawn again on red, as the answers are lit.
void Lit(Bitmap& b, int x, int y, const std::string& text) {
  b.Canvas.Brush = plat::BrushStyle::Solid;
  b.Canvas.BrushColor = plat::clRed;
  b.TextOut(x, y, text);
  b.Canvas.Brush = plat::BrushStyle::Clear;
}

}  // namespace

std::string TForm1::ChapterSavePath(int battle) const {
  return plat::PlayerFolder(ExeDir, plat::PlayerFile::Save) + "mpgo00.b" + ZeroPad(std::to_string(battle), 2);
}

void TForm1::KeepChapterSave(const std::vector<uint8_t>& save) {
  if (!Options.ChapterSaves || GameState != gs::SaveBeforeBattle) return;
  if (!plat::WriteFileAtomic(ChapterSavePath(StageNo + 1), save, plat::Links::Follow))
    Host.MessageBox(Text("かけんがな"));
}

void TForm1::ListLoadChoices() {
  LoadList.suspend = Options.Suspend && plat::FileExists(SuspendPath());
  LoadList.chapters.clear();
  LoadList.shownCard = -1;
  LoadList.card.reset();
  if (!Options.ChapterSaves) return;
  for (int battle = 1; battle <= LoadChoices::kMaxBattles; ++battle) {
    std::vector<uint8_t> bytes;
    if (!plat::ReadFile(ChapterSavePath(battle), bytes, plat::kMaxSaveBytes)) continue;
    if (bytes.size() < kFirstMember + 8 * kMemberBytes) continue;  // loading it says what is wrong
    LoadChoices::ChapterSave c{battle, bytes[kChapterByte], ""};
    for (size_t m = 0; m < 8; ++m)
      c.levels += (m ? " " : "") + std::to_string(bytes[kFirstMember + m * kMemberBytes + kLevelByte]);
    LoadList.chapters.push_back(c);
  }
}

int TForm1::LoadChoiceAt(int x, int y) {
  if (LoadList.suspend && Inside(BackBuffer, ResumeText(*this), kResumeX, kResumeY, x, y))
    return LoadChoices::kResumeItem;
  const size_t first = FirstShown(LoadList);
  for (size_t i = first; i < LoadList.chapters.size(); ++i) {
    int ex = 0, ey = 0;
    EntryPlace(int(i - first), ex, ey);
    if (Inside(BackBuffer, EntryText(*this, LoadList.chapters[i]), ex, ey, x, y))
      return LoadChoices::kFirstChapterItem + int(i);
  }
  return 0;
}

std::vector<std::pair<int, int>> TForm1::LoadChoiceSpots() const {
  std::vector<std::pair<int, int>> spots;
  if (LoadList.suspend) spots.emplace_back(kResumeX + 10, kResumeY + 10);
  const size_t first = FirstShown(LoadList);
  for (size_t i = first; i < LoadList.chapters.size(); ++i) {
    int ex = 0, ey = 0;
    EntryPlace(int(i - first), ex, ey);
    spots.emplace_back(ex + 10, ey + 10);
  }
  return spots;
}

void TForm1::DrawLoadChoices() {
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  if (LoadList.suspend) {
    BackBuffer.TextOut(kResumeX, kResumeY, ResumeText(*this));
    if (HoverItem == LoadChoices::kResumeItem) Lit(BackBuffer, kResumeX, kResumeY, ResumeText(*this));
  }
  const size_t first = FirstShown(LoadList);
  for (size_t i = first; i < LoadList.chapters.size(); ++i) {
    int ex = 0, ey = 0;
    EntryPlace(int(i - first), ex, ey);
    BackBuffer.TextOut(ex, ey, EntryText(*this, LoadList.chapters[i]));
    if (HoverItem == LoadChoices::kFirstChapterItem + int(i))
      Lit(BackBuffer, ex, ey, EntryText(*this, LoadList.chapters[i]));
  }
  // The entry under the pointer: its chapter's card and the party's levels.
  const int k = HoverItem - LoadChoices::kFirstChapterItem;
  if (k < 0 || size_t(k) >= LoadList.chapters.size()) return;
  const LoadChoices::ChapterSave& c = LoadList.chapters[size_t(k)];
  if (LoadList.shownCard != c.chapter) {
    LoadList.shownCard = c.chapter;
    LoadList.card = std::make_unique<Bitmap>();
    try {
      LoadList.card->LoadFromFile(PicturePath("sub_" + ZeroPad(std::to_string(c.chapter), 2)));
    } catch (const std::exception&) {
      LoadList.card.reset();  // no card: the chapter's number says it
    }
  }
  if (LoadList.card) plat::BitBlt(BackBuffer, 0, kCardY, 380, 85, *LoadList.card, 0, 0);
  const int size = BackBuffer.Canvas.FontSize;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.TextOut(kDetailX, kDetailY - 20, Text("第") + std::to_string(c.chapter) + Text("章"));
  BackBuffer.TextOut(kDetailX, kDetailY, "Lv " + c.levels);
  BackBuffer.Canvas.FontSize = size;
}
