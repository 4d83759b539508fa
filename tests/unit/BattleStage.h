// Fixtures for battle tests: battle pictures whose pieces each have a colour
// of their own (so a test can tell from a pixel what was drawn where), stage
// files written by the test, and a way into the battle through the save
// screen exactly as the game gets there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BattleInvariants.h"
#include "GameFixture.h"
#include "support/BattleBuilder.h"

namespace battlepics {

using plat::Bitmap;
using plat::RGB;
using plat::TColor;

// Colours of the fixture pictures.
constexpr TColor kStartPicture = RGB(10, 20, 30);
inline TColor MapColour(int no) { return RGB(40 + no, 60, 60); }
inline TColor FaceColour(int column, int kind) { return RGB(column == 0 ? 100 : 150, 10 * kind, 50); }
inline TColor SpriteColour(int frame, int kind) { return RGB(12 * kind, 200, frame == 0 ? 30 : 90); }
inline TColor DigitColour(int d) { return RGB(200, 20 * d, 1); }
constexpr TColor kCursorFrame = RGB(250, 0, 10);
constexpr TColor kCursorMove = RGB(250, 0, 20);
constexpr TColor kMoveMark = RGB(250, 0, 30);
constexpr TColor kRangeMark = RGB(250, 0, 40);
constexpr TColor kTargetMark = RGB(250, 0, 50);
constexpr TColor kDoneMark = RGB(250, 0, 60);
constexpr TColor kPartyBanner = RGB(0, 0, 201);
constexpr TColor kEnemyBanner = RGB(0, 0, 202);
constexpr TColor kPanel = RGB(0, 0, 96);

// A 32 x 32 piece with a key-green border of 2 pixels, so the centre shows
// what was drawn and the border must let the map through.
inline void Piece(Bitmap& b, int x, int y, int w, int h, TColor c) {
  b.FillRect(x, y, x + w, y + h, plat::clLime);
  b.FillRect(x + 2, y + 2, x + w - 2, y + h - 2, c);
}

inline Bitmap Faces() {
  Bitmap b(200, 1800);
  for (int k = 0; k < 18; ++k)
    for (int c = 0; c < 2; ++c) b.FillRect(c * 100, k * 100, c * 100 + 100, k * 100 + 100, FaceColour(c, k));
  return b;
}

inline Bitmap Sprites() {
  Bitmap b(64, 576);
  for (int k = 0; k < 18; ++k)
    for (int f = 0; f < 2; ++f) Piece(b, f * 32, k * 32, 32, 32, SpriteColour(f, k));
  return b;
}

inline Bitmap Digits() {
  Bitmap b(96, 73);
  b.FillRect(0, 0, 96, 73, plat::clLime);
  for (int d = 0; d < 10; ++d) b.FillRect(d * 9, 0, d * 9 + 9, 9, DigitColour(d));
  Piece(b, 0, 41, 32, 32, kCursorFrame);
  Piece(b, 0, 9, 32, 32, kCursorMove);
  Piece(b, 32, 41, 32, 32, kMoveMark);
  Piece(b, 64, 41, 32, 32, kRangeMark);
  Piece(b, 64, 9, 32, 32, kTargetMark);
  // The done mark covers only the middle of the tile: the unit shows around it.
  b.FillRect(32 + 10, 9 + 10, 32 + 22, 9 + 22, kDoneMark);
  return b;
}

inline Bitmap Banners() {
  Bitmap b(150, 150);
  Piece(b, 0, 0, 150, 75, kPartyBanner);
  Piece(b, 0, 75, 150, 75, kEnemyBanner);
  return b;
}

// Menu pictures: every entry (normal and highlighted) its own colour.
inline TColor SelectColour(int sx, int sy) { return RGB(sx / 32 + 1, sy / 32 + 1, 77); }
inline Bitmap Selects() {
  Bitmap b(640, 128);
  for (int y = 0; y < 128; y += 32)
    for (int x = 0; x < 640; x += 32) b.FillRect(x, y, x + 32, y + 32, SelectColour(x, y));
  return b;
}

}  // namespace battlepics

// Cells of a stage's grid files and its map description.
struct StageFiles {
  std::vector<uint8_t> terrain = std::vector<uint8_t>(220, 1);
  std::vector<uint8_t> deploy = std::vector<uint8_t>(220, 255);
  std::vector<std::string> map = {"3", "3"};
  void Put(int x, int y, int code) { deploy[size_t(Cell(x, y))] = uint8_t(code); }
  void Wall(int x, int y) { terrain[size_t(Cell(x, y))] = 255; }
};

class BattleFixture : public GameFixture {
 protected:
  // Every picture, sound and track the battle, its scenes and its ending use;
  // animations off (the battle scene has its own tests) unless asked for.
  void WriteBattleAssets(bool animation = false) {
    using namespace battlepics;
    WriteMinimalAssets();
    WritePicture("lc\\btlset.lc", 640, 480, kStartPicture);
    for (int no : {1, 3, 5}) {
      WritePicture("lc\\btl_mp" + TForm1::ZeroPad(std::to_string(no), 2) + ".lc", 640, 352, MapColour(no));
      WritePicture("lc\\btl_bk" + TForm1::ZeroPad(std::to_string(no), 2) + ".lc", 240, 240, RGB(30, 30, 30));
    }
    WriteBitmap("lc\\bf.lc", Faces());
    WriteBitmap("lc\\u.lc", Sprites());
    WriteBitmap("lc\\select.lc", Selects());
    WriteBitmap("lc\\num.lc", Digits());
    WriteBitmap("lc\\turn.lc", Banners());
    WritePicture("lc\\btl_waku.lc", 640, 480, RGB(5, 5, 5));
    for (int id = 0; animation && id < 50; ++id)
      WritePicture("lc\\ba" + TForm1::ZeroPad(std::to_string(id), 2) + ".lc", 240, 240 * 24, RGB(90, 0, 90));
    for (int k = 0; k < 18; ++k)
      WritePicture("lc\\bd" + TForm1::ZeroPad(std::to_string(k), 2) + ".lc", 240, 240, RGB(0, 90, 90));
    WritePicture("lc\\kati.lc", 640, 480, RGB(255, 255, 0));
    WritePicture("lc\\make.lc", 640, 480, RGB(60, 0, 0));
    for (const char* t : {"3", "11", "12"}) {
      WriteMidi(std::string("mus\\vl_") + t + ".mid", 60000);
      WriteMidi(std::string("mus\\vl_") + t + "gm.mid", 60000);
    }
    // full screen off, the richer music set, sounds on, animation as asked
    WriteBytes("data\\mpgo00.ask", {0, 2, 1, uint8_t(animation ? 1 : 0)});
  }

  void WriteStage(int stage, const StageFiles& s) {
    const std::string nn = TForm1::ZeroPad(std::to_string(stage), 2);
    WriteBytes("data\\mpgo" + nn + ".drm", s.terrain);
    WriteBytes("data\\mpgo" + nn + ".hzk", s.deploy);
    WriteText("data\\mpgo" + nn + ".aik", s.map);
  }

  // Boots the game straight onto the save screen that comes before battle
  // `stage` (StageNo one below it), as the end of a story scene leaves it.
  void BootToSaveScreen(int stage) {
    TForm1* f = form.get();
    plat::HeadlessHost* h = &host;
    host.Start([f, h, stage] {
      f->FormCreate();
      f->StageNo = stage - 1;
      f->OpenSaveScreen();
      f->GameState = 50;
      h->Run(*f);
    });
    ASSERT_TRUE(RunUntilState(50, 5000));
    host.RunFor(200);  // a frame has drawn the screen
  }

  // Answers "いいえ" (no save) on the save screen: the battle set-up runs.
  void AnswerNo() { host.Click(130, 212); }

  // Boots onto the save screen and answers it; true once the party's banner runs.
  bool StartBattle(int stage) {
    BootToSaveScreen(stage);
    AnswerNo();
    return RunUntilState(30, 20000);
  }

  // Runs the game frame by frame until cond() holds, checking the battle's
  // invariants after every frame. Returns false (with a test failure for a
  // broken invariant) when cond() does not hold within maxFrames.
  template <class Cond>
  bool FramesUntil(Cond cond, int maxFrames = 400) {
    for (int i = 0; i < maxFrames; ++i) {
      if (cond()) return true;
      RunFrames(1);
      if (InBattle()) {
        const std::string broken = CheckBattleInvariants(*form);
        if (!broken.empty()) {
          ADD_FAILURE() << "after a frame in state " << form->GameState << ": " << broken;
          return false;
        }
      }
    }
    return cond();
  }

  bool InBattle() const {
    const int s = form->GameState;
    return (s >= 5 && s <= 15) || s == 30 || s == 31 || s == 40 || s == 42;
  }

  // Lets n more screen updates happen and parks the game at the next one:
  // in battle that is the end of a frame, after BattleFrame has run.
  bool RunFrames(int n) {
    const size_t target = host.Presents.size() + size_t(n);
    return host.RunUntil([&] { return host.Presents.size() >= target; }, uint32_t(200 * n + 2000));
  }

  static int TileX(int x) { return x * 32 + 16; }
  static int TileY(int y) { return y * 32 + 16; }
};

// A battle built in memory, driven by calling the game's battle functions
// directly from the test thread (the host is not started): frame-exact tests
// of the controller and the commands.
class BattleBoard : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};
  battletest::BattleBuilder<TForm1> board{form};

  void SetUp() override {
    Form1 = &form;
    form.ExeDir = "/nonexistent\\";
    form.BackBuffer.SetSize(640, 480);
    form.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
    form.BackBuffer.Canvas.FontSize = 14;
    form.BackBuffer.Canvas.FontColor = plat::clWhite;
    form.PanelFrame.SetSize(640, 128);
    form.PanelFrame.FillRect(0, 0, 640, 128, battlepics::kPanel);
    form.FaceSheet = battlepics::Faces();
    form.MapPicture = std::make_unique<plat::Bitmap>(640, 352);
    form.MapPicture->FillRect(0, 0, 640, 352, battlepics::MapColour(1));
    Keyed(battlepics::Sprites(), form.UnitSprites, form.UnitSpritesMask);
    Keyed(battlepics::Digits(), form.DigitSheet, form.DigitSheetMask);
    Keyed(battlepics::Banners(), form.TurnBanner, form.TurnBannerMask);
    form.SelectSheet = std::make_unique<plat::Bitmap>(battlepics::Selects());
    form.FillSkills();
    form.FillRoster();
    form.AnimationOn = 0;
    form.Options.MakeDesigned();  // the designed game, as every headless game starts
    board.Open().ClearUnits();
  }
  void TearDown() override { Form1 = nullptr; }

  static void Keyed(const plat::Bitmap& p, std::unique_ptr<plat::Bitmap>& orL, std::unique_ptr<plat::Bitmap>& andL) {
    orL = std::make_unique<plat::Bitmap>();
    andL = std::make_unique<plat::Bitmap>();
    plat::BrushCopy(*orL, p, plat::clLime, plat::clBlack);
    plat::BrushCopy(*andL, p, plat::clLime, plat::clWhite);
  }

  // A party unit copied from its roster row, or an enemy of `kind` with
  // plain statistics and skill `skill` in slot 0.
  PDATA& Place(int slot, int kind, int x, int y, int skill = 32) {
    PDATA& u = kind < 8 ? board.Party(slot, kind, x, y) : board.Put(slot, kind, Enemy(slot, skill), x, y);
    u.Hp = u.HpMax;
    u.Sp = u.SpMax;
    u.Acted = 0;
    board.Recount();
    return u;
  }

  static PDATA Enemy(int slot, int skill) {
    PDATA u;
    u.Name = TForm1::SJ("敵") + std::to_string(slot);
    u.HpMax = u.Hp = 20;
    u.Attack = 15;
    u.Defence = 2;
    u.Level = 2;
    u.Exp = 20;
    u.Move = 4;
    u.SkillCount = 1;
    u.Skill[0] = skill;
    return u;
  }

  void Mouse(int px, int py) { host.MoveMouse(px, py); }
  void MouseTile(int x, int y) { host.MoveMouse(x * 32 + 16, y * 32 + 16); }

  // One frame; the battle's invariants must hold after it.
  void Frame() {
    form.BattleFrame();
    const std::string broken = CheckBattleInvariants(form);
    ASSERT_EQ(broken, "") << "after a frame ending in state " << form.GameState;
  }

  plat::TColor At(int x, int y) const { return form.BackBuffer.Pixel(x, y); }
  // Centre of tile (x, y) on the back buffer.
  plat::TColor TileAt(int x, int y) const { return At(x * 32 + 16, y * 32 + 16); }
};
