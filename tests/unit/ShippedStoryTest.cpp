// The shipped story as the player reads it: every page of the built scripts
// laid out with the game's own wrap and the real font fits the text area and
// no wrapped line starts with a closing bracket or a punctuation mark; and
// the scene before each battle names the enemy kinds that battle deploys,
// in Japanese and in English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGame = VELMORA_GAME_DIR;

// The text area of the message window and the width at which a line wraps.
constexpr int kBoxLeft = 141, kBoxRight = 630, kBoxTop = 366, kBoxBottom = 468;
constexpr int kWrapWidth = 470;

std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

bool IsEndMarker(const std::string& l) { return l == "!" || l == "+" || l == "|"; }
bool IsCommand(const std::string& l) {
  static const std::string commands = "$#~}{)(><][\'^*@";
  return !l.empty() && commands.find(l[0]) != std::string::npos;
}

// A built script as the interpreter reads it: its lines (Shift-JIS) and,
// played from the first line, where each page starts and what ends it.
struct Script {
  int number = 0;
  std::vector<std::string> lines;
  std::vector<size_t> pages;     // first line of each page
  std::vector<size_t> commands;  // lines executed as commands
  std::string end;               // "!", "+" or "|"
};

// The scripts of a folder: sx (Japanese) or sx_en (English).
std::vector<Script> BuiltScripts(const char* folder = "sx") {
  std::vector<Script> out;
  for (int n = 1;; ++n) {
    const fs::path f = kGame / folder / ("snr_" + Two(n) + ".sx");
    if (!fs::exists(f)) break;
    Script s;
    s.number = n;
    s.lines = plat::ReadLines(f.string());
    for (size_t i = 0; i < s.lines.size();) {
      if (IsCommand(s.lines[i])) {
        s.commands.push_back(i);
      } else {
        s.pages.push_back(i);
        while (i < s.lines.size() && (s.lines[i].empty() || s.lines[i].back() != ';')) ++i;
      }
      ++i;
      if (i < s.lines.size() && IsEndMarker(s.lines[i])) {
        s.end = s.lines[i];
        break;
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

class ShippedStory : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};

  void SetUp() override {
    if (!fs::exists(kGame / "sx" / "snr_01.sx")) GTEST_SKIP() << "the game's content is not built in " << kGame;
    form.BackBuffer.SetSize(640, 480);
    form.BackBuffer.Canvas.FontSize = 14;
    form.BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  }

  // The rows one script line becomes, cut by the game's WrapLine: the
  // leading parts it draws (kept in the page's record), then the rest it
  // returns.
  std::vector<std::string> Rows(const std::string& line) {
    plat::Bitmap& b = form.BackBuffer;
    if (b.TextWidth(line) <= kWrapWidth) return {line};
    const std::vector<TForm1::TPageRecord> kept = form.PageHistory;
    form.PageHistory.assign(1, {});
    form.TextX = 0;
    form.TextY = 0;
    const std::string last = form.WrapLine(line);
    std::vector<std::string> rows;
    for (const auto& l : form.PageHistory.back().Lines) rows.push_back(l.text);
    rows.push_back(last);
    form.PageHistory = kept;
    return rows;
  }

  // English rows break at spaces: each row after the first follows the
  // one before it in the line after one or more spaces, or straight on
  // only when the row before is a single word (a word wider than a row).
  template <class Fault>
  static void WordFaults(const std::string& line, const std::vector<std::string>& rows, Fault fault) {
    size_t at = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      const std::string& row = rows[r];
      if (!row.empty() && (row.front() == ' ' || row.back() == ' ')) fault("a row starts or ends with a space");
      if (r > 0) {
        const size_t spaces = line.find_first_not_of(' ', at) - at;
        if (spaces == 0 && rows[r - 1].find(' ') != std::string::npos) fault("a word cut between rows");
        at += spaces;
      }
      if (line.compare(at, row.size(), row) != 0) fault("the rows are not the line's words in order");
      at += row.size();
    }
  }

  // The faults of row r of a line, drawn at (x, y): a wrapped row (r > 0)
  // that is empty or starts with punctuation, a row outside the text area.
  template <class Fault>
  static void RowFaults(plat::Bitmap& b, const std::string& row, size_t r, int x, int y, Fault fault) {
    static const std::vector<std::string> noStart = {"」", "』", "）", "！", "？", "。", "、", "…"};
    const std::string utf8 = plat::FromSjis(row);
    if (r > 0) {
      if (utf8.empty()) fault("a wrapped line holds only the page's end");
      for (const std::string& p : noStart)
        if (utf8.rfind(p, 0) == 0) fault("a wrapped line starts with " + p);
    }
    if (x < kBoxLeft || x + b.TextWidth(row) > kBoxRight) fault("wider than the text area");
    if (y < kBoxTop || y + b.TextHeight(row) > kBoxBottom) fault("below the text area");
  }

  std::vector<std::string> LayOut(const std::vector<Script>& scripts);

  // Lays out the page that starts at line i and returns its faults; `last`
  // is the index of the page's ';' line and (x, y) where its last row went.
  std::vector<std::string> Faults(const Script& s, size_t i, size_t& last, int& x, int& y) {
    plat::Bitmap& b = form.BackBuffer;
    std::vector<std::string> faults;
    x = 145;
    y = 369;
    for (;; ++i) {
      std::string line = s.lines[i];
      auto fault = [&](const std::string& what) {
        faults.push_back("snr_" + Two(s.number) + " line " + std::to_string(i + 1) + ": " + what + ": " +
                         plat::FromSjis(s.lines[i]));
      };
      if (!line.empty() && (line[0] == '&' || line[0] == '%')) {
        const bool both = line[0] == '&';
        line.erase(0, 1);
        x = 141 + (489 - b.TextWidth(line)) / 2;
        if (both) y = 366 + (102 - b.TextHeight(line)) / 2;
      }
      const std::vector<std::string> rows = Rows(line);
      if (form.Options.Language == 1) WordFaults(line, rows, fault);
      const bool pageEnd = !line.empty() && line.back() == ';';
      for (size_t r = 0; r < rows.size(); ++r) {
        std::string row = rows[r];
        if (r + 1 == rows.size() && pageEnd) row.pop_back();
        RowFaults(b, row, r, x, y, fault);
        if (r + 1 < rows.size() || !pageEnd) y += b.TextHeight(row) + 5;
      }
      if (pageEnd) break;
    }
    last = i;
    return faults;
  }
};

// Every page of the scripts laid out as above and drawn by the game;
// returns the faults found.
std::vector<std::string> ShippedStory::LayOut(const std::vector<Script>& scripts) {
  std::vector<std::string> faults;
  int pages = 0;
  form.Skipping = 1;  // pages end at once
  for (const Script& s : scripts) {
    for (size_t start : s.pages) {
      ++pages;
      size_t last = 0;
      int x = 0, y = 0;
      for (const std::string& f : Faults(s, start, last, x, y)) faults.push_back(f);
      // The layout above must be the game's: the page drawn by the game ends
      // on the same line at the same place.
      EXPECT_EQ(form.ShowTextPage(s.lines, int(start)), int(last)) << "snr_" << Two(s.number) << " line " << start + 1;
      EXPECT_EQ(form.TextX, x) << "snr_" << Two(s.number) << " line " << start + 1;
      EXPECT_EQ(form.TextY, y) << "snr_" << Two(s.number) << " line " << start + 1;
    }
  }
  EXPECT_GT(pages, 0);
  return faults;
}

std::string Listed(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST_F(ShippedStory, EveryPageFitsTheTextAreaAndNoWrappedLineStartsWithPunctuation) {
  const std::vector<Script> scripts = BuiltScripts();
  ASSERT_FALSE(scripts.empty());
  const std::vector<std::string> faults = LayOut(scripts);
  EXPECT_TRUE(faults.empty()) << faults.size() << " badly broken lines:\n" << Listed(faults);
}

// The English scripts (those of sx_en/ that differ from the Japanese
// ones; the others are still the Japanese text) hold only ASCII, play the
// same commands (pictures, faces, music, sounds) and as many pages as the
// Japanese ones, and every page, wrapped by words, fits the text area.
TEST_F(ShippedStory, EveryEnglishPageIsAsciiStagedAsTheJapaneseAndFits) {
  const std::vector<Script> ja = BuiltScripts(), en = BuiltScripts("sx_en");
  ASSERT_EQ(en.size(), ja.size()) << "an English folder beside the Japanese one";
  std::vector<Script> translated;
  std::vector<std::string> faults;
  for (size_t n = 0; n < en.size(); ++n) {
    if (en[n].lines == ja[n].lines) continue;
    const Script& e = en[n];
    const std::string name = "snr_" + Two(e.number);
    for (size_t i = 0; i < e.lines.size(); ++i)
      for (const char c : e.lines[i])
        if (static_cast<unsigned char>(c) >= 0x80)
          faults.push_back(name + " line " + std::to_string(i + 1) + ": not ASCII");
    std::vector<std::string> jaCommands, enCommands;
    for (size_t c : ja[n].commands) jaCommands.push_back(ja[n].lines[c]);
    for (size_t c : e.commands) enCommands.push_back(e.lines[c]);
    EXPECT_EQ(enCommands, jaCommands) << name << ": its commands, in order";
    EXPECT_EQ(e.pages.size(), ja[n].pages.size()) << name << ": pages";
    EXPECT_EQ(e.end, ja[n].end) << name << ": its end";
    translated.push_back(e);
  }
  ASSERT_FALSE(translated.empty()) << "no script in English";
  form.Options.Language = 1;
  for (const std::string& f : LayOut(translated)) faults.push_back(f);
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << Listed(faults);
}

// The wrap check itself, on lines cut the way the shipped text was before
// it was mended: a closing bracket pushed onto a fifth row, and punctuation
// left alone at the start of a row.
TEST_F(ShippedStory, TheCheckFindsLinesThatBreakBadly) {
  auto faultsOf = [&](const std::vector<std::string>& utf8) {
    Script s;
    s.number = 99;
    for (const std::string& l : utf8) s.lines.push_back(plat::ToSjis(l));
    size_t last = 0;
    int x = 0, y = 0;
    return Faults(s, 0, last, x, y);
  };
  struct Case {
    const char* what;
    std::vector<std::string> page;
    std::string fault;  // "" for none
  };
  const Case cases[] = {
      {"four rows that fit", {"【レオン】", "「一行目。", "　二行目。", "　三行目。」;"}, ""},
      {"a fifth row",
       {"【レオン】", "「わかってるって。けどな、リィナ。", "　俺はいつか、本物の騎士になるんだ。",
        "　こんな川べりで一生、灯を数えるんじゃなくてな。」;"},
       "below the text area"},
      {"a closing bracket alone", {"「騎士になりたいなら、まず居眠りをやめることね。」;"}, "starts with 」"},
      {"a full stop alone", {"「高いところは矢が届きやすい。理にかなっています。」;"}, "starts with 。"},
      {"an exclamation mark alone", {"「ミーナ、俺たちの後ろにいろ。絶対に前に出るなよ！」;"}, "starts with ！"},
      {"a centred line too far right",
       {"%短い", "かなり長い一行のテキストがここから始まります;"},
       "wider than the text area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto faults = faultsOf(c.page);
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      bool found = false;
      for (const auto& f : faults) found |= f.find(c.fault) != std::string::npos;
      EXPECT_TRUE(found) << (faults.empty() ? "no fault" : faults.front());
    }
  }
}

// The English check on pages made to fail: a fifth row, a word cut
// between rows, a row that starts with a space.
TEST_F(ShippedStory, TheEnglishCheckFindsPagesThatDoNotFitOrCutWords) {
  form.Options.Language = 1;
  Script s;
  s.number = 99;
  const std::string row(40, 'w');
  s.lines = {"Leon:", "\"" + row, row, row, row + "\";"};
  size_t last = 0;
  int x = 0, y = 0;
  const std::vector<std::string> five = Faults(s, 0, last, x, y);
  ASSERT_FALSE(five.empty());
  EXPECT_NE(five.front().find("below the text area"), std::string::npos) << five.front();
  s.lines = {"Leon:", "\"Three short rows of words, and then a page end.\";"};
  EXPECT_TRUE(Faults(s, 0, last, x, y).empty());

  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> rows;
    std::string fault;  // "" for none
  };
  const Case cases[] = {
      {"cut at a space", "ab cd", {"ab", "cd"}, ""},
      {"cut at two spaces", "ab  cd", {"ab", "cd"}, ""},
      {"a word alone cut", "abcd", {"ab", "cd"}, ""},
      {"a word cut after another", "ab cd", {"ab c", "d"}, "a word cut between rows"},
      {"a space kept", "ab cd", {"ab ", "cd"}, "starts or ends with a space"},
      {"a word lost", "ab cd ef", {"ab", "ef"}, "not the line's words in order"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> faults;
    WordFaults(c.line, c.rows, [&](const std::string& f) { faults.push_back(f); });
    if (c.fault.empty()) {
      EXPECT_TRUE(faults.empty()) << faults.front();
    } else {
      ASSERT_FALSE(faults.empty());
      EXPECT_NE(faults.front().find(c.fault), std::string::npos) << faults.front();
    }
  }
}

// ---------------------------------------------------------------- faces beside the pages

// Every page without a speaker's name shows no face: either no "#" came yet
// in its script, or the face cell it shows is the face window of the empty
// panel, pixel for pixel. A speaker's page shows a drawn face.
TEST_F(ShippedStory, NarrationShowsNoFaceAndSpeakersShowTheirs) {
  plat::Bitmap faces, panel;
  faces.LoadFromFile((kGame / "lc" / "nf.lc").string());
  panel.LoadFromFile((kGame / "lc" / "wk.lc").string());
  // The panel's face window is at (10, 14), 100 pixels square.
  auto blank = [&](int row, int col) {
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (faces.Pixel(col * 100 + x, row * 100 + y) != panel.Pixel(10 + x, 14 + y)) return false;
    return true;
  };
  int narration = 0;
  for (const Script& s : BuiltScripts()) {
    int row = -1, col = -1;
    size_t next = 0;  // the next command to take into account
    for (size_t p : s.pages) {
      for (; next < s.commands.size() && s.commands[next] < p; ++next) {
        const std::string& l = s.lines[s.commands[next]];
        if (l[0] == '#') row = std::stoi(l.substr(1)), col = l.back() - '0';
      }
      const std::string first = plat::FromSjis(s.lines[p]);
      const std::string where = "snr_" + Two(s.number) + " line " + std::to_string(p + 1) + ": " + first;
      if (first.rfind("【", 0) == 0) {
        if (first != "【？？？】") {
          EXPECT_TRUE(row >= 0 && !blank(row, col)) << where;
        }
      } else {
        ++narration;
        EXPECT_TRUE(row < 0 || blank(row, col)) << where;
      }
    }
  }
  EXPECT_GT(narration, 0);
}

// ---------------------------------------------------------------- the picture behind the text

// The border fort's two lanterns (their heads at (200, 106) and (440, 106)
// of the picture) burn on the game's first page and are out from the page
// that says they went out to the end of the fort's scene.
TEST_F(ShippedStory, TheFortsLanternsGoOutWithTheText) {
  const std::vector<Script> scripts = BuiltScripts();
  ASSERT_FALSE(scripts.empty());
  const Script& s = scripts.front();
  auto lit = [](const std::string& background) {
    plat::Bitmap b;
    b.LoadFromFile((kGame / "lc" / ("vl_bk" + background + ".lc")).string());
    int lanterns = 0;
    for (int x : {200, 440}) {
      const plat::TColor c = b.Pixel(x, 106);
      lanterns += int(c >> 16 & 255) > 200 && int(c >> 8 & 255) > 150;
    }
    return lanterns;
  };
  std::string background;
  size_t next = 0;
  bool out = false;
  int pages = 0, dark = 0;
  for (size_t p : s.pages) {
    bool changed = false;
    for (; next < s.commands.size() && s.commands[next] < p; ++next)
      if (s.lines[s.commands[next]][0] == '$')
        changed = !background.empty(), background = s.lines[s.commands[next]].substr(1);
    const std::string first = plat::FromSjis(s.lines[p]);
    if (pages++ == 0) {
      EXPECT_EQ(lit(background), 2) << "the first page: " << first;
    }
    if (first == "&灯が――消えた。;")
      out = true;
    else if (out && changed)
      break;  // the fort's scene is over
    if (!out) continue;
    ++dark;
    EXPECT_EQ(lit(background), 0) << "snr_01 line " << p + 1 << ": " << first;
  }
  EXPECT_GE(dark, 6) << "the page that says the lanterns went out and the five after it";
}

// ---------------------------------------------------------------- enemies named before each battle

// The words by which the text names each enemy kind.
const std::map<int, std::vector<std::string>>& KindWords() {
  static const std::map<int, std::vector<std::string>> words = {
      {8, {"野盗", "盗賊"}}, {9, {"傭兵"}},  {10, {"騎兵"}}, {11, {"弓兵"}}, {12, {"狼"}},
      {13, {"重騎士"}},      {14, {"術師"}}, {15, {"石兵"}}, {16, {"霧砲"}}, {17, {"霧の王"}},
  };
  return words;
}

// The same in English, as whole words in any case ("mage" is not
// "damage"), each kind by its singular and plural. "Wolf" with a capital and
// alone is the general's name, not the beast (see NamedKinds).
const std::map<int, std::vector<std::string>>& EnglishKindWords() {
  static const std::map<int, std::vector<std::string>> words = {
      {8, {"bandit", "bandits"}},  {9, {"mercenary", "mercenaries"}},
      {10, {"cavalry"}},           {11, {"archer", "archers"}},
      {12, {"wolf", "wolves"}},    {13, {"heavy knight", "heavy knights"}},
      {14, {"mage", "mages"}},     {15, {"stone soldier", "stone soldiers"}},
      {16, {"cannon", "cannons"}}, {17, {"mist king"}},
  };
  return words;
}

// Whether `lower` (lower-case text) holds `word` with no letter or digit
// right before or after it.
bool HasWholeWord(const std::string& lower, const std::string& word) {
  const auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !isWordChar(lower[at - 1])) && (end == lower.size() || !isWordChar(lower[end]))) return true;
  }
  return false;
}

// The text of the scene before a battle: the pages after the script's last
// background, speaker names left out (a Japanese name in brackets, an
// English page's first line ending in ':').
std::string SceneBeforeBattle(const Script& s, bool english) {
  size_t from = 0;
  for (size_t c : s.commands)
    if (s.lines[c][0] == '$') from = c;
  std::string text;
  for (size_t p : s.pages) {
    if (p < from) continue;
    for (size_t i = p; i < s.lines.size(); ++i) {
      const std::string l = plat::FromSjis(s.lines[i]);
      const bool speaker = english ? i == p && !l.empty() && l.back() == ':' : l.rfind("【", 0) == 0;
      if (!speaker) text += l + "\n";
      if (!s.lines[i].empty() && s.lines[i].back() == ';') break;
    }
  }
  return text;
}

// The kinds an English text names. The general Wolf is no wolf: his name is
// blanked before the kinds are looked for (the beasts are "wolf" or
// "wolves", or "Wolves" at a sentence's start).
std::set<int> EnglishKindsNamed(const std::string& text) {
  std::string lower = text;
  for (size_t at = lower.find("Wolf"); at != std::string::npos; at = lower.find("Wolf", at + 1))
    if (HasWholeWord(lower.substr(at == 0 ? 0 : at - 1, at == 0 ? 5 : 6), "Wolf")) lower.replace(at, 4, "    ");
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  std::set<int> kinds;
  for (const auto& [kind, words] : EnglishKindWords())
    for (const std::string& w : words)
      if (HasWholeWord(lower, w)) kinds.insert(kind);
  return kinds;
}

// The kinds the scene before a battle names.
std::set<int> NamedKinds(const Script& s, bool english = false) {
  const std::string text = SceneBeforeBattle(s, english);
  if (english) return EnglishKindsNamed(text);
  std::set<int> kinds;
  for (const auto& [kind, words] : KindWords())
    for (const std::string& w : words)
      if (text.find(w) != std::string::npos) kinds.insert(kind);
  return kinds;
}

// The kinds a built stage deploys (data\mpgoNN.hzk: a kind per tile, 255 empty).
std::set<int> DeployedKinds(int stage) {
  std::ifstream in(kGame / "data" / ("mpgo" + Two(stage) + ".hzk"), std::ios::binary);
  std::set<int> kinds;
  char c;
  while (in.get(c))
    if ((unsigned char)c >= 8 && (unsigned char)c <= 17) kinds.insert((unsigned char)c);
  return kinds;
}

TEST_F(ShippedStory, EachSceneBeforeABattleNamesTheKindsItsFieldDeploys) {
  // script, the battle it leads to, the kinds its last scene names
  struct Row {
    int script, battle;
    std::set<int> kinds;
  };
  const std::vector<Row> table = {
      {1, 1, {8, 9}},         {2, 2, {8, 9}},
      {4, 3, {8, 9}},         {5, 4, {8, 9, 12}},
      {6, 5, {9, 10, 13}},    {7, 6, {8, 9, 10, 11, 15}},
      {9, 7, {14, 15}},       {10, 8, {8, 9, 11}},
      {11, 9, {9, 10, 12}},   {12, 10, {9, 10, 13, 14, 15}},
      {13, 11, {10, 15, 16}}, {14, 12, {17}},
  };

  auto list = [](const std::set<int>& k) {
    std::string s;
    for (int v : k) s += std::to_string(v) + " ";
    return s;
  };
  // The Japanese scripts, and the English ones.
  for (const bool english : {false, true}) {
    SCOPED_TRACE(english ? "sx_en" : "sx");
    std::vector<Row> shipped;
    for (const Script& s : BuiltScripts(english ? "sx_en" : "sx"))
      if (s.end == "+") shipped.push_back({s.number, int(shipped.size()) + 1, NamedKinds(s, english)});
    ASSERT_EQ(shipped.size(), table.size()) << "scripts that lead to a battle";
    for (size_t i = 0; i < table.size(); ++i) {
      const Row& want = table[i];
      SCOPED_TRACE("battle " + std::to_string(want.battle));
      EXPECT_EQ(shipped[i].script, want.script);
      EXPECT_EQ(list(shipped[i].kinds), list(want.kinds)) << "named in snr_" << Two(shipped[i].script);
      EXPECT_EQ(list(DeployedKinds(want.battle)), list(want.kinds)) << "deployed in stage " << Two(want.battle);
    }
  }
}

}  // namespace
