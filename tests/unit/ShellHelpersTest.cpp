// Naming and drawing helpers shared by every screen, and the compiled-in pictures.
#include <gtest/gtest.h>

#include <set>

#include "ShellFixture.h"
#include "app/Resources.h"

using namespace shelltest;
using plat::RGB;

TEST(ShellZeroPad, PadsToWidthAndNeverCuts) {
  struct Case {
    const char* text;
    int width;
    const char* expected;
  } cases[] = {
      {"7", 2, "07"}, {"12", 2, "12"}, {"123", 2, "123"}, {"5", 3, "005"},
      {"", 2, "00"},  {"9", 0, "9"},   {"42", -1, "42"},
  };
  for (const Case& c : cases) EXPECT_EQ(TForm1::ZeroPad(c.text, c.width), c.expected) << c.text << " width " << c.width;
}

TEST(ShellSJ, ConvertsTheGamesTextsToShiftJis) {
  // 開 = 8A4A, 始 = 8E6E in Shift-JIS.
  EXPECT_EQ(TForm1::SJ("開始"), std::string("\x8A\x4A\x8E\x6E"));
  EXPECT_EQ(TForm1::SJ("RETURN"), "RETURN");
  // A second call answers from the cache with the same bytes.
  EXPECT_EQ(TForm1::SJ("開始"), TForm1::SJ("開始"));
  const std::string runtime = std::string("設") + "定";
  EXPECT_EQ(TForm1::SJ(runtime.c_str()), plat::ToSjis("設定"));
}

// A 5x1 picture: key green, black, white, green 254, blue.
class ShellKeyed : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Bitmap p(5, 2);
    const plat::TColor row[5] = {plat::clLime, plat::clBlack, plat::clWhite, RGB(0, 254, 0), RGB(10, 20, 200)};
    for (int x = 0; x < 5; ++x) {
      p.SetPixel(x, 0, row[x]);
      p.SetPixel(x, 1, row[4 - x]);
    }
    path = (folder.dir / "lc/key.lc").string();
    ASSERT_TRUE(p.SaveToFile(path));
  }
  GameFolder folder;
  std::string path;
  plat::HeadlessHost host;
};

TEST_F(ShellKeyed, KeyGreenShowsTheBackgroundAndEveryOtherColourIsDrawn) {
  TForm1 form(host);
  plat::Bitmap orLayer, andLayer;
  form.LoadKeyedPair(orLayer, andLayer, path);
  ASSERT_EQ(orLayer.Width(), 5);
  ASSERT_EQ(andLayer.Height(), 2);

  plat::Bitmap dest(8, 4);
  dest.FillRect(0, 0, 8, 4, plat::clRed);
  TForm1::DrawKeyed(dest, orLayer, andLayer, 1, 1, 5, 2, 0, 0);
  EXPECT_EQ(dest.Pixel(1, 1), plat::clRed);  // pure green lets the red through
  EXPECT_EQ(dest.Pixel(2, 1), plat::clBlack);
  EXPECT_EQ(dest.Pixel(3, 1), plat::clWhite);
  EXPECT_EQ(dest.Pixel(4, 1), RGB(0, 254, 0));  // almost green is a colour
  EXPECT_EQ(dest.Pixel(5, 1), RGB(10, 20, 200));
  EXPECT_EQ(dest.Pixel(5, 2), plat::clRed);
  EXPECT_EQ(dest.Pixel(1, 2), RGB(10, 20, 200));
  EXPECT_EQ(dest.Pixel(0, 0), plat::clRed);  // outside the rectangle untouched
  EXPECT_EQ(dest.Pixel(6, 1), plat::clRed);
}

TEST_F(ShellKeyed, PartRectanglesAndClippingAtTheEdges) {
  TForm1 form(host);
  plat::Bitmap orLayer, andLayer;
  form.LoadKeyedPair(orLayer, andLayer, path);
  plat::Bitmap dest(3, 3);
  dest.FillRect(0, 0, 3, 3, plat::clRed);
  // Source (2,0)..(4,0) drawn at (1,0): white, green 254 and (cut off) blue.
  TForm1::DrawKeyed(dest, orLayer, andLayer, 1, 0, 3, 1, 2, 0);
  EXPECT_EQ(dest.Pixel(0, 0), plat::clRed);
  EXPECT_EQ(dest.Pixel(1, 0), plat::clWhite);
  EXPECT_EQ(dest.Pixel(2, 0), RGB(0, 254, 0));
  // Entirely outside: nothing changes, nothing breaks.
  TForm1::DrawKeyed(dest, orLayer, andLayer, -10, 5, 5, 2, 0, 0);
  EXPECT_EQ(dest.Pixel(0, 2), plat::clRed);
}

TEST_F(ShellKeyed, MissingPictureRaisesAnErrorNamingIt) {
  TForm1 form(host);
  plat::Bitmap orLayer, andLayer;
  try {
    form.LoadKeyedPair(orLayer, andLayer, folder.ExeDir() + "lc\\nothere.lc");
    FAIL() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("nothere.lc"), std::string::npos) << e.what();
  }
}

TEST(ShellResources, SizesHotSpotsAndColours) {
  const plat::Bitmap logo = res::Logo();
  EXPECT_EQ(logo.Width(), 300);
  EXPECT_EQ(logo.Height(), 50);
  // The logo is a picture, not a blank: bright lettering on a dark ground.
  int bright = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 300; ++x)
      if (((logo.Pixel(x, y) >> 16) & 255) > 200) ++bright;
  EXPECT_GT(bright, 500);
  EXPECT_LT(bright, 300 * 50 / 3);
  EXPECT_EQ(logo.Pixel(299, 0) & 0xE0E0E0, 0u);  // dark corner blends into black

  for (const plat::Bitmap& cursor : {res::ClickCursor(), res::SkipCursor()}) {
    ASSERT_EQ(cursor.Width(), 32);
    ASSERT_EQ(cursor.Height(), 32);
    std::set<plat::TColor> colours;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) colours.insert(cursor.Pixel(x, y));
    EXPECT_EQ(colours, (std::set<plat::TColor>{plat::clBlack, plat::clWhite, plat::clLime}));
  }
  // The hot spots lie on the cursor's drawing, not on a transparent pixel.
  EXPECT_NE(res::ClickCursor().Pixel(res::ClickHotX, res::ClickHotY), plat::clLime);
  EXPECT_NE(res::SkipCursor().Pixel(res::SkipHotX, res::SkipHotY), plat::clLime);

  const plat::Bitmap icon = res::Icon();
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Pixel(0, 0), plat::clLime);    // rounded corner
  EXPECT_NE(icon.Pixel(16, 16), plat::clLime);  // the lantern
}
