// The message box drawn inside the window: text wrapping, the panel's
// layout and look, and the headless host's copy of it for the three
// messages a player meets (a missing picture, a failed save, an unusable save).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "platform/MessagePanel.h"
#include "platform/Platform.h"

namespace {

using plat::Bitmap;
using plat::MessagePanel;

// The widths depend on the font size, so this must use the panel's own size; otherwise the wrap
// widths and the line checks below would measure a different text.
Bitmap Measure() {
  Bitmap b;
  b.Canvas.FontSize = MessagePanel::kFontSize;
  return b;
}

// A whole number of characters: no lead byte without its second byte.
bool WholeCharacters(const std::string& s) {
  // A lead byte at the very end still steps by two, so i passes the size and the comparison fails:
  // a lone 0x95 gives 2 against 1, while 0x95 0x5C gives 2 against 2.
  size_t i = 0;
  while (i < s.size()) i += plat::IsSjisLead(static_cast<unsigned char>(s[i])) ? 2 : 1;
  return i == s.size();
}

// Works byte by byte, which suits a space in Shift-JIS text because 0x20 is never the second byte
// of a character.
std::string Without(const std::string& s, const char* chars) {
  std::string out;
  for (char c : s)
    if (!std::strchr(chars, c)) out += c;
  return out;
}

TEST(MessagePanel, WrapsAtBreaksThenSpacesThenCharactersWithinTheWidth) {
  const Bitmap m = Measure();
  const int ten = m.TextWidth("0123456789");  // the face's half-width digits are all one width
  // Widths are measured rather than written as pixel counts, so the expected lines hold whatever
  // the face's digits measure: sixteen digits at the width of ten split into ten and six.
  struct Case {
    const char* what;
    std::string utf8;
    int width;
    std::vector<std::string> expected;  // UTF-8
  } cases[] = {
      {"short text: one line", "かけんがな", 400, {"かけんがな"}},
      {"empty text: one empty line", "", 400, {""}},
      {"line breaks of every kind", "a\r\nb\rc\nd", 400, {"a", "b", "c", "d"}},
      {"at the last space that fits", "abcd efgh ijkl", ten, {"abcd efgh", "ijkl"}},
      {"a word longer than a line is cut", "0123456789012345", ten, {"0123456789", "012345"}},
      {"double-byte text between characters",
       "あいうえおかきくけこ",
       m.TextWidth(plat::ToSjis("あいう")),
       {"あいう", "えおか", "きくけ", "こ"}},
      // 表 is 0x95 0x5C: its second byte is no break and no space.
      {"a backslash byte inside a character", "表表表表", m.TextWidth(plat::ToSjis("表表")), {"表表", "表表"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    // Wrapping works on Shift-JIS bytes; each line goes back to UTF-8 only for the comparison, so
    // a failure prints readable text.
    for (const std::string& l : plat::WrapText(m, plat::ToSjis(c.utf8), c.width)) {
      EXPECT_LE(m.TextWidth(l), c.width) << c.what;
      EXPECT_TRUE(WholeCharacters(l)) << c.what;
      got.push_back(plat::FromSjis(l));
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }

  // A long message of both kinds loses nothing but the spaces it broke at.
  const std::string text = plat::ToSjis(
      "Cannot open file \"C:\\velmora\\lc\\title.lc\": 画像ファイルを開けません。ゲームのフォルダを確かめてください。");
  std::string joined;
  for (const std::string& l : plat::WrapText(m, text, 150)) {
    EXPECT_LE(m.TextWidth(l), 150) << plat::FromSjis(l);
    EXPECT_TRUE(WholeCharacters(l));
    joined += l;
  }
  // Joining does not put back the spaces dropped at the breaks, so spaces are removed from both
  // sides; any other lost, doubled or reordered byte still shows.
  EXPECT_EQ(Without(joined, " "), Without(text, " "));
}

TEST(MessagePanel, CentredInsideTheScreenAndKeepsEveryLineInside) {
  const std::string longText(4000, 'x');  // far more than a screen holds
  for (const std::string& text : {plat::ToSjis("かけんがな"), plat::ToSjis("ひらけんがな\nもう一行"), longText}) {
    const MessagePanel p(text);
    const auto& box = p.Panel();
    EXPECT_GE(box.l, 0);
    EXPECT_GE(box.t, 0);
    EXPECT_LE(box.r, 640);
    EXPECT_LE(box.b, 480);
    // The sum of the edges is 640 when the box is centred; an odd width cannot be, so one pixel is
    // allowed: a width of 301 from 169 to 470 sums to 639.
    EXPECT_LE(std::abs((box.l + box.r) - 640), 1);
    EXPECT_LE(std::abs((box.t + box.b) - 480), 1);
    const auto& ok = p.Button();
    // Right and bottom edges are exclusive: the last pixel inside is r - 1, b - 1, and a point at
    // ok.b already misses the button.
    EXPECT_TRUE(box.Contains(ok.l, ok.t) && box.Contains(ok.r - 1, ok.b - 1));
    EXPECT_TRUE(p.OnButton((ok.l + ok.r) / 2, (ok.t + ok.b) / 2));
    EXPECT_FALSE(p.OnButton(ok.l - 1, ok.t));
    EXPECT_FALSE(p.OnButton(ok.l, ok.b));
    const Bitmap m = Measure();
    for (const std::string& l : p.Lines()) EXPECT_LT(m.TextWidth(l), box.r - box.l);
  }
  // The cut-off text says so.
  const MessagePanel cut(longText);
  size_t shown = 0;
  for (const std::string& l : cut.Lines()) shown += l.size();
  EXPECT_LT(shown, longText.size());
  // The ellipsis takes three bytes in UTF-8, hence the conversion before the last three bytes are
  // compared.
  const std::string last = plat::FromSjis(cut.Lines().back());
  EXPECT_EQ(last.substr(last.size() - 3), "…");
}

TEST(MessagePanel, DrawsTheTextInInkOnParchmentOverTheDimmedPicture) {
  Bitmap under(640, 480);
  // The colours change across both axes, so a background that is flat or clearly displaced would
  // not match; x / 3 and y / 2 stay below 256.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) under.SetPixel(x, y, plat::RGB(x / 3, y / 2, 200));
  const Bitmap before = under;
  const MessagePanel p(plat::ToSjis("かけんがな"));
  for (const bool hot : {false, true}) {
    Bitmap out;
    p.Draw(under, out, hot);
    ASSERT_EQ(out.Width(), 640);
    ASSERT_EQ(out.Height(), 480);
    const auto& box = p.Panel();
    const auto& ok = p.Button();
    int parchment = 0, ink = 0, button = 0, dimmed = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const plat::TColor c = out.Pixel(x, y);
        if (!box.Contains(x, y)) {
          ++outside;
          // The shift halves all channels at once but pushes each low bit into the channel below,
          // and the mask clears it: 0xFF01C8 becomes 0x7F80E4, then 0x7F0064.
          dimmed += c == ((under.Pixel(x, y) >> 1) & 0x7F7F7F);
        } else if (ok.Contains(x, y)) {
          button += c == (hot ? MessagePanel::kEmber : MessagePanel::kGold);
        } else {
          parchment += c == MessagePanel::kParchment;
          ink += c == MessagePanel::kInk;
        }
      }
    EXPECT_EQ(dimmed, outside) << "the picture around the box is the game's, dimmed";
    // The button is counted apart, so its area is taken out. The thresholds are loose because
    // text, frame and blended pixels share the area with the plain fill.
    const int inside = (box.r - box.l) * (box.b - box.t) - (ok.r - ok.l) * (ok.b - ok.t);
    EXPECT_GT(parchment, inside / 2);
    EXPECT_GT(ink, 30) << "the text and the frame's lines";
    EXPECT_GT(button, (ok.r - ok.l) * (ok.b - ok.t) / 2);
  }
  // Draw must leave its source picture untouched; both passes of the loop read the same one.
  EXPECT_EQ(std::vector<uint32_t>(under.Pixels(), under.Pixels() + size_t(640) * 480),
            std::vector<uint32_t>(before.Pixels(), before.Pixels() + size_t(640) * 480));
}

// ------------------------------------------------------------------ headless

enum class Step { MissingTitle, FailedSave, UnusableSave };

class HeadlessMessageBoxTest : public GameFixture, public ::testing::WithParamInterface<Step> {};

TEST_P(HeadlessMessageBoxTest, CapturedWithTheBoxAsTheWindowDrawsIt) {
  const Step step = GetParam();
  WriteMinimalAssets();
  WriteText("sx\\snr_01.sx", {"$00", "+"});  // straight to the save screen
  if (step == Step::MissingTitle) std::filesystem::remove(Real("lc\\title.lc"));
  // A folder under the save's name cannot be replaced by a file, so the write fails even for root.
  if (step == Step::FailedSave) std::filesystem::create_directory(Real("data\\mpgo00.onp"));
  // The file exists and can be read, so the load gets as far as its contents, which are all zero.
  if (step == Step::UnusableSave) WriteBytes("data\\mpgo00.onp", std::vector<uint8_t>(92, 0));
  host.SetKeepFrames(true);
  Boot();
  std::string expected;
  // Stays 0 for the missing picture, where black halves to black.
  plat::TColor corner = 0;  // the screen's top-left pixel behind the box
  if (step == Step::MissingTitle) {
    // No click is needed here: the box comes up during the start, before any menu.
    ASSERT_TRUE(host.RunUntil([&] { return !host.MessageBoxes.empty(); }, 20000));
    EXPECT_NE(host.MessageBoxes[0].find("title.lc"), std::string::npos);
    // The full message is taken from the host, so the panel rebuilt below wraps the same text and
    // has the same layout.
    expected = host.MessageBoxes[0];
  } else {
    ASSERT_TRUE(RunUntilState(2, 20000));
    host.RunFor(200);
    if (step == Step::FailedSave) {
      host.Click(320, 250);  // 開始
      ASSERT_TRUE(RunUntilState(50, 20000));
      corner = plat::RGB(64, 0, 0);  // the save screen
    } else {
      host.Click(320, 290);  // 読出
      ASSERT_TRUE(RunUntilState(52, 20000));
      corner = plat::RGB(64, 64, 0);  // the load screen
    }
    host.RunFor(200);
    // Saving and loading are confirmed at the same spot, and the box is expected only after this
    // click.
    host.Click(30, 210);  // はい
    ASSERT_TRUE(host.RunUntil([&] { return !host.MessageBoxes.empty(); }, 5000));
    expected = TForm1::SJ(step == Step::FailedSave ? "かけんがな" : "ひらけんがな");
    ASSERT_EQ(host.MessageBoxes[0], expected);
  }
  ASSERT_FALSE(host.MessageBoxPictures.empty());
  const Bitmap& shot = host.MessageBoxPictures[0];
  // The layout follows from the text alone, so an identical panel tells where to sample the
  // captured picture.
  const MessagePanel p(expected);
  ASSERT_EQ(shot.Width(), 640);
  EXPECT_EQ(shot.Pixel(p.Panel().l + 8, p.Panel().t + 8), MessagePanel::kParchment);
  // This point lies outside the box, so it shows the dimmed screen: RGB(64, 64, 0) must read as
  // RGB(32, 32, 0).
  EXPECT_EQ(shot.Pixel(5, 5), (corner >> 1) & 0x7F7F7F);
  // The box belongs to the captured copy only; the game's own screen must not contain it.
  EXPECT_NE(host.Screen().Pixel(320, 240), MessagePanel::kParchment) << "the box is drawn into the screen";
}

const char* StepText(Step s) {
  switch (s) {
    case Step::MissingTitle: return "MissingTitle";
    case Step::FailedSave: return "FailedSave";
    case Step::UnusableSave: return "UnusableSave";
  }
  // Reached only by a value outside the enumerators.
  return "";
}
// GoogleTest accepts only letters, digits and underscores in these names, so StepText must return
// no spaces or punctuation.
std::string StepName(const ::testing::TestParamInfo<Step>& info) { return StepText(info.param); }
// Test names and failure reports name the case, the same in every build.
void PrintTo(Step s, std::ostream* os) { *os << StepText(s); }

INSTANTIATE_TEST_SUITE_P(Play, HeadlessMessageBoxTest,
                         ::testing::Values(Step::MissingTitle, Step::FailedSave, Step::UnusableSave), StepName);

}  // namespace
