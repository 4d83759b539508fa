// The English edition: which language a game starts in (the environment
// with the player's defaults, velmora.ini above it), that a recording
// replays in the language it was played in, the message window's wrap by
// words, the game's own texts, and the first English scene played on the
// shipped content.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PlayBot.h"
#include "ShellFixture.h"
#include "platform/Locale.h"
#include "replay/ReplayGame.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- the choice

TEST(Language, TheFirstSetLocaleVariableDecides) {
  struct Case {
    const char *lcAll, *lcMessages, *lang;
    int want;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, 0},
      {nullptr, nullptr, "en_GB.UTF-8", 1},
      {nullptr, nullptr, "en", 1},
      {nullptr, nullptr, "ja_JP.UTF-8", 0},
      {nullptr, nullptr, "C.UTF-8", 0},
      {nullptr, nullptr, "POSIX", 0},
      {nullptr, nullptr, "de_DE.UTF-8", 0},
      {nullptr, nullptr, "", 0},
      // LC_MESSAGES above LANG, LC_ALL above both; an empty one is unset.
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", 1},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", 0},
      {"ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", 0},
      {"en_AU.UTF-8", "ja_JP.UTF-8", nullptr, 1},
      {"", "", "en_US.UTF-8", 1},
      {"", "C", "en_US.UTF-8", 0},
      // Only the start counts: a name that holds "en" later is not English.
      {nullptr, nullptr, "fr_BE@euro-en", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::LanguageOfLocale(c.lcAll, c.lcMessages, c.lang), c.want)
        << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
}

TEST(Language, TheEnvironmentCountsOnlyWithPlayerDefaultsAndTheFileWins) {
  struct Case {
    const char* what;
    bool playerDefaults;
    int environment;
    const char* ini;  // nullptr: no file
    int want;
  };
  const Case cases[] = {
      {"designed game, English environment", false, 1, nullptr, 0},
      {"designed game, the file asks for English", false, 0, "Language=en\n", 1},
      {"player, English environment", true, 1, nullptr, 1},
      {"player, Japanese environment", true, 0, nullptr, 0},
      {"player, English environment, the file says ja", true, 1, "Language=ja\n", 0},
      {"player, Japanese environment, the file says en", true, 0, "Language = en \n", 1},
      {"player, a value the game has not: the environment's", true, 1, "Language=fr\n", 1},
      {"player, a file without the line", true, 1, "TacticalInfo=1\n", 1},
      {"the designed game forced", true, 1, "Classic=1\nLanguage=en\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shelltest::ShellGame g;
    if (c.ini)
      shelltest::WriteBytes(g.folder.dir / "data/velmora.ini", std::vector<uint8_t>(c.ini, c.ini + strlen(c.ini)));
    g.form->ExeDir = g.folder.ExeDir();
    g.form->PlayerDefaults = c.playerDefaults;
    g.form->PlayerLanguage = c.environment;
    g.form->LoadOptions();
    EXPECT_EQ(g.form->Options.Language, c.want);
  }
}

// ---------------------------------------------------------------- wrap by words

class WordWrap : public ::testing::Test {
 protected:
  plat::HeadlessHost host;
  TForm1 form{host};
  int perRow = 0;  // letters that stay below the 470 pixels of a row

  void SetUp() override {
    form.BackBuffer.SetSize(640, 480);
    form.BackBuffer.Canvas.FontSize = 14;
    const int w = form.BackBuffer.TextWidth("x");
    ASSERT_GT(w, 0);
    if (form.BackBuffer.TextWidth(std::string(60, 'x')) != 60 * w ||
        form.BackBuffer.TextWidth(std::string(30, ' ') + "x") != 31 * w)
      GTEST_SKIP() << "the font's Latin letters are not of one width here";
    perRow = 469 / w;
  }

  // The rows the game draws for one script line: those WrapLine draws,
  // then the rest it returns.
  std::vector<std::string> Rows(const std::string& line) {
    form.PageHistory.assign(1, {});
    form.TextX = 145;
    form.TextY = 369;
    const std::string rest = form.WrapLine(line);
    std::vector<std::string> rows;
    for (const auto& l : form.PageHistory.back().Lines) rows.push_back(l.text);
    rows.push_back(rest);
    return rows;
  }
};

std::string Letters(char c, int n) { return std::string(size_t(n), c); }

TEST_F(WordWrap, EnglishBreaksAtSpacesAndCutsOnlyAWordWiderThanTheRow) {
  const int n = perRow;
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> rows;
  };
  // Ten-letter words, as many to a row as fit with their spaces.
  const std::string word = "abcdefghij";
  std::string words;
  for (int i = 0; i < 20; ++i) words += (i ? " " : "") + word;
  const int perRowWords = (n + 1) / 11;
  auto wordRow = [&](int k) {
    std::string r;
    for (int i = 0; i < k; ++i) r += (i ? " " : "") + word;
    return r;
  };
  std::vector<std::string> twenty;
  for (int left = 20; left > 0; left -= perRowWords) twenty.push_back(wordRow(std::min(left, perRowWords)));
  const Case cases[] = {
      {"twenty words", words, twenty},
      {"a space where the row is full", Letters('y', n) + " zz", {Letters('y', n), "zz"}},
      {"the row's last letter starts a word", Letters('y', n - 1) + " zz", {Letters('y', n - 1), "zz"}},
      {"spaces at the break go from both rows",
       "ab" + Letters(' ', 5) + Letters('x', n - 2),
       {"ab", Letters('x', n - 2)}},
      {"a word wider than a row alone", Letters('x', n + 10), {Letters('x', n), Letters('x', 10)}},
      {"a short word, then one wider than a row",
       "ab " + Letters('x', n + 5),
       {"ab", Letters('x', n), Letters('x', 5)}},
      {"the page's end stays with its word", Letters('y', n - 2) + " end;", {Letters('y', n - 2), "end;"}},
  };
  form.Options.Language = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rows(c.line), c.rows);
  }
}

TEST_F(WordWrap, JapaneseStillCutsWhereTheRowIsFull) {
  form.Options.Language = 0;
  const std::vector<std::string> want = {"ab " + Letters('x', perRow - 3), Letters('x', 8)};
  EXPECT_EQ(Rows("ab " + Letters('x', perRow + 5)), want);
}

// ---------------------------------------------------------------- the game's own texts

TEST(Language, TheGamesOwnTextsInEachLanguage) {
  plat::HeadlessHost host;
  TForm1 form(host);
  struct Case {
    const char* ja;
    const char* en;  // nullptr: not translated yet, the Japanese in both
  };
  const Case cases[] = {
      {"はい", "Yes"},
      {"かけんがな", "The save cannot be written"},
      {"体力  ", "HP   "},
      {"のLEVELがあがったッス！", " went up a LEVEL!"},
      {"開始", "Play"},
      {"十字・手前まで", "cross, to the first"},
      {"まだ訳のない言葉", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ja);
    form.Options.Language = 0;
    EXPECT_EQ(form.Text(c.ja), plat::ToSjis(c.ja));
    form.Options.Language = 1;
    EXPECT_EQ(form.Text(c.ja), c.en ? std::string(c.en) : plat::ToSjis(c.ja));
  }
}

// The status panel's labels take no more room in English, so its rows
// still fit the panel.
TEST(Language, TheStatusLabelsAreNoWiderInEnglish) {
  plat::HeadlessHost host;
  TForm1 form(host);
  form.BackBuffer.SetSize(640, 480);
  form.BackBuffer.Canvas.FontSize = 14;
  for (const char* label : {"体力  ", "攻撃  ", "移動  ", "技力  ", "防御  "}) {
    form.Options.Language = 0;
    const int ja = form.BackBuffer.TextWidth(form.Text(label));
    form.Options.Language = 1;
    EXPECT_LE(form.BackBuffer.TextWidth(form.Text(label)), ja) << label;
  }
}

// The names of the party, the enemy kinds and the skills in English, from
// the start of a game that reads Language=en; in the skill list a name
// leaves room for the skill's power beside it (drawn right-aligned before
// the cost at x 454, 14 pixels apart; the names start at x 166).
TEST(Language, NamesInEnglishFitTheSkillList) {
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language ? "en" : "ja");
    shelltest::ShellGame g;
    const std::string ini = language ? "Language=en\n" : "";
    shelltest::WriteBytes(g.folder.dir / "data/velmora.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    g.StartToTitle();
    TForm1& f = *g.form;
    EXPECT_EQ(f.Roster[0].Name, language ? "Leon" : plat::ToSjis("レオン"));
    EXPECT_EQ(f.Roster[7].Name, language ? "Ordis" : plat::ToSjis("オルディス"));
    EXPECT_EQ(f.Skills[4].Name, language ? "Sweep" : plat::ToSjis("斬り払い"));
    f.BackBuffer.Canvas.FontSize = 14;
    f.Options.SkillPower = true;
    int named = 0;
    for (int id = 0; id < 50; ++id) {
      const std::string& name = f.Skills[id].Name;
      if (name.empty()) continue;
      ++named;
      if (language) {
        for (const char c : name) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << name;
      }
      const int powerX = 454 - 14 - f.BackBuffer.TextWidth(f.SkillPowerText(id));
      EXPECT_LT(166 + f.BackBuffer.TextWidth(name), powerX) << "skill " << id;
    }
    EXPECT_GT(named, 0);
  }
}

// What the party and the enemies say, and the skills' shouts, in English:
// ASCII, and from the battle scene's upper text (x 145) they end inside
// the 640-pixel picture with a margin (the defeat panel starts there too).
TEST(Language, WhatUnitsSayInEnglishFitsTheBattleScene) {
  plat::HeadlessHost host;
  TForm1 form(host);
  form.Options.Language = 1;
  form.BackBuffer.SetSize(640, 480);
  form.BackBuffer.Canvas.FontSize = 14;
  form.FillRoster();
  form.FillSkills();
  std::vector<std::string> said;
  for (const PDATA& p : form.Roster) said.insert(said.end(), std::begin(p.Line), std::end(p.Line));
  for (int code = 8; code <= 17; ++code) {
    form.FillEnemy(code, 0, 0, 20);
    said.insert(said.end(), std::begin(form.Units[20].Line), std::end(form.Units[20].Line));
  }
  for (const ADATA& s : form.Skills)
    if (!s.Name.empty()) said.push_back(s.Shout);
  ASSERT_EQ(said.size(), 8u * 5 + 10 * 5 + 32);  // the party, the kinds, the skills
  for (const std::string& t : said) {
    EXPECT_FALSE(t.empty());
    for (const char c : t) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << t;
    EXPECT_LE(145 + form.BackBuffer.TextWidth(t), 630) << t;
  }
}

// A save the game cannot go on from, loaded in English: the box says so
// in English.
TEST(Language, TheLoadErrorIsToldInTheGamesLanguage) {
  for (const int language : {0, 1}) {
    shelltest::ShellGame g;
    g.form->ExeDir = g.folder.ExeDir();
    g.form->Options.Language = language;
    shelltest::WriteBytes(g.folder.dir / "data/mpgo00.onp", {1, 2});
    g.form->LoadGame();
    ASSERT_EQ(g.host.MessageBoxes.size(), 1u);
    EXPECT_EQ(g.host.MessageBoxes[0], language ? "The save cannot be read" : plat::ToSjis("ひらけんがな"));
  }
}

// ---------------------------------------------------------------- replays

class LanguageReplay : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!CopyShippedGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  }
};

// A session played in English from the player's defaults says so in its
// header and replays in English; without the line it is read as Japanese
// and no longer matches.
TEST_F(LanguageReplay, ARecordingReplaysInTheLanguageItWasPlayedIn) {
  const std::string path = Dir() + "/english.vrp";
  int language = -1;
  const std::string why = replaygame::RecordSession(
      host, path,
      [&](TForm1& game) -> std::string {
        if (!host.RunUntil([&] { return game.GameState == gs::Title; }, 60000)) return "no title";
        host.RunFor(200);
        host.Click(320, 250);  // a new game
        if (!host.RunUntil([&] { return game.WaitingForClick == 1; }, 60000)) return "no page";
        language = game.Options.Language;
        host.CloseWindow();
        host.RunFor(60000);
        return host.Finished() ? "" : "the game did not end when its window closed";
      },
      [](TForm1& game) {
        game.PlayerDefaults = true;
        game.PlayerLanguage = 1;
      });
  ASSERT_EQ(why, "");
  EXPECT_EQ(language, 1);
  plat::Recording rec;
  std::string error;
  ASSERT_TRUE(plat::ReadRecording(path, rec, error)) << error;
  EXPECT_EQ(rec.language, 1);
  EXPECT_TRUE(rec.playerDefaults);
  const replaygame::ReplayResult r = replaygame::Replay(path, Dir());
  EXPECT_TRUE(r.ok) << r.message;

  // The same recording without its language line.
  std::string text;
  gzFile f = gzopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[65536];
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  gzclose(f);
  const size_t at = text.find("language en\n");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, std::strlen("language en\n"));
  const std::string japanese = Dir() + "/japanese.vrp";
  shelltest::WriteBytes(japanese, std::vector<uint8_t>(text.begin(), text.end()));
  const replaygame::ReplayResult j = replaygame::Replay(japanese, Dir());
  EXPECT_FALSE(j.ok) << "a recording read in another language matched";
}

}  // namespace

// ---------------------------------------------------------------- the first scene

namespace {

// What is wrong with the page the story shows now: a row that is not ASCII,
// leaves the text area's width or goes below its last row.
void PageFaults(TForm1& f, int page, std::vector<std::string>& faults) {
  plat::Bitmap& b = f.BackBuffer;
  for (const auto& l : f.PageHistory.back().Lines) {
    const std::string where =
        "scene " + std::to_string(f.ScenarioNo) + " page " + std::to_string(page) + ": \"" + l.text + "\"";
    for (const char c : l.text)
      if (static_cast<unsigned char>(c) >= 0x80) faults.push_back(where + " is not ASCII");
    if (l.x < 141 || l.x + b.TextWidth(l.text) > 630) faults.push_back(where + " is wider than the text area");
    if (l.y < 366 || l.y + b.TextHeight(l.text) > 468) faults.push_back(where + " is below the text area");
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& s : lines) all += s + "\n";
  return all;
}

}  // namespace

// The shipped game in English from a new game through its first scene:
// every page it shows keeps to the text area and holds only ASCII, and it
// shows as many pages as the Japanese scene has.
TEST_F(LanguageReplay, TheFirstEnglishSceneShowsOnlyAsciiPagesThatFit) {
  const char ini[] = "Language=en\n";
  WriteBytes("data\\velmora.ini", std::vector<uint8_t>(ini, ini + strlen(ini)));
  int japanesePages = 0;
  for (const std::string& l : plat::ReadLines(ExeDir() + "sx\\snr_01.sx"))
    japanesePages += !l.empty() && l.back() == ';';
  ASSERT_GT(japanesePages, 0);
  host.SetKeepScreen(false);
  Boot();
  ASSERT_TRUE(RunUntilState(gs::Title, 60000));
  host.RunFor(200);
  host.Click(320, 250);  // a new game
  TForm1* f = form.get();
  ASSERT_TRUE(host.RunUntil([f] { return f->GameState == 4 && f->WaitingForClick == 1; }, 60000));
  ASSERT_EQ(f->Options.Language, 1);
  int pages = 0;
  std::vector<std::string> faults;
  while (f->GameState == 4 && f->ScenarioNo == 1) {
    PageFaults(*f, ++pages, faults);
    const size_t shown = f->PageHistory.size();
    host.Click(320, 240);
    ASSERT_TRUE(host.RunUntil(
        [f, shown] { return f->GameState != 4 || (f->WaitingForClick == 1 && f->PageHistory.size() != shown); },
        60000));
    host.RunFor(50);
  }
  EXPECT_EQ(pages, japanesePages);
  EXPECT_TRUE(faults.empty()) << Joined(faults);
}

// The whole game played by the bot in English: every page of every scene
// keeps to the text area, every text any screen draws is ASCII (the game's
// own texts, names, lines and shouts, the scripts' pages) and stays on the
// screen. Played
// with the player's defaults and the tactical line, so the texts the
// additions draw are shown too.
TEST_F(LanguageReplay, TheWholeGameInEnglishDrawsOnlyAsciiAndPagesThatFit) {
  const char ini[] = "Language=en\nTacticalInfo=1\n";
  WriteBytes("data\\velmora.ini", std::vector<uint8_t>(ini, ini + strlen(ini)));
  form->PlayerDefaults = true;
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  std::set<std::string> notAscii, offScreen;  // touched only by the drawing thread while set
  const plat::Bitmap* screen = &form->BackBuffer;
  plat::SetTextObserver([&](const plat::DrawnText& t) {
    if (std::any_of(t.sjis.begin(), t.sjis.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      notAscii.insert(t.sjis);
    if (t.on == screen && (t.x < 0 || t.y < 0 || t.x + t.w > 640 || t.y + t.h > 480)) offScreen.insert(t.sjis);
  });
  Boot();
  PlayBot bot(host, *form);
  std::vector<std::string> faults;
  std::set<int> scenes;
  bot.OnPage = [&] {
    scenes.insert(form->ScenarioNo);
    PageFaults(*form, bot.Pages, faults);
  };
  const bool done = bot.PlayToEnd(8u * 3600u * 1000u);
  host.Stop();
  plat::SetTextObserver(nullptr);
  ASSERT_TRUE(done) << bot.Failure;
  EXPECT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  EXPECT_EQ(scenes.size(), 15u) << "scenes whose pages were shown";
  EXPECT_TRUE(faults.empty()) << Joined(faults);
  std::vector<std::string> drawn;
  drawn.reserve(notAscii.size());
  for (const std::string& s : notAscii) drawn.push_back("\"" + plat::FromSjis(s) + "\"");
  EXPECT_TRUE(drawn.empty()) << "texts drawn with Japanese characters:\n" << Joined(drawn);
  EXPECT_TRUE(offScreen.empty()) << "texts drawn past the screen's edge:\n"
                                 << Joined(std::vector<std::string>(offScreen.begin(), offScreen.end()));
}
