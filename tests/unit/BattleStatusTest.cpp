// The unit status panel: face choice, the texts and where they stand. The
// reference drawing places the literal texts by the layout rules, measuring
// them with the same canvas.
#include "BattleStage.h"

namespace {

using namespace battlepics;

// Checks the unit status panel by drawing it twice. Each test places a unit, overwrites its fields
// and calls Draw, which has the game paint the panel into the back buffer. Reference then builds
// the expected panel from literal strings, and Differences counts the pixels that disagree. The
// face test skips the reference and probes single pixels instead.
class BattleStatusTest : public BattleBoard {
 protected:
  // The panel as it must look: face, then the lines at their measured places.
  plat::Bitmap Reference(int faceColumn, int kind, const std::string& name, const std::vector<std::string>& line2,
                         const std::vector<std::string>& line3, const std::string& exp, const std::string& level) {
    plat::Bitmap b(640, 480);
    // Text is measured and drawn with the back buffer's own canvas, so the font settings match the
    // game's and the measured positions can be compared pixel for pixel.
    b.Canvas = form.BackBuffer.Canvas;
    plat::BitBlt(b, 0, 352, 640, 128, form.PanelFrame, 0, 0);
    // faceColumn is a pixel offset into the face sheet, 0 or 100, not a column index.
    plat::BitBlt(b, 10, 366, 100, 100, form.FaceSheet, faceColumn, kind * 100);
    const std::string n = TForm1::SJ(name.c_str());
    b.TextOut(145, 369, TForm1::SJ("【") + n + TForm1::SJ("】"));
    int y = 369 + b.TextHeight(n) + 5, x = 145, h = 0;
    for (const std::string& t : line2) {
      const std::string s = TForm1::SJ(t.c_str());
      b.TextOut(x, y, s);
      // Each entry starts 20 pixels after the measured end of the one before, so a fourth HP digit
      // pushes attack and move to the right.
      x += b.TextWidth(s) + 20;
      h = b.TextHeight(s);
    }
    y += h + 5;
    x = 145;
    int lastX = x;
    for (const std::string& t : line3) {
      const std::string s = TForm1::SJ(t.c_str());
      b.TextOut(x, y, s);
      // Taken before x advances, so after the loop it holds the left edge of the last entry rather
      // than the space after it.
      lastX = x;
      x += b.TextWidth(s) + 20;
      h = b.TextHeight(s);
    }
    y += h + 5;
    if (!exp.empty()) b.TextOut(lastX, y, exp);  // under the defence entry
    b.TextOut(145, y, level);
    return b;
  }

  void Draw(int slot) {
    // Tests draw more than once, so the buffer is wiped first; text left from an earlier draw
    // would count as a difference.
    form.BackBuffer.FillRect(0, 0, 640, 480, plat::clBlack);
    plat::BitBlt(form.BackBuffer, 0, 352, 640, 128, form.PanelFrame, 0, 0);
    form.ShowUnitStatus(slot);
  }

  static int Differences(const plat::Bitmap& a, const plat::Bitmap& b) {
    int n = 0;
    // Only the panel's rows, 352 to 479, are compared; the area above is not part of the
    // reference.
    for (int y = 352; y < 480; ++y)
      for (int x = 0; x < 640; ++x) n += a.Pixel(x, y) != b.Pixel(x, y);
    return n;
  }
};

TEST_F(BattleStatusTest, PartyUnitLinesFollowTheTextActuallyDrawn) {
  PDATA& u = Place(0, 0, 3, 3);
  u.Name = TForm1::SJ("レオン");
  u.Hp = u.HpMax = 30;
  u.Attack = 20;
  u.Move = 6;
  u.Sp = 4;
  u.SpMax = 12;
  u.Defence = 15;
  u.Exp = 7;
  u.Level = 5;
  Draw(0);
  const plat::Bitmap want = Reference(0, 0, "レオン", {"体力  030 / 030", "攻撃  020", "移動  6"},
                                      {"技力  004 / 012", "防御  015"}, "EXP.  007", "LEVEL  05");
  EXPECT_EQ(Differences(form.BackBuffer, want), 0);
  // The same panel without EXP must differ, which proves the comparison notices a missing entry.
  const plat::Bitmap noExp = Reference(0, 0, "レオン", {"体力  030 / 030", "攻撃  020", "移動  6"},
                                       {"技力  004 / 012", "防御  015"}, "", "LEVEL  05");
  EXPECT_GT(Differences(form.BackBuffer, noExp), 0) << "the EXP entry was not drawn";
}

TEST_F(BattleStatusTest, EnemyShowsAllItsDigitsAndNoExperience) {
  PDATA& e = Place(1, 17, 10, 5);
  e.Name = TForm1::SJ("霧の王");
  e.Hp = e.HpMax = 777;
  e.Sp = e.SpMax = 99;
  e.Attack = 120;
  e.Defence = 80;
  e.Move = 0;
  e.Level = 1;
  e.Exp = 100;
  Draw(1);
  const plat::Bitmap want = Reference(0, 17, "霧の王", {"体力  777 / 777", "攻撃  120", "移動  0"},
                                      {"技力  099 / 099", "防御  080"}, "", "LEVEL  01");
  EXPECT_EQ(Differences(form.BackBuffer, want), 0);

  // A value past three digits is shown whole.
  e.Hp = 1000;
  Draw(1);
  const plat::Bitmap big = Reference(0, 17, "霧の王", {"体力  1000 / 777", "攻撃  120", "移動  0"},
                                     {"技力  099 / 099", "防御  080"}, "", "LEVEL  01");
  EXPECT_EQ(Differences(form.BackBuffer, big), 0);
}

TEST_F(BattleStatusTest, HurtFaceFromAQuarterOfHpDown) {
  struct Case {
    int hp, hpMax, column;
  } cases[] = {{7, 30, 100}, {8, 30, 0}, {30, 30, 0}, {0, 30, 100}, {1, 3, 0}, {0, 3, 100}};
  PDATA& u = Place(0, 2, 0, 0);
  for (const Case& c : cases) {
    u.Hp = c.hp;
    u.HpMax = c.hpMax;
    Draw(0);
    EXPECT_EQ(At(15, 371), FaceColour(c.column, 2)) << c.hp << " of " << c.hpMax;
    // The face covers x 10 to 109 and y 366 to 465, so this is its last pixel, while x = 9 must
    // still be panel.
    EXPECT_EQ(At(109, 465), FaceColour(c.column, 2));
    EXPECT_EQ(At(9, 371), kPanel);
  }
}

}  // namespace
