// The wrap cut (Bitmap::TextFit) against the rule it replaces: keep whole
// characters while the text up to and including the next one, measured as
// a whole, stays below the limit. Compared over every line of every shipped
// script, each cut of its wrap in turn, and over a table of edge cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TextCache.h"

namespace fs = std::filesystem;
using plat::Bitmap;

namespace {

// The rule measured prefix by prefix.
size_t PrefixCut(const Bitmap& b, const std::string& s, int limit) {
  size_t keep = 0;
  while (keep < s.size()) {
    const size_t next = keep + plat::SjisCharLength(s, keep);
    if (b.TextWidth(s.substr(0, next)) >= limit) break;
    keep = next;
  }
  return keep;
}

// Both rules over each cut of a wrap of `line` at `limit`; returns the
// number of cuts compared.
int CompareWrap(const Bitmap& b, std::string line, int limit) {
  int cuts = 0;
  while (!line.empty() && b.TextWidth(line) > limit) {
    const size_t want = PrefixCut(b, line, limit);
    EXPECT_EQ(b.TextFit(line, limit), want)
        << "limit " << limit << ", size " << b.Canvas.FontSize << ": \"" << plat::FromSjis(line) << "\"";
    ++cuts;
    line.erase(0, want == 0 ? plat::SjisCharLength(line, 0) : want);
  }
  return cuts;
}

}  // namespace

TEST(TextWrap, CutsOfEveryShippedLineAsMeasuredPrefixByPrefix) {
  const fs::path sx = fs::path(VELMORA_GAME_DIR) / "sx";
  if (!fs::exists(sx)) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  Bitmap b(640, 480);
  b.Canvas.FontSize = 14;
  int scripts = 0, lines = 0, cuts = 0;
  for (const auto& e : fs::directory_iterator(sx)) {
    if (e.path().extension() != ".sx") continue;
    ++scripts;
    for (std::string line : plat::ReadLines(e.path().string())) {
      if (line.empty()) continue;
      if (line[0] == '&' || line[0] == '%') line.erase(0, 1);  // centred lines wrap without their mark
      ++lines;
      // The message window's width, and narrower ones so that every line
      // is cut somewhere (also inside names and punctuation).
      for (int limit : {470, 301, 157}) cuts += CompareWrap(b, line, limit);
    }
  }
  EXPECT_GT(scripts, 0);
  EXPECT_GT(cuts, lines / 2);
}

TEST(TextWrap, EdgeCasesAsMeasuredPrefixByPrefix) {
  const std::string a = plat::ToSjis("あ");
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"full-width only", repeat(a, 40)},
      {"a narrow letter first", "a" + repeat(a, 39)},
      {"half-width Latin with kerning pairs", repeat("AVAWATAYLTVAWa.To", 6)},
      {"ligature candidates", repeat("office affine fjord ", 5)},
      {"spaces and full-width spaces", repeat(" " + plat::ToSjis("　") + "x", 20)},
      {"digits and punctuation", repeat(plat::ToSjis("1,234。「…」――！？"), 6)},
      {"a lone lead byte at the end", repeat(a, 30) + "\x82"},
      {"a lead byte before a byte that is no trail", repeat(a, 20) + "\x82\x20" + repeat(a, 10)},
      {"half-width katakana", repeat("\xB1\xB2\xB3\xDE\xDF", 12)},
      {"one character", a},
  };
  // Each limit puts the cut somewhere else, exactly on a character's edge
  // included (19 pixels a full-width character at 14 points).
  const int limits[] = {1, 18, 19, 20, 38, 57, 100, 189, 190, 191, 470};
  for (int size : {14, 20}) {
    Bitmap b(640, 480);
    b.Canvas.FontSize = size;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      for (int limit : limits) {
        EXPECT_EQ(b.TextFit(c.text, limit), PrefixCut(b, c.text, limit)) << "limit " << limit << ", size " << size;
        CompareWrap(b, c.text, limit);
      }
    }
    EXPECT_EQ(b.TextFit("", 470), 0u);
    EXPECT_EQ(b.TextFit("abc", 470), 3u);  // all of it stays below
  }
}

// New text is drawn from its characters' own renderings where that gives
// what the font renderer draws for the whole text: every shipped line, and
// the edge cases, come out the same either way.
TEST(TextWrap, TextDrawnFromItsCharactersAsRenderedWhole) {
  const fs::path sx = fs::path(VELMORA_GAME_DIR) / "sx";
  if (!fs::exists(sx)) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  std::vector<std::string> texts = {"AVAWATAYLTVAWa.To",
                                    "office affine fjord",
                                    "1,234",
                                    "\xB1\xB2\xB3\xDE\xDF",
                                    plat::ToSjis("「…」――！？　ａｂ"),
                                    std::string("abc\x82"),
                                    "a b\tc"};
  for (const auto& e : fs::directory_iterator(sx))
    if (e.path().extension() == ".sx")
      for (const std::string& line : plat::ReadLines(e.path().string()))
        if (!line.empty()) texts.push_back(line);
  int composed = 0;
  for (int size : {14, 20})
    for (const std::string& t : texts) {
      bool c = false;
      EXPECT_TRUE(plat::ComposedTextSameAsWhole(t, size, c)) << "size " << size << ": \"" << plat::FromSjis(t) << "\"";
      composed += c;
    }
  EXPECT_GT(composed, int(texts.size()));  // most lines are drawn from their characters
}
