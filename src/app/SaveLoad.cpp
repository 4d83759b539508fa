// The one save slot: the save screen after every story scene, the load
// screen from the title, and the 92-byte save file.
//
// File layout, one unsigned byte per field (the low byte of the game's
// field): resume kind (1 = a battle follows, 2 = a scene follows), chapter,
// scenario and stage counters, then 11 bytes for each of the eight party
// members: HpMax, HpGrowth, SpMax, SpGrowth, Attack, AttackGrowth, Defence,
// DefenceGrowth, SkillCount, Level, Exp.
#include <cstdint>
#include <vector>

#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

namespace {

constexpr size_t kSaveSize = 92;
constexpr size_t kMemberBytes = 11;
constexpr int32_t kLastResumableNumber = 98;  // the scene or battle after it is number 99
constexpr int kYesX = 20, kNoX = 120, kAnswerY = 200;

// The roster fields the save keeps, in file order.
int* MemberField(PDATA& p, size_t k) {
  int* fields[kMemberBytes] = {&p.HpMax,   &p.HpGrowth,      &p.SpMax,      &p.SpGrowth, &p.Attack, &p.AttackGrowth,
                               &p.Defence, &p.DefenceGrowth, &p.SkillCount, &p.Level,    &p.Exp};
  return fields[k];
}

// The progress a save file restores, read into a copy first.
struct SaveImage {
  int32_t resumeKind, chapter, scenario, stage;
  PDATA roster[8];
};

// Values the game cannot go on from: a save written by the game never
// holds them.
bool Playable(const SaveImage& s) {
  if (s.resumeKind != 1 && s.resumeKind != 2) return false;
  if (s.stage > s.scenario) return false;  // every battle follows a scene
  // The next scene's script and battle's stage are named with two digits:
  // a number past them names a file no game has.
  if (s.scenario > kLastResumableNumber) return false;
  for (const PDATA& p : s.roster) {
    if (p.SkillCount < 1 || p.SkillCount > 4) return false;
    if (p.Level < 1 || p.Level > 51) return false;
    if (p.Exp > 99) return false;
    if (p.HpMax < 1 || p.SpMax > 99) return false;
  }
  return true;
}

// Reads, checks and commits the save file; false (nothing changed, the
// player told) when it cannot be read or holds values the game cannot use.
bool ReadSave(TForm1& f, const std::string& path) {
  std::vector<uint8_t> data;
  plat::ReadError why;
  if (!plat::ReadFile(path, data, plat::kMaxSaveBytes, &why)) {
    if (!why.missing) f.Host.MessageBox(why.message);  // what is wrong with the file, then the usual answer
    f.Host.MessageBox(f.Text("ひらけんがな"));
    return false;
  }
  // The resume kind and the three counters must all be there: a field the
  // file does not cover would keep what earlier screens left in it (the
  // resume kind shares its field with the settings' music flag).
  if (data.size() < 4) {
    f.Host.MessageBox(f.Text("ひらけんがな"));
    return false;
  }
  // A short file sets the fields it covers; the others keep their values.
  SaveImage s{f.ScratchFlag, f.ChapterNo, f.ScenarioNo, f.StageNo, {}};
  for (int i = 0; i < 8; ++i) s.roster[i] = f.Roster[i];
  size_t at = 0;
  auto next = [&](int32_t& field) {
    if (at < data.size() && at < kSaveSize) field = data[at];
    ++at;
  };
  next(s.resumeKind);
  next(s.chapter);
  next(s.scenario);
  next(s.stage);
  for (PDATA& p : s.roster)
    for (size_t k = 0; k < kMemberBytes; ++k) next(*MemberField(p, k));

  if (!Playable(s)) {
    f.Host.MessageBox(f.Text("ひらけんがな"));
    return false;
  }
  f.ScratchFlag = s.resumeKind;
  f.ChapterNo = s.chapter;
  f.ScenarioNo = s.scenario;
  f.StageNo = s.stage;
  for (int i = 0; i < 8; ++i) f.Roster[i] = s.roster[i];
  return true;
}

// Both answers' hit boxes, inclusive at both ends.
bool Over(Bitmap& b, const std::string& text, int x, int y, int mx, int my) {
  return mx >= x && mx <= x + b.TextWidth(text) && my >= y && my <= y + b.TextHeight(text);
}

// Goes on to the battle that follows the save point.
void StartNextBattle(TForm1& f) {
  f.GameState = gs::Busy;
  f.PresentFrame = 1;
  f.BeginBattle();
  f.SaveLoadPicture.reset();
}

// Goes on to the story scene that follows the save point.
void StartNextScene(TForm1& f) {
  f.GameState = gs::Story;
  f.SaveLoadPicture.reset();
  f.PresentFrame = 1;
  f.RunScenario();
}

}  // namespace

// A prompt opens with its default lit, not with the answer the keys chose
// on an earlier one: the mouse leads again.
void TForm1::OpenSaveScreen() {
  if (Options.ClearPrompts) KeyPointer = false;
  SaveLoadPicture = std::make_unique<Bitmap>();
  SaveLoadPicture->LoadFromFile(PicturePath("hozon"));
  BackBuffer.Canvas.FontSize = 20;
  BackBuffer.Canvas.FontColor = plat::clWhite;
}

void TForm1::OpenLoadScreen() {
  if (Options.ClearPrompts) KeyPointer = false;
  SaveLoadPicture = std::make_unique<Bitmap>();
  SaveLoadPicture->LoadFromFile(PicturePath("yomidasi"));
  BackBuffer.Canvas.FontSize = 20;
  BackBuffer.Canvas.FontColor = plat::clWhite;
  ListLoadChoices();
}

void TForm1::DrawSaveLoadScreen() {
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  if (SaveLoadPicture) plat::BitBlt(BackBuffer, 0, 0, 640, 480, *SaveLoadPicture, 0, 0);
  BackBuffer.TextOut(kYesX, kAnswerY, Text("はい"));
  BackBuffer.TextOut(kNoX, kAnswerY, Text("いいえ"));

  int mx = 0, my = 0;
  GetClientMouse(mx, my);
  HoverItem = AnswerAt(mx, my);

  // With nothing under the pointer, the answer Enter would take is lit.
  const int lit = HoverItem != 0 ? HoverItem : PromptDefault();
  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clRed;
  if (lit == 1) BackBuffer.TextOut(kYesX, kAnswerY, Text("はい"));
  if (lit == 2) BackBuffer.TextOut(kNoX, kAnswerY, Text("いいえ"));
  if (GameState == gs::LoadScreen) DrawLoadChoices();
}

int TForm1::AnswerAt(int x, int y) {
  int item = 0;
  if (Over(BackBuffer, Text("はい"), kYesX, kAnswerY, x, y)) item = 1;
  if (Over(BackBuffer, Text("いいえ"), kNoX, kAnswerY, x, y)) item = 2;
  if (item == 0 && GameState == gs::LoadScreen) item = LoadChoiceAt(x, y);
  return item;
}

bool TForm1::SaveGame() {
  std::vector<uint8_t> data;
  data.reserve(kSaveSize);
  data.push_back(GameState == gs::SaveBeforeBattle ? 1 : 2);
  data.push_back(uint8_t(ChapterNo));
  data.push_back(uint8_t(ScenarioNo));
  data.push_back(uint8_t(StageNo));
  for (PDATA& p : Roster)
    for (size_t k = 0; k < kMemberBytes; ++k) data.push_back(uint8_t(*MemberField(p, k)));
  // Written beside the old save and renamed over it: a failed write keeps
  // the old save whole. A save that is a link (kept in another folder)
  // stays a link: the file it points to is replaced.
  if (plat::WriteFileAtomic(SavePath(), data, plat::Links::Follow)) {
    KeepChapterSave(data);
    return true;
  }
  Host.MessageBox(Text("かけんがな"));
  return false;
}

void TForm1::LoadGame() { ReadSave(*this, SavePath()); }

void TForm1::SaveScreenClick() {
  if (HoverItem == 0) return;
  if (HoverItem == 1 && SaveGame() && Options.SaveNotice) ShowNotice(Text("保存しました"));
  if (GameState == gs::SaveBeforeStory)
    StartNextScene(*this);
  else if (GameState == gs::SaveBeforeBattle)
    StartNextBattle(*this);
}

void TForm1::LoadScreenClick() {
  if (HoverItem == LoadChoices::kResumeItem) {
    if (ResumeSuspended()) SaveLoadPicture.reset();
    return;
  }
  const int chapter = HoverItem - LoadChoices::kFirstChapterItem;
  const bool chosen = chapter >= 0 && size_t(chapter) < LoadList.chapters.size();
  if (HoverItem == 1 || chosen) {
    if (!ReadSave(*this, chosen ? ChapterSavePath(LoadList.chapters[size_t(chapter)].battle) : SavePath())) {
      // Nothing was loaded: back to the title rather than resuming from
      // whatever the counters hold.
      GameState = gs::Title;
      SaveLoadPicture.reset();
      return;
    }
    if (ScratchFlag == 2)
      StartNextScene(*this);
    else
      StartNextBattle(*this);
  } else if (HoverItem == 2) {
    GameState = gs::Title;
    SaveLoadPicture.reset();
  }
}

std::string TForm1::SavePath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Save) + "mpgo00.onp"; }
