// The save slot: the 92-byte file, the checks on what is read back, the
// save and load screens and where their answers lead.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "BattleStage.h"

namespace {

using plat::RGB;

class SaveLoadTest : public BattleFixture {
 protected:
  void Prepare() {
    WriteMinimalAssets();
    form->FormCreate();  // on the test thread
    host.SetSink(form.get());
  }
  std::vector<uint8_t> SaveBytes() {
    std::vector<uint8_t> b;
    EXPECT_TRUE(plat::ReadFile(form->SavePath(), b));
    return b;
  }
  // A save the game could have written: resume kind, counters, and the
  // table's roster with a few level-ups.
  std::vector<uint8_t> GoodSave(uint8_t kind = 2) {
    std::vector<uint8_t> b = {kind, 2, 5, 2};
    for (int i = 0; i < 8; ++i) {
      const PDATA& p = form->Roster[i];
      const int f[11] = {p.HpMax + 7,   p.HpGrowth,      p.SpMax + 3,
                         p.SpGrowth,    p.Attack + 4,    p.AttackGrowth + 1,
                         p.Defence + 2, p.DefenceGrowth, std::min(p.SkillCount + 1, 4),
                         p.Level + 2,   40 + i};
      for (int v : f) b.push_back(uint8_t(v));
    }
    return b;
  }
  // Everything a load may change.
  std::vector<int> State() {
    std::vector<int> s = {form->ScratchFlag, form->ChapterNo, form->ScenarioNo, form->StageNo};
    for (const PDATA& p : form->Roster)
      for (int v : {p.HpMax, p.HpGrowth, p.SpMax, p.SpGrowth, p.Attack, p.AttackGrowth, p.Defence, p.DefenceGrowth,
                    p.SkillCount, p.Level, p.Exp, p.Move, p.TargetPriority})
        s.push_back(v);
    return s;
  }
  // Clicks an answer of the screen now shown: draw a frame with the mouse
  // over it, then click, as the frame loop and the click handler do.
  void Answer(int item) {
    host.MoveMouse(item == 1 ? 30 : 130, 210);
    form->DrawSaveLoadScreen();
    ASSERT_EQ(form->HoverItem, item);
    if (form->GameState == 52)
      form->LoadScreenClick();
    else
      form->SaveScreenClick();
  }
};

TEST_F(SaveLoadTest, SaveWritesEachFieldsLowByteInFileOrder) {
  Prepare();
  // Every field holds its own offset in the file, so a swapped pair shows.
  form->ChapterNo = 1;
  form->ScenarioNo = 2 + 256;  // only the low byte is kept
  form->StageNo = 3;
  for (int i = 0; i < 8; ++i) {
    PDATA& p = form->Roster[i];
    int* f[11] = {&p.HpMax,   &p.HpGrowth,      &p.SpMax,      &p.SpGrowth, &p.Attack, &p.AttackGrowth,
                  &p.Defence, &p.DefenceGrowth, &p.SkillCount, &p.Level,    &p.Exp};
    for (int k = 0; k < 11; ++k) *f[k] = 4 + 11 * i + k;
  }
  for (int state : {50, 51}) {
    SCOPED_TRACE("state " + std::to_string(state));
    form->GameState = state;
    form->SaveGame();
    const std::vector<uint8_t> b = SaveBytes();
    ASSERT_EQ(b.size(), 92u);
    EXPECT_EQ(b[0], state == 50 ? 1 : 2);
    for (size_t j = 1; j < 92; ++j) EXPECT_EQ(b[j], j) << "byte " << j;
  }
  EXPECT_TRUE(host.MessageBoxes.empty());
  // Nothing else is left in the folder (no temporary file).
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir() + "/data")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SaveLoadTest, LoadRestoresTheSavedProgressAndParty) {
  Prepare();
  WriteBytes("data\\mpgo00.onp", GoodSave(1));
  const std::vector<uint8_t> b = GoodSave(1);
  form->ScenarioNo = 40;
  form->LoadGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->ScratchFlag, 1);
  EXPECT_EQ(form->ChapterNo, 2);
  EXPECT_EQ(form->ScenarioNo, 5);
  EXPECT_EQ(form->StageNo, 2);
  for (int i = 0; i < 8; ++i) {
    const PDATA& p = form->Roster[i];
    const int got[11] = {p.HpMax,   p.HpGrowth,      p.SpMax,      p.SpGrowth, p.Attack, p.AttackGrowth,
                         p.Defence, p.DefenceGrowth, p.SkillCount, p.Level,    p.Exp};
    for (int k = 0; k < 11; ++k) EXPECT_EQ(got[k], b[size_t(4 + 11 * i + k)]) << i << "/" << k;
  }
  // What the file does not hold comes from the roster in memory.
  EXPECT_EQ(form->Roster[0].Move, 6);
  EXPECT_EQ(form->Roster[6].TargetPriority, 8);

  // And what the game writes, it reads back unchanged.
  form->GameState = 51;
  form->ScratchFlag = 2;  // what a save on this screen reads back as
  const std::vector<int> before = State();
  form->SaveGame();
  form->FillRoster();
  form->ChapterNo = form->ScenarioNo = form->StageNo = 0;
  form->LoadGame();
  EXPECT_EQ(State(), before);
}

TEST_F(SaveLoadTest, AShortFileSetsOnlyTheFieldsItCovers) {
  Prepare();
  form->ChapterNo = 9;
  form->ScenarioNo = 9;
  form->StageNo = 9;
  WriteBytes("data\\mpgo00.onp", {2, 1, 5, 3, 77, 9});
  form->LoadGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->ScratchFlag, 2);
  EXPECT_EQ(form->ChapterNo, 1);
  EXPECT_EQ(form->ScenarioNo, 5);
  EXPECT_EQ(form->StageNo, 3);
  EXPECT_EQ(form->Roster[0].HpMax, 77);
  EXPECT_EQ(form->Roster[0].HpGrowth, 9);
  EXPECT_EQ(form->Roster[0].SpMax, 10);  // beyond the end: as it was
  EXPECT_EQ(form->Roster[0].Level, 1);
  EXPECT_EQ(form->Roster[7].Level, 10);

  // The whole header and nothing more: the party keeps what it holds.
  form->ScratchFlag = 0;
  WriteBytes("data\\mpgo00.onp", {2, 1, 3, 1});
  form->LoadGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->ScratchFlag, 2);
  EXPECT_EQ(form->ScenarioNo, 3);
  EXPECT_EQ(form->Roster[7].Level, 10);

  // A longer file: the bytes past 92 are not read.
  std::vector<uint8_t> longer = GoodSave();
  longer.resize(200, 0);
  WriteBytes("data\\mpgo00.onp", longer);
  form->LoadGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->ScenarioNo, 5);
}

TEST_F(SaveLoadTest, FilesTheGameCannotGoOnFromAreRefusedWhole) {
  Prepare();
  struct Case {
    const char* what;
    size_t offset;  // a byte of GoodSave, patched
    int value;      // -1 = cut the file to `offset` bytes instead
  };
  const size_t m2 = 4 + 11 * 2;  // party member 2
  const Case cases[] = {
      {"resume kind 0", 0, 0},     {"resume kind 3", 0, 3},     {"resume kind 255", 0, 255},
      {"SkillCount 0", m2 + 8, 0}, {"SkillCount 5", m2 + 8, 5}, {"SkillCount 255", m2 + 8, 255},
      {"Level 0", m2 + 9, 0},      {"Level 52", m2 + 9, 52},    {"Exp 100", m2 + 10, 100},
      {"HpMax 0", m2 + 0, 0},      {"SpMax 100", m2 + 2, 100},  {"stage past scenario", 3, 6},
      {"an empty file", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form->FillRoster();
    form->ScratchFlag = 0;
    form->ChapterNo = form->ScenarioNo = form->StageNo = 0;
    std::vector<uint8_t> b = GoodSave();
    if (c.value < 0)
      b.resize(c.offset);
    else
      b[c.offset] = uint8_t(c.value);
    WriteBytes("data\\mpgo00.onp", b);
    const std::vector<int> before = State();
    host.MessageBoxes.clear();
    form->LoadGame();
    ASSERT_EQ(host.MessageBoxes.size(), 1u);
    EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("ひらけんがな"));
    EXPECT_EQ(State(), before) << "nothing may change";
  }
  // The limits themselves are fine.
  std::vector<uint8_t> b = GoodSave();
  b[m2 + 8] = 4;
  b[m2 + 9] = 51;
  b[m2 + 10] = 99;
  b[m2 + 2] = 99;
  b[3] = b[2];
  WriteBytes("data\\mpgo00.onp", b);
  host.MessageBoxes.clear();
  form->LoadGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->Roster[2].Level, 51);
}

// What a save resumes with is the next scene's script (snr_NN.sx) or the
// next battle's stage (mpgoNN.*), two digits: a scene number past them is
// refused when the file is loaded, not later on a file that is not there.
TEST_F(SaveLoadTest, ASceneNumberPastAnyScriptIsRefusedAtLoad) {
  Prepare();
  const struct {
    const char* what;
    uint8_t kind, scenario, stage;
    bool refused;
  } cases[] = {
      {"scene 255, a scene follows", 2, 255, 2, true},
      {"scene 255, a battle follows", 1, 255, 2, true},
      {"scene and stage 255", 1, 255, 255, true},
      {"scene 99", 2, 99, 2, true},
      {"scene 98, the last whose next has two digits", 2, 98, 98, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    form->FillRoster();
    form->ChapterNo = form->ScenarioNo = form->StageNo = 0;
    std::vector<uint8_t> b = GoodSave(c.kind);
    b[2] = c.scenario;
    b[3] = c.stage;
    WriteBytes("data\\mpgo00.onp", b);
    host.MessageBoxes.clear();
    form->LoadGame();
    if (c.refused) {
      ASSERT_EQ(host.MessageBoxes.size(), 1u);
      EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("ひらけんがな"));
      EXPECT_EQ(form->ScenarioNo, 0) << "nothing may change";
    } else {
      EXPECT_TRUE(host.MessageBoxes.empty());
      EXPECT_EQ(form->ScenarioNo, c.scenario);
    }
  }
}

TEST_F(SaveLoadTest, AFailedLoadGoesBackToTheTitle) {
  Prepare();
  struct Case {
    std::string what;
    bool present;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"no file", false, {}}, {"a hostile file", true, {7, 7, 7, 7}}};
  // A file without its whole header: the resume kind or a counter missing.
  for (size_t size = 0; size < 4; ++size) {
    std::vector<uint8_t> b = GoodSave(1);
    b.resize(size);
    cases.push_back({std::to_string(size) + " bytes", true, b});
  }
  // Whatever earlier screens left in the flag the resume kind is read into:
  // nothing, a click on "MUSIC" in the settings, a save that resumed a scene.
  for (const Case& c : cases) {
    for (int flag : {0, 1, 2}) {
      SCOPED_TRACE(c.what + ", flag " + std::to_string(flag));
      form->FillRoster();
      form->ScratchFlag = flag;
      form->ChapterNo = form->ScenarioNo = form->StageNo = 0;
      std::filesystem::remove(Real("data\\mpgo00.onp"));
      if (c.present) WriteBytes("data\\mpgo00.onp", c.bytes);
      form->OpenLoadScreen();
      form->GameState = 52;
      const std::vector<int> before = State();
      host.MessageBoxes.clear();
      Answer(1);
      ASSERT_EQ(host.MessageBoxes.size(), 1u);
      EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("ひらけんがな"));
      EXPECT_EQ(form->GameState, 2);
      EXPECT_EQ(form->SaveLoadPicture, nullptr);
      EXPECT_EQ(State(), before);
    }
  }
}

TEST_F(SaveLoadTest, NoOnTheLoadScreenTouchesNothing) {
  Prepare();
  WriteBytes("data\\mpgo00.onp", GoodSave());
  form->OpenLoadScreen();
  form->GameState = 52;
  const std::vector<int> before = State();
  Answer(2);
  EXPECT_EQ(form->GameState, 2);
  EXPECT_EQ(form->SaveLoadPicture, nullptr);
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(host.MessageBoxes.empty());
}

TEST_F(SaveLoadTest, AFailedWriteKeepsTheOldSave) {
  Prepare();
  const std::vector<uint8_t> old = GoodSave();
  WriteBytes("data\\mpgo00.onp", old);
  form->GameState = 51;
  form->ScenarioNo = 6;

  // A write that fails half-way: files may grow to 40 bytes only.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  form->SaveGame();
  setrlimit(RLIMIT_FSIZE, &saved);

  ASSERT_EQ(host.MessageBoxes.size(), 1u);
  EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("かけんがな"));
  EXPECT_EQ(SaveBytes(), old);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir() + "/data")) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "no temporary file may stay behind";

  // A folder that is not there at all.
  form->ExeDir = ExeDir() + "nowhere\\";
  form->SaveGame();
  ASSERT_EQ(host.MessageBoxes.size(), 2u);
  EXPECT_EQ(host.MessageBoxes[1], TForm1::SJ("かけんがな"));
}

TEST_F(SaveLoadTest, TheAnswersHitBoxesAreTheirTextCells) {
  Prepare();
  form->OpenSaveScreen();
  form->GameState = 51;
  Bitmap& b = form->BackBuffer;
  const int wy = b.TextWidth(TForm1::SJ("はい")), wn = b.TextWidth(TForm1::SJ("いいえ"));
  const int h = b.TextHeight(TForm1::SJ("はい"));
  ASSERT_LT(20 + wy + 1, 120);
  struct Case {
    int x, y, item;
  };
  const Case cases[] = {
      {20, 200, 1},  {20 + wy, 200 + h, 1},  {19, 210, 0},  {21 + wy, 210, 0},  {30, 199, 0},  {30, 201 + h, 0},
      {120, 200, 2}, {120 + wn, 200 + h, 2}, {119, 210, 0}, {121 + wn, 210, 0}, {320, 400, 0},
  };
  for (const Case& c : cases) {
    host.MoveMouse(c.x, c.y);
    form->DrawSaveLoadScreen();
    EXPECT_EQ(form->HoverItem, c.item) << "at (" << c.x << ", " << c.y << ")";
  }
  // The answer under the mouse shows on a red bar; the other on the picture.
  host.MoveMouse(30, 210);
  form->DrawSaveLoadScreen();
  EXPECT_EQ(b.Pixel(20, 200), plat::clRed);
  EXPECT_EQ(b.Pixel(120, 200), testgame::kSaveColour);  // lc\hozon.lc

  // A click with nothing under the mouse does nothing.
  host.MoveMouse(100, 300);
  form->DrawSaveLoadScreen();
  form->SaveScreenClick();
  EXPECT_EQ(form->GameState, 51);
  EXPECT_NE(form->SaveLoadPicture, nullptr);
  EXPECT_FALSE(std::filesystem::exists(Real("data\\mpgo00.onp")));
}

TEST_F(SaveLoadTest, TheSaveScreenGoesOnWithTheNextScene) {
  Prepare();
  WriteText("sx\\snr_02.sx", {"*00", "!"});
  WriteText("sx\\snr_03.sx", {"*00", "!"});
  form->ScenarioNo = 1;
  form->ChapterNo = 1;
  form->OpenSaveScreen();
  form->GameState = 51;
  Answer(2);  // no save: straight on to script 02
  EXPECT_FALSE(std::filesystem::exists(Real("data\\mpgo00.onp")));
  EXPECT_EQ(form->ScenarioNo, 2);
  EXPECT_EQ(form->GameState, 51);  // script 02 ended on its own save screen
  EXPECT_EQ(form->PresentFrame, 1);
  Answer(1);  // save, then script 03
  EXPECT_EQ(form->ScenarioNo, 3);
  const std::vector<uint8_t> b = SaveBytes();
  ASSERT_EQ(b.size(), 92u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(b[1], 1);
  EXPECT_EQ(b[2], 2);  // loading it plays script 03 again
}

TEST_F(SaveLoadTest, ASaveBeforeABattleResumesWithThatBattle) {
  WriteBattleAssets();
  StageFiles s;
  s.Put(2, 2, 0);
  s.Put(3, 3, 5);
  s.Put(15, 5, 8);
  s.Put(16, 6, 11);
  WriteStage(3, s);
  form->FormCreate();
  host.SetSink(form.get());
  // The save screen before battle 3: two battles and five scenes behind.
  form->StageNo = 2;
  form->ScenarioNo = 5;
  form->ChapterNo = 2;
  form->GameState = 50;
  form->OpenSaveScreen();
  Answer(1);
  EXPECT_EQ(form->GameState, 30);
  EXPECT_EQ(form->StageNo, 3);
  EXPECT_EQ(form->PhaseTimer, 640);
  EXPECT_EQ(form->SaveLoadPicture, nullptr);
  ASSERT_EQ(SaveBytes()[0], 1);

  // Later, from the title: the load screen's "はい" sets up battle 3 again.
  form->StageNo = 7;
  form->ScenarioNo = 9;
  form->OpenLoadScreen();
  form->GameState = 52;
  Answer(1);
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_EQ(form->ScratchFlag, 1);
  EXPECT_EQ(form->StageNo, 3);
  EXPECT_EQ(form->ScenarioNo, 5);
  EXPECT_EQ(form->GameState, 30);
  EXPECT_EQ(form->PhaseTimer, 640);
  EXPECT_EQ(form->SaveLoadPicture, nullptr);
}

}  // namespace
