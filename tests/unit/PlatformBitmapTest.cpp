// Bitmaps: block copies with clipping and raster operations, brush copy,
// keyed drawing, BMP loading (the BMP suite) and saving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PngFile.h"
#include "platform/Platform.h"

using plat::Bitmap;
using plat::Rop;
using plat::TColor;

namespace {

// A w x h bitmap whose pixel (x, y) is base + x * 16 + y (distinct per pixel).
Bitmap Pattern(int w, int h, TColor base) {
  // The step of 16 per column keeps pixels distinct only while h is at most 16: at height 17, (0,
  // 16) would equal (1, 0). With base 0x100000, pixel (2, 3) is 0x100000 + 32 + 3 = 0x100023.
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, base + TColor(x * 16 + y));
  return b;
}

Bitmap Filled(int w, int h, TColor c) {
  Bitmap b(w, h);
  b.FillRect(0, 0, w, h, c);
  return b;
}

// An empty result means the suite's folder is absent, and the suite tests turn that into a skip
// rather than a failure. VELMORA_SHARED_DIR has to be a string literal, because the skip messages
// join it to their text at compile time.
std::string SuiteDir() {
  const std::string d = std::string(VELMORA_SHARED_DIR) + "/testdata/bmpsuite";
  return std::filesystem::is_directory(d) ? d : std::string();
}

}  // namespace

// ---- block copies

struct BlitCase {
  const char* name;
  // The call as made: x, y, w, h in the destination and sx, sy in the source, before clipping. The
  // two may be negative or reach past the edges.
  int x, y, w, h, sx, sy;
  // expected copied rectangle in destination coordinates and its source origin
  int dl, dt, dr, db, srcX, srcY;
};

// Test names and failure reports name the case, the same in every build.
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BitBltClip : public ::testing::TestWithParam<BlitCase> {};

// Checks the whole destination, not just the copied part, so a pixel written outside the expected
// overlap fails as surely as one missing inside it.
TEST_P(BitBltClip, CopiesExactlyTheOverlap) {
  const BlitCase& c = GetParam();
  // Pattern's values start at 0x100000 and the destination is filled with 0x000001, so a copied
  // pixel can never pass for an untouched one.
  const Bitmap src = Pattern(8, 6, 0x100000);
  Bitmap dst = Filled(10, 7, 0x000001);
  plat::BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy);
  for (int y = 0; y < dst.Height(); ++y)
    for (int x = 0; x < dst.Width(); ++x) {
      // dr and db are exclusive. A case with an all-zero rectangle is therefore inside nowhere,
      // and the destination must stay exactly as filled.
      const bool inside = x >= c.dl && x < c.dr && y >= c.dt && y < c.db;
      // Clipping at the left or top must move the source origin by the same amount. For x = -2, y
      // = -1 and size 5 x 4, two columns and one row are lost, so destination (0, 0) shows source
      // (2, 1) and the copy ends before (3, 3).
      const TColor want = inside ? src.Pixel(c.srcX + x - c.dl, c.srcY + y - c.dt) : 0x000001;
      ASSERT_EQ(dst.Pixel(x, y), want) << c.name << " at " << x << "," << y;
    }
}

// The expected rectangles rest on the 8 x 6 source and 10 x 7 destination of the test above;
// changing either size means working them out again. For example, source origin (5, 4) leaves 8 -
// 5 = 3 columns and 6 - 4 = 2 rows to copy.
INSTANTIATE_TEST_SUITE_P(Cases, BitBltClip,
                         ::testing::Values(BlitCase{"inside", 1, 1, 3, 2, 2, 3, 1, 1, 4, 3, 2, 3},
                                           BlitCase{"dest left/top outside", -2, -1, 5, 4, 0, 0, 0, 0, 3, 3, 2, 1},
                                           BlitCase{"dest right/bottom outside", 8, 5, 5, 5, 0, 0, 8, 5, 10, 7, 0, 0},
                                           BlitCase{"source negative origin", 3, 3, 4, 3, -2, -1, 5, 4, 7, 6, 0, 0},
                                           BlitCase{"source past its edge", 0, 0, 10, 10, 5, 4, 0, 0, 3, 2, 5, 4},
                                           BlitCase{"wholly outside", 20, 0, 5, 5, 0, 0, 0, 0, 0, 0, 0, 0},
                                           BlitCase{"zero size", 1, 1, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0},
                                           BlitCase{"negative size", 1, 1, -3, 3, 0, 0, 0, 0, 0, 0, 0, 0}),
                         [](const auto& info) {
                           // GoogleTest takes only letters, digits and underscores in a parameter
                           // name, and the names must differ. "dest left/top outside" becomes
                           // "dest_left_top_outside".
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Besides mixed bits, the cases hold the two neutral sources: And with white and Or with black
// both leave the destination alone, which keyed drawing depends on.
TEST(BitBlt, AndOrCombineEachPixelBitwise) {
  struct {
    Rop rop;
    TColor dst, src, want;
  } cases[] = {
      {Rop::Copy, 0x123456, 0xABCDEF, 0xABCDEF}, {Rop::And, 0xF0F0F0, 0x3C3C3C, 0x303030},
      {Rop::And, 0xFF00FF, 0xFFFFFF, 0xFF00FF},  {Rop::Or, 0x0F0000, 0x00F00F, 0x0FF00F},
      {Rop::Or, 0x123456, 0x000000, 0x123456},
  };
  for (const auto& c : cases) {
    Bitmap d = Filled(3, 3, c.dst);
    plat::BitBlt(d, 0, 0, 3, 3, Filled(3, 3, c.src), 0, 0, c.rop);
    EXPECT_EQ(d.Pixel(1, 1), c.want) << int(c.rop);
  }
}

// The block is both read and written, so a copy in the wrong row or column order would read pixels
// it had already replaced.
TEST(BitBlt, OverlappingCopyWithinOneBitmap) {
  for (int dy : {-2, 0, 2})
    for (int dx : {-2, 0, 2}) {
      Bitmap b = Pattern(8, 8, 0);
      const Bitmap before = b;
      // Offsets of 2 against a 4 x 4 block leave part of it overlapping. The target spans 0..3 at
      // the least and 4..7 at the most, so it stays inside the 8 x 8 bitmap and clipping plays no
      // part.
      plat::BitBlt(b, 2 + dx, 2 + dy, 4, 4, b, 2, 2);
      // The expected pixels come from the copy taken beforehand, since b's own source area may
      // have been overwritten by now.
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
          ASSERT_EQ(b.Pixel(2 + dx + x, 2 + dy + y), before.Pixel(2 + x, 2 + y)) << dx << "," << dy;
    }
}

TEST(BrushCopy, ReplacesOnlyTheExactKey) {
  Bitmap src(4, 1);
  src.SetPixel(0, 0, plat::clLime);
  // One step away from the key in green: a match with some tolerance would wrongly replace it.
  src.SetPixel(1, 0, plat::RGB(0, 254, 0));
  src.SetPixel(2, 0, plat::clBlack);
  src.SetPixel(3, 0, plat::clWhite);
  // Starts at 1 x 1 on purpose: BrushCopy has to give the destination the source's size, not clip
  // to what was there.
  Bitmap dst(1, 1);
  plat::BrushCopy(dst, src, plat::clLime, plat::clRed);
  ASSERT_EQ(dst.Width(), 4);
  EXPECT_EQ(dst.Pixel(0, 0), plat::clRed);
  EXPECT_EQ(dst.Pixel(1, 0), plat::RGB(0, 254, 0));
  EXPECT_EQ(dst.Pixel(2, 0), plat::clBlack);
  EXPECT_EQ(dst.Pixel(3, 0), plat::clWhite);
}

TEST(KeyedDrawing, AndLayerThenOrLayerLeavesKeyTransparentAndColoursExact) {
  // The keyed pair: OR layer = key -> black, AND layer = key -> white.
  Bitmap pic(5, 1);
  // Black and white are the colours of the two layers' holes, and the near-key green must count as
  // a plain colour. Each of them has to come out opaque.
  const TColor colours[5] = {plat::clLime, plat::clBlack, plat::clWhite, plat::RGB(0, 254, 0), 0x123456};
  for (int x = 0; x < 5; ++x) pic.SetPixel(x, 0, colours[x]);
  Bitmap orLayer, andLayer;
  plat::BrushCopy(orLayer, pic, plat::clLime, plat::clBlack);
  plat::BrushCopy(andLayer, pic, plat::clLime, plat::clWhite);
  for (TColor background : {plat::clRed, plat::clBlack, plat::clWhite, TColor(0x5A5A5A)}) {
    Bitmap dst = Filled(7, 3, background);
    // At the key, background & white | black gives the background back. Elsewhere (background & c)
    // | c is c whatever lies below: 0x5A5A5A & 0x123456 is 0x121052, and or-ing 0x123456 restores
    // 0x123456.
    plat::BitBlt(dst, 1, 1, 5, 1, andLayer, 0, 0, Rop::And);
    plat::BitBlt(dst, 1, 1, 5, 1, orLayer, 0, 0, Rop::Or);
    EXPECT_EQ(dst.Pixel(1, 1), background);  // the key shows what was below
    for (int x = 1; x < 5; ++x) EXPECT_EQ(dst.Pixel(1 + x, 1), colours[x]) << x;
    // Columns 0 and 6 lie just beside the five drawn ones, so they show a copy that runs one pixel
    // too far.
    EXPECT_EQ(dst.Pixel(0, 1), background);
    EXPECT_EQ(dst.Pixel(6, 1), background);
  }
}

TEST(Bitmap, SetSizeKeepsOldPixelsAndBlackensNewOnes) {
  Bitmap b = Pattern(3, 2, 0x10);
  b.SetSize(4, 3);
  // The old corner pixel must keep its coordinates although the row length went from 3 to 4;
  // moving the memory as one block would shift the second row.
  EXPECT_EQ(b.Pixel(2, 1), TColor(0x10 + 2 * 16 + 1));
  EXPECT_EQ(b.Pixel(3, 0), 0u);
  EXPECT_EQ(b.Pixel(0, 2), 0u);
  // A negative width is taken as no picture at all, even with a positive height.
  b.SetSize(-1, 5);
  EXPECT_TRUE(b.Empty());
}

// ---- BMP files

TEST(BmpFile, SaveThenLoadGivesTheSamePixels) {
  const std::string path = std::filesystem::temp_directory_path() / "velmora-bmp-roundtrip.bmp";
  // BMP rows are padded to a multiple of four bytes. At 24 bits a pixel, widths 1, 2 and 3 would
  // need 1, 2 and 3 bytes of padding and 640 none, so the widths cover the different row endings.
  for (int w : {1, 2, 3, 5, 640}) {
    const Bitmap b = Pattern(w, 3, 0x203040);
    ASSERT_TRUE(b.SaveToFile(path));
    Bitmap back;
    back.LoadFromFile(path);
    ASSERT_EQ(back.Width(), w);
    ASSERT_EQ(back.Height(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(back.Pixel(x, y), b.Pixel(x, y)) << w << ":" << x << "," << y;
  }
  std::filesystem::remove(path);
}

// A picture loaded again from the same file keeps what it holds only while
// both are unchanged: a file written anew, or a picture drawn on since, is
// read again; each load gives the file's pixels, never stale ones.
TEST(BmpFile, LoadingAgainGivesTheFilesPixelsWhateverChanged) {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/velmora-reload-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string path = std::string(tmpl) + "/p.bmp";
  // Each column is c plus its x, so a single pixel tells both which file version and which column
  // it came from: 0x102033 is column 3 of the first version.
  auto picture = [](int w, TColor c) {
    Bitmap b(w, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, c + TColor(x));
    return b;
  };
  ASSERT_TRUE(picture(4, 0x102030).SaveToFile(path));
  Bitmap b;
  b.LoadFromFile(path);
  // Kept to be assigned back later, when the file at the path no longer holds these pixels.
  const Bitmap first = b;
  b.LoadFromFile(path);  // unchanged, both
  EXPECT_EQ(b.Pixel(3, 2), 0x102033u);
  b.SetPixel(1, 1, 0xFFFFFF);  // the picture drawn on
  b.LoadFromFile(path);
  EXPECT_EQ(b.Pixel(1, 1), 0x102031u);
  // The file made anew (written beside and renamed, as the content build
  // does), of the same size and maybe within the same clock tick.
  ASSERT_TRUE(picture(4, 0x405060).SaveToFile(path + ".new"));
  // The rename puts a different file at the same path. Size and perhaps time stamp match the old
  // one, so those two alone cannot show that the content changed.
  std::filesystem::rename(path + ".new", path);
  b.LoadFromFile(path);
  EXPECT_EQ(b.Pixel(1, 1), 0x405061u);
  // Another file's picture assigned in between, then the first file again.
  b = first;
  // b again holds the first version's pixels while the path now gets a third one, five wide. The
  // load must go by the file, and take over its width as well.
  ASSERT_TRUE(picture(5, 0x708090).SaveToFile(path + ".new"));
  std::filesystem::rename(path + ".new", path);
  b.LoadFromFile(path);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Pixel(4, 0), 0x708094u);
  std::filesystem::remove_all(tmpl);
}

TEST(BmpFile, MissingOrBadFileThrowsNamingTheGamePath) {
  Bitmap b(2, 2);
  try {
    // The folder is written with a slash and the rest with backslashes, as game paths are; the
    // message must keep the backslash form.
    b.LoadFromFile("/nonexistent-velmora\\lc\\title.lc");
    FAIL() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("lc\\title.lc"), std::string::npos) << e.what();
  }
  // The signature is right but the data ends inside the 14-byte file header, so the loader has to
  // check the length and not only the first two bytes.
  const uint8_t junk[] = {'B', 'M', 1, 2, 3};
  EXPECT_THROW(b.LoadFromMemory(junk, sizeof junk, "junk"), plat::Error);
  EXPECT_THROW(b.LoadFromMemory(junk, 0, "empty"), plat::Error);
  EXPECT_EQ(b.Width(), 2);  // a failed load leaves the bitmap as it was
}

#ifdef VELMORA_HAVE_PNG

// A screenshot is the picture shown, pixel for pixel, in the user's picture
// folder for the game, named by the time; a second one in the same second
// gets a name of its own; an unwritable folder is a failure, not a crash.
TEST(Screenshot, WrittenAsAPngEqualToThePictureAndNamedByTheTime) {
  char tmpl[] = "/tmp/velmora-shots-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  // Points the picture folder at the temporary one, so that the test's files do not land among the
  // user's own pictures.
  setenv("XDG_PICTURES_DIR", dir.c_str(), 1);
  Bitmap b(640, 480);
  // Red follows x, green follows y and blue their product, so swapped channels, a flipped picture
  // or exchanged axes would all show in the comparison.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) b.SetPixel(x, y, plat::RGB(x & 255, y & 255, (x * y) & 255));
  EXPECT_EQ(plat::ScreenshotFolder(), dir + "/velmora");
  const std::string first = plat::SaveScreenshot(b);
  const std::string second = plat::SaveScreenshot(b);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  // rfind with position 0 can match only at the start, so this tests the prefix. The rest of the
  // name depends on the clock and is left open.
  EXPECT_EQ(first.rfind(dir + "/velmora/velmora_", 0), 0u) << first;
  Bitmap back;
  ASSERT_TRUE(pngfile::Read(first, back));
  ASSERT_EQ(back.Width(), 640);
  ASSERT_EQ(back.Height(), 480);
  EXPECT_TRUE(std::equal(b.Pixels(), b.Pixels() + 640 * 480, back.Pixels()));

  // /proc takes no new folders, so the write is bound to fail; the failure is reported as an empty
  // path.
  setenv("XDG_PICTURES_DIR", "/proc/velmora-none", 1);
  EXPECT_EQ(plat::SaveScreenshot(b), "");
  unsetenv("XDG_PICTURES_DIR");
  const char* home = std::getenv("HOME");
  // Copied before HOME is set, because the text getenv points to may change with setenv.
  // Afterwards the pointer serves only to tell whether HOME was set at all.
  const std::string oldHome = home ? home : "";
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(plat::ScreenshotFolder(), "/home/someone/Pictures/velmora");
  if (home)
    setenv("HOME", oldHome.c_str(), 1);
  else
    unsetenv("HOME");
  std::filesystem::remove_all(dir);
}
#endif

// One file of the suite's g folder and what it must decode to. Several files share a reference,
// since they store the same picture in different ways, such as pal8.bmp, pal8rle.bmp and
// pal8topdown.bmp.
struct SuiteGood {
  const char* file;
  const char* reference;  // PNG in expected/
  int w, h;
  int tolerance;  // per colour byte (16-bit sources round differently)
};

void PrintTo(const SuiteGood& c, std::ostream* os) { *os << c.file; }

class BmpSuiteGood : public ::testing::TestWithParam<SuiteGood> {};

// Size is checked in every build, pixels only when PNG reading is built in, as the references are
// PNG files.
TEST_P(BmpSuiteGood, LoadsWithItsSizeAndPixels) {
  const std::string dir = SuiteDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  const SuiteGood& c = GetParam();
  Bitmap b;
  ASSERT_NO_THROW(b.LoadFromFile(dir + "/g/" + c.file));
  ASSERT_EQ(b.Width(), c.w);
  ASSERT_EQ(b.Height(), c.h);
#ifdef VELMORA_HAVE_PNG
  Bitmap ref;
  ASSERT_TRUE(pngfile::Read(dir + "/expected/" + c.reference, ref)) << c.reference;
  ASSERT_EQ(ref.Width(), c.w);
  ASSERT_EQ(ref.Height(), c.h);
  // Only the largest difference is kept, so a badly decoded picture gives one failure instead of
  // one for each pixel.
  int worst = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      for (int shift : {0, 8, 16}) {
        // The bytes become int before the subtraction; unsigned values would wrap round when the
        // reference is the brighter one.
        const int d = std::abs(int((b.Pixel(x, y) >> shift) & 255) - int((ref.Pixel(x, y) >> shift) & 255));
        worst = std::max(worst, d);
      }
  // One step is allowed for 16-bit files because a 5-bit level has no exact 8-bit value: level 3
  // of 31 scales to about 24.7, which is 24 when cut and 25 when rounded.
  EXPECT_LE(worst, c.tolerance) << c.file;
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Suite, BmpSuiteGood,
    ::testing::Values(
        SuiteGood{"pal1.bmp", "pal1.png", 127, 64, 0}, SuiteGood{"pal1bg.bmp", "pal1bg.png", 127, 64, 0},
        SuiteGood{"pal1wb.bmp", "pal1.png", 127, 64, 0}, SuiteGood{"pal4.bmp", "pal4.png", 127, 64, 0},
        SuiteGood{"pal4gs.bmp", "pal4gs.png", 127, 64, 0}, SuiteGood{"pal4rle.bmp", "pal4.png", 127, 64, 0},
        SuiteGood{"pal8.bmp", "pal8.png", 127, 64, 0}, SuiteGood{"pal8-0.bmp", "pal8.png", 127, 64, 0},
        SuiteGood{"pal8gs.bmp", "pal8gs.png", 127, 64, 0},
        SuiteGood{"pal8nonsquare.bmp", "pal8nonsquare-e.png", 127, 32, 0},
        SuiteGood{"pal8os2.bmp", "pal8.png", 127, 64, 0}, SuiteGood{"pal8rle.bmp", "pal8.png", 127, 64, 0},
        SuiteGood{"pal8topdown.bmp", "pal8.png", 127, 64, 0}, SuiteGood{"pal8v4.bmp", "pal8.png", 127, 64, 0},
        SuiteGood{"pal8v5.bmp", "pal8.png", 127, 64, 0}, SuiteGood{"pal8w124.bmp", "pal8w124.png", 124, 61, 0},
        SuiteGood{"pal8w125.bmp", "pal8w125.png", 125, 62, 0}, SuiteGood{"pal8w126.bmp", "pal8w126.png", 126, 63, 0},
        SuiteGood{"rgb16.bmp", "rgb16.png", 127, 64, 1}, SuiteGood{"rgb16-565.bmp", "rgb16-565.png", 127, 64, 1},
        SuiteGood{"rgb16-565pal.bmp", "rgb16-565.png", 127, 64, 1},
        SuiteGood{"rgb16bfdef.bmp", "rgb16.png", 127, 64, 1}, SuiteGood{"rgb24.bmp", "rgb24.png", 127, 64, 0},
        SuiteGood{"rgb24pal.bmp", "rgb24.png", 127, 64, 0}, SuiteGood{"rgb32.bmp", "rgb24.png", 127, 64, 0},
        SuiteGood{"rgb32bf.bmp", "rgb24.png", 127, 64, 0}, SuiteGood{"rgb32bfdef.bmp", "rgb24.png", 127, 64, 0}),
    [](const auto& info) {
      // The extension stays in the name, so "pal8-0.bmp" becomes "pal8_0_bmp". Two files differing
      // only in punctuation would collide here.
      std::string n = info.param.file;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(BmpSuite, BadFilesAreRefusedWithTheirName) {
  const std::string dir = SuiteDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  // Counts the files tried, because an empty folder would otherwise pass without testing anything.
  int seen = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir + "/b")) {
    if (e.path().extension() != ".bmp") continue;
    ++seen;
    Bitmap b;
    try {
      b.LoadFromFile(e.path().string());
      // Not a fatal failure, so the loop goes on and one run names each file that was wrongly
      // accepted.
      ADD_FAILURE() << e.path().filename() << " was accepted";
    } catch (const plat::Error& err) {
      EXPECT_NE(std::string(err.what()).find(e.path().filename().string()), std::string::npos) << err.what();
    }
  }
  EXPECT_GT(seen, 0);
}

// For these files both outcomes count as right: a picture that is not empty, or a plat::Error. An
// exception of another type is not caught here and fails the test.
TEST(BmpSuite, QuestionableFilesLoadOrFailCleanly) {
  const std::string dir = SuiteDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
  for (const auto& e : std::filesystem::directory_iterator(dir + "/q")) {
    if (e.path().extension() != ".bmp") continue;
    Bitmap b;
    try {
      b.LoadFromFile(e.path().string());
      EXPECT_FALSE(b.Empty()) << e.path().filename();
    } catch (const plat::Error&) {
    }
  }
}

TEST(BmpSuite, MaskedFormatsSdlCannotMapDecodeToTheReference) {
  // 16- and 32-bit pictures with unusual colour masks go through our own decoder.
  const std::string dir = SuiteDir();
  if (dir.empty()) GTEST_SKIP() << "shared test data not found (" VELMORA_SHARED_DIR ")";
#ifndef VELMORA_HAVE_PNG
  // The whole test is skipped, as it has nothing to compare with; the two halves of the
  // conditional each close the function's work.
  GTEST_SKIP() << "built without libpng";
#else
  const std::pair<const char*, const char*> cases[] = {
      {"rgb16-231.bmp", "rgb16-231.png"}, {"rgb16-3103.bmp", "rgb16-3103.png"}, {"rgb32-7187.bmp", "rgb32-7187.png"}};
  for (const auto& [file, png] : cases) {
    Bitmap b, ref;
    ASSERT_NO_THROW(b.LoadFromFile(dir + "/q/" + file)) << file;
    ASSERT_TRUE(pngfile::Read(dir + "/expected/" + png, ref)) << png;
    ASSERT_EQ(b.Width(), ref.Width());
    int worst = 0;
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        for (int shift : {0, 8, 16})
          worst =
              std::max(worst, std::abs(int((b.Pixel(x, y) >> shift) & 255) - int((ref.Pixel(x, y) >> shift) & 255)));
    EXPECT_LE(worst, 1) << file;
  }
#endif
}

// The generation names what a picture holds: every way of writing gives a
// new one, reading keeps it, and a picture that compares its copies keeps
// it through a copy of what it already holds.
TEST(BitmapGeneration, NewAfterEveryWriteAndKeptThroughAnEqualCopy) {
  // Two bitmaps of the same size and untouched since creation still differ: equal content does not
  // mean an equal generation.
  plat::Bitmap b(8, 4), other(8, 4);
  EXPECT_NE(b.Generation(), other.Generation());
  struct Write {
    const char* what;
    void (*write)(plat::Bitmap&);
  };
  // The writes run in this order on the same b, so sizes carry over: SetSize makes it 9 x 4, and
  // BrushCopy comes last because it leaves a 3 x 3 picture. An entry added after it must keep its
  // coordinates within that.
  const Write writes[] = {
      {"FillRect", [](plat::Bitmap& p) { p.FillRect(0, 0, 2, 2, plat::clRed); }},
      {"SetPixel", [](plat::Bitmap& p) { p.SetPixel(1, 1, plat::clAqua); }},
      {"Row", [](plat::Bitmap& p) { p.Row(2)[3] = 7; }},
      {"Pixels", [](plat::Bitmap& p) { p.Pixels()[0] = 9; }},
      {"SetSize", [](plat::Bitmap& p) { p.SetSize(9, 4); }},
      {"BitBlt", [](plat::Bitmap& p) { plat::BitBlt(p, 0, 0, 2, 2, plat::Bitmap(2, 2), 0, 0); }},
      {"BrushCopy", [](plat::Bitmap& p) { plat::BrushCopy(p, plat::Bitmap(3, 3), plat::clLime, plat::clBlack); }},
  };
  for (const Write& w : writes) {
    SCOPED_TRACE(w.what);
    const uint64_t before = b.Generation();
    EXPECT_EQ(b.Generation(), before);
    // Reading goes through a const reference to get the const Row and Pixels. The others hand out
    // writable memory whose later use the bitmap cannot see, so merely asking for it may count as
    // a write.
    const plat::Bitmap& reader = b;
    // The values do not matter here; the reads only have to take place before the generation is
    // looked at again.
    EXPECT_EQ(reader.Pixel(0, 0) | reader.Row(0)[1] | reader.Pixels()[2],
              reader.Pixel(0, 0) | reader.Row(0)[1] | reader.Pixels()[2]);
    EXPECT_EQ(b.Generation(), before);  // reading changes nothing
    w.write(b);
    EXPECT_NE(b.Generation(), before);
  }

  plat::Bitmap shown(8, 4), back(8, 4);
  // With this on, copying equal pixels into shown is no change, so whoever watches its generation
  // can tell a repeated frame from a new one.
  shown.SetComparesCopies(true);
  back.FillRect(0, 0, 8, 4, plat::clRed);
  plat::BitBlt(shown, 0, 0, 8, 4, back, 0, 0);
  const uint64_t first = shown.Generation();
  EXPECT_EQ(shown.Pixel(7, 3), plat::clRed);
  // This gives back a new generation though its pixels stay the same, so shown can keep its own
  // only by comparing the pixels themselves.
  back.FillRect(0, 0, 8, 4, plat::clRed);  // drawn again the same
  plat::BitBlt(shown, 0, 0, 8, 4, back, 0, 0);
  EXPECT_EQ(shown.Generation(), first);
  // A single differing pixel out of 32 must be enough for a new generation, and the copy must
  // still arrive whole.
  back.SetPixel(5, 2, plat::clWhite);
  plat::BitBlt(shown, 0, 0, 8, 4, back, 0, 0);
  EXPECT_NE(shown.Generation(), first);
  EXPECT_EQ(shown.Pixel(5, 2), plat::clWhite);
  EXPECT_EQ(shown.Pixel(4, 2), plat::clRed);
}
