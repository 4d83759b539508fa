// The options screen: opened with the options key from the title and the
// settings screen, every option of velmora.ini on it, each change carried
// out at once and written (and the file only then), the keyboard's way
// through it, Classic, the keys page, and the title's hint.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "ShellFixture.h"
#include "TextProbe.h"

using namespace shelltest;

namespace {

constexpr int kRowX = 70;
int RowY(int r) { return 100 + 24 * r + 10; }
int TabX(int t) { return 60 + 170 * t + 10; }
constexpr int kTabY = 70;

// Every line of velmora.ini, by name.
const std::set<std::string> kOptionNames = {"WindowScale",    "FullScreenIntegerScale",
                                            "FastEnemyPhase", "PauseAudioWhenHidden",
                                            "TacticalInfo",   "Classic",
                                            "Rewind",         "RetryAfterDefeat",
                                            "Suspend",        "ChapterSaves",
                                            "ClearPrompts",   "SaveNotice",
                                            "GoalLine",       "HitPointBars",
                                            "EndTurn",        "SkillPower",
                                            "LevelUpGains",   "OptionsHint",
                                            "MusicVolume",    "SoundVolume",
                                            "TextSpeed",      "AutoSpeed",
                                            "SkipUnread",     "FullScreenFilter",
                                            "Controller",     "Language",
                                            "MarkOutlines"};

struct OptionsScreen : ::testing::Test {
  ShellGame g;
  void SetUp() override {
    g.form->PlayerDefaults = true;
    g.form->FormCreate();
    g.form->InitTitle();
    g.form->GameState = gs::Title;
  }
  TForm1& f() { return *g.form; }
  // The pointer on (x, y) as the last frame saw it, then a click.
  void ClickAt(int x, int y) {
    g.host.MoveMouse(x, y);
    f().DrawOptions();
    f().Image1Click();
  }
  void Key(plat::Key k) {
    f().KeyDown(k);
    f().KeyUp(k);
  }
  bool FileThere() { return fs::exists(plat::MapPath(f().OptionsPath())); }
  std::map<std::string, std::string> FileLines() {
    std::map<std::string, std::string> m;
    for (const std::string& l : plat::ReadLines(f().OptionsPath())) {
      const size_t eq = l.find('=');
      if (!l.empty() && l[0] != '#' && eq != std::string::npos) m[l.substr(0, eq)] = l.substr(eq + 1);
    }
    return m;
  }
};

TEST_F(OptionsScreen, EveryOptionOfTheFileIsOnItAndEachChangeIsWrittenAlone) {
  Key(plat::Key::Options);
  ASSERT_EQ(f().GameState, gs::TitleOptions);
  ClickAt(TabX(1), kTabY);
  ClickAt(TabX(2), kTabY);
  ClickAt(TabX(0), kTabY);
  EXPECT_FALSE(FileThere()) << "written with nothing changed";

  // The first change writes the file, whole.
  ClickAt(kRowX, RowY(0));
  ASSERT_TRUE(FileThere());
  std::map<std::string, std::string> before = FileLines();
  EXPECT_EQ(before.size(), kOptionNames.size());
  EXPECT_EQ(before["WindowScale"], "2");
  std::set<std::string> reached = {"WindowScale"};

  for (int page = 0; page < 2; ++page) {
    ClickAt(TabX(page), kTabY);
    for (int r = page == 0 ? 1 : 0; r < (page == 0 ? 13 : 14); ++r) {
      SCOPED_TRACE("page " + std::to_string(page) + " row " + std::to_string(r));
      ClickAt(kRowX, RowY(r));
      const std::map<std::string, std::string> after = FileLines();
      std::set<std::string> changed;
      for (const auto& [name, value] : after)
        if (before[name] != value) changed.insert(name);
      if (changed.count("Classic")) {
        // Classic on puts every addition at its designed value: once more.
        ClickAt(kRowX, RowY(r));
        EXPECT_EQ(FileLines()["Classic"], "0");
        changed = {"Classic"};
      }
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_TRUE(reached.insert(*changed.begin()).second) << *changed.begin() << " twice";
      before = FileLines();
    }
  }
  EXPECT_EQ(reached, kOptionNames);
  // What the file says is what the game now plays with.
  TForm1 again(g.host);
  again.ExeDir = f().ExeDir;
  again.PlayerDefaults = true;
  again.LoadOptions();
  EXPECT_EQ(again.Options.SkipUnread, f().Options.SkipUnread);
  EXPECT_EQ(again.Options.EndTurn, f().Options.EndTurn);
  EXPECT_EQ(again.Options.MusicVolume, f().Options.MusicVolume);
  EXPECT_EQ(again.Options.LevelUpGains, f().Options.LevelUpGains);
  EXPECT_EQ(again.Options.Language, f().Options.Language);
}

TEST_F(OptionsScreen, ChangesAreCarriedOutAtOnceAndShown) {
  ASSERT_FALSE(g.host.Volumes.empty());
  EXPECT_EQ(g.host.Volumes.back().music, 100);
  EXPECT_EQ(g.host.Volumes.back().sound, 100);
  Key(plat::Key::Options);
  struct Case {
    int row;
    plat::Key key;  // Confirm: a click
    std::function<bool()> done;
  } cases[] = {
      {0, plat::Key::Right, [&] { return g.host.WindowScale() == 2; }},
      {1, plat::Key::Confirm, [&] { return g.host.FullScreenIntegerScale(); }},
      {3, plat::Key::Confirm, [&] { return !g.host.PauseWhenHidden(); }},
      {4, plat::Key::Left, [&] { return g.host.Volumes.back().music == 90 && g.host.Volumes.back().sound == 100; }},
      {5, plat::Key::Left, [&] { return g.host.Volumes.back().music == 90 && g.host.Volumes.back().sound == 90; }},
      {5, plat::Key::WheelDown, [&] { return g.host.Volumes.back().sound == 80; }},
      {5, plat::Key::Right, [&] { return g.host.Volumes.back().sound == 90; }},
      {0, plat::Key::Left, [&] { return g.host.WindowScale() == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    g.host.MoveMouse(kRowX, RowY(c.row));
    f().DrawOptions();
    if (c.key == plat::Key::Confirm)
      f().Image1Click();
    else
      Key(c.key);
    EXPECT_TRUE(c.done());
  }
  // At the quiet end the arrow holds; a click goes round.
  g.host.MoveMouse(kRowX, RowY(4));
  for (int i = 0; i < 12; ++i) Key(plat::Key::Left);
  EXPECT_EQ(f().Options.MusicVolume, 0);
  f().DrawOptions();
  EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 400, RowY(4) - 10, "0%", plat::clAqua, 16), "");
  f().Image1Click();
  EXPECT_EQ(f().Options.MusicVolume, 10);
  f().DrawOptions();
  EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 400, RowY(4) - 10, "10%", plat::clAqua, 16), "");
}

TEST_F(OptionsScreen, VolumesOfTheFileReachTheHostAtStartUp) {
  ShellGame other;
  fs::create_directories(other.folder.dir / "data");
  std::ofstream(other.folder.dir / "data/velmora.ini") << "MusicVolume=40\nSoundVolume=0\n";
  other.form->PlayerDefaults = true;
  other.form->FormCreate();
  ASSERT_FALSE(other.host.Volumes.empty());
  EXPECT_EQ(other.host.Volumes.back().music, 40);
  EXPECT_EQ(other.host.Volumes.back().sound, 0);
}

TEST_F(OptionsScreen, TheKeysOpenItGoThroughItAndCloseIt) {
  ShellGame run;
  run.form->PlayerDefaults = true;
  run.StartToTitle();
  TForm1* rf = run.form.get();
  auto press = [&](plat::Key k) {
    run.host.PressKey(k);
    run.host.RunFor(300);
  };
  press(plat::Key::Options);
  ASSERT_EQ(rf->GameState, gs::TitleOptions);
  for (int i = 0; i < 4; ++i) press(plat::Key::Down);  // three tabs, then the first row
  press(plat::Key::Right);
  EXPECT_EQ(run.host.WindowScale(), 2);
  for (int i = 0; i < 4; ++i) press(plat::Key::Down);
  press(plat::Key::Left);
  EXPECT_EQ(rf->Options.MusicVolume, 90);
  press(plat::Key::Confirm);  // a click: one step on
  EXPECT_EQ(rf->Options.MusicVolume, 100);
  // On a tab the arrows turn the pages.
  for (int i = 0; i < 7; ++i) press(plat::Key::Up);
  EXPECT_EQ(rf->OptionsPage, 0);
  press(plat::Key::Right);
  EXPECT_EQ(rf->OptionsPage, 1);
  press(plat::Key::Left);
  press(plat::Key::Left);
  EXPECT_EQ(rf->OptionsPage, 2);  // the keys
  press(plat::Key::Cancel);
  EXPECT_EQ(rf->GameState, gs::Title);
  EXPECT_EQ(run.host.Sounds.back().path, rf->ExeDir + "snd\\cancel.wav");

  // From the settings screen, and the options key again to go back.
  press(plat::Key::Down);
  press(plat::Key::Down);
  press(plat::Key::Down);
  press(plat::Key::Confirm);
  ASSERT_EQ(rf->GameState, gs::TitleSettings);
  press(plat::Key::Options);
  EXPECT_EQ(rf->GameState, gs::TitleOptions);
  press(plat::Key::Options);
  EXPECT_EQ(rf->GameState, gs::TitleSettings);
}

TEST_F(OptionsScreen, FromTheBattlesSettingsItGoesBackThere) {
  f().OpenSettings();
  f().GameState = gs::BattleSettings;
  Key(plat::Key::Options);
  EXPECT_EQ(f().GameState, gs::BattleOptions);
  ClickAt(70, 450);  // 戻る
  EXPECT_EQ(f().GameState, gs::BattleSettings);
  // Nowhere else does the key open it.
  for (int s : {gs::Story, gs::PickUnit, gs::BattleMenu, gs::LoadScreen}) {
    f().GameState = s;
    Key(plat::Key::Options);
    EXPECT_EQ(f().GameState, s);
  }
}

TEST_F(OptionsScreen, ClassicHoldsEveryAdditionAtItsDesignedValueUntilItIsOff) {
  Key(plat::Key::Options);
  ClickAt(kRowX, RowY(12));  // 元のままで遊ぶ
  ASSERT_TRUE(f().Options.Classic);
  EXPECT_FALSE(f().Options.Rewind);
  EXPECT_FALSE(f().Options.HitPointBars);
  EXPECT_EQ(f().Options.EndTurn, 0);
  EXPECT_TRUE(f().Options.SkipUnread);
  EXPECT_FALSE(f().Options.OptionsHint);
  const std::vector<uint8_t> written = ReadBytes(plat::MapPath(f().OptionsPath()));
  // An addition cannot be changed meanwhile; an option of the design can.
  ClickAt(TabX(1), kTabY);
  ClickAt(kRowX, RowY(2));  // 巻き戻し
  EXPECT_FALSE(f().Options.Rewind);
  EXPECT_EQ(ReadBytes(plat::MapPath(f().OptionsPath())), written);
  ClickAt(kRowX, RowY(0));  // 敵の番をいつも速く
  EXPECT_TRUE(f().Options.FastEnemyPhase);
  ClickAt(TabX(0), kTabY);
  ClickAt(kRowX, RowY(12));
  EXPECT_FALSE(f().Options.Classic);
  EXPECT_TRUE(f().Options.Rewind);
  EXPECT_TRUE(f().Options.HitPointBars);
  EXPECT_EQ(f().Options.EndTurn, 1);
  EXPECT_FALSE(f().Options.SkipUnread);
  EXPECT_TRUE(f().Options.FastEnemyPhase);
}

TEST_F(OptionsScreen, TheKeysPageListsTheKeysAndHasNoOptionToChange) {
  Key(plat::Key::Options);
  ClickAt(TabX(2), kTabY);
  ASSERT_EQ(f().OptionsPage, 2);
  f().DrawOptions();
  EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 60, 100 + 22 * 9, TForm1::SJ("F1・O"), plat::clAqua, 14), "");
  EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 60, 100 + 22 * 6, "A", plat::clAqua, 14), "");
  const TForm1::TOptions before = f().Options;
  for (int r = 0; r < 13; ++r) ClickAt(kRowX, RowY(r));
  EXPECT_EQ(f().Options.WindowScale, before.WindowScale);
  EXPECT_EQ(f().Options.FullScreenIntegerScale, before.FullScreenIntegerScale);
  EXPECT_FALSE(FileThere());
}

// The hint naming the key: only with OptionsHint, in the corner, off every
// item of the title (the hit boxes x 297..348, y 240..383) and of the
// settings screen (its labels from x 100, y 200..423).
TEST_F(OptionsScreen, TheHintIsDrawnOnlyWhenOnAndCoversNoItem) {
  struct Case {
    const char* screen;
    std::function<void()> draw;
    int itemLeft, itemTop, itemRight, itemBottom;
  } cases[] = {
      {"title", [&] { f().DrawTitle(); }, 297, 240, 348, 383},
      {"settings", [&] { f().DrawSettings(); }, 100, 200, 420, 423},
  };
  f().OpenSettings();
  g.host.MoveMouse(5, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    f().Options.OptionsHint = false;
    c.draw();
    const plat::Bitmap without = f().BackBuffer;
    f().Options.OptionsHint = true;
    c.draw();
    int changed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        if (f().BackBuffer.Pixel(x, y) == without.Pixel(x, y)) continue;
        ++changed;
        EXPECT_FALSE(x >= c.itemLeft && x <= c.itemRight && y >= c.itemTop && y <= c.itemBottom) << x << "," << y;
      }
    EXPECT_GT(changed, 20);
  }
}

}  // namespace

namespace {

constexpr int kLanguageRow = 10;

// The texts drawn on the back buffer while `draw` runs, each once.
std::vector<std::pair<std::string, std::array<int, 4>>> TextsDrawn(TForm1& f, const std::function<void()>& draw) {
  std::set<std::pair<std::string, std::array<int, 4>>> seen;
  const plat::Bitmap* on = &f.BackBuffer;
  plat::SetTextObserver([&](const plat::DrawnText& t) {
    if (t.on == on) seen.insert({t.sjis, {t.x, t.y, t.w, t.h}});
  });
  draw();
  plat::SetTextObserver(nullptr);
  return {seen.begin(), seen.end()};
}

}  // namespace

// The language row changes the screen and the names at once: the party's,
// the skills' and those of the units on the field, nothing else of them.
TEST_F(OptionsScreen, TheLanguageRowTurnsTextsAndNamesAtOnce) {
  f().Units[0] = f().Roster[0];
  f().Units[0].Hp = 7;
  f().Units[1].Kind = 12;  // a shadow wolf
  f().Units[1].Name = TForm1::SJ("影狼");
  Key(plat::Key::Options);
  for (const int language : {1, 0}) {
    SCOPED_TRACE(language);
    ClickAt(kRowX, RowY(kLanguageRow));
    ASSERT_EQ(f().Options.Language, language);
    EXPECT_EQ(FileLines()["Language"], language ? "en" : "ja");
    EXPECT_EQ(f().Roster[0].Name, language ? "Leon" : plat::ToSjis("レオン"));
    EXPECT_EQ(f().Skills[4].Name, language ? "Sweep" : plat::ToSjis("斬り払い"));
    EXPECT_EQ(f().Units[0].Name, f().Roster[0].Name);
    EXPECT_EQ(f().Units[0].Line[0], language ? "Heh, just a scratch!" : plat::ToSjis("へっ、かすり傷だ！"));
    EXPECT_EQ(f().Units[0].Hp, 7);
    EXPECT_EQ(f().Units[1].Name, language ? "Shadow Wolf" : plat::ToSjis("影狼"));
    g.host.MoveMouse(0, 0);
    f().DrawOptions();
    EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 60, RowY(kLanguageRow) - 10,
                                 language ? "Language" : plat::ToSjis("言語"), plat::clWhite, 16),
              "");
    EXPECT_EQ(textprobe::DrawnAt(f().BackBuffer, 400, RowY(kLanguageRow) - 10,
                                 language ? "English" : plat::ToSjis("日本語"), plat::clAqua, 16),
              "");
  }
}

// In English each text keeps to its place: inside the screen, a tab inside
// its 150-pixel box, a title item as wide as a Japanese one (two letters
// at size 20) give or take a pixel each side, and no text over
// another on the same rows (a label over its value, a key over what it does).
TEST_F(OptionsScreen, EnglishTextsStayInTheirPlaces) {
  f().BackBuffer.Canvas.FontSize = 20;
  const int japaneseItem = f().BackBuffer.TextWidth(plat::ToSjis("開始"));
  f().Options.Language = 1;
  f().RenameInLanguage();
  struct Screen {
    const char* what;
    std::function<void()> draw;
  };
  const Screen screens[] = {
      {"general page", [&] { f().OptionsPage = 0, f().DrawOptions(); }},
      {"battle page", [&] { f().OptionsPage = 1, f().DrawOptions(); }},
      {"keys page", [&] { f().OptionsPage = 2, f().DrawOptions(); }},
      {"title", [&] { f().DrawTitle(); }},
  };
  for (const Screen& s : screens) {
    SCOPED_TRACE(s.what);
    g.host.MoveMouse(0, 0);
    const auto texts = TextsDrawn(f(), s.draw);
    ASSERT_FALSE(texts.empty());
    for (size_t i = 0; i < texts.size(); ++i) {
      const auto& [text, a] = texts[i];
      EXPECT_TRUE(a[0] >= 0 && a[1] >= 0 && a[0] + a[2] <= 640 && a[1] + a[3] <= 480) << text;
      for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << text;
      if (a[1] == kTabY - 10) {
        EXPECT_LE(a[2], 150) << "tab " << text;
      }
      if (std::string(s.what) == "title" && a[1] >= 240 && a[1] <= 360) {
        EXPECT_LE(a[2], japaneseItem + 2) << "title item " << text;
      }
      for (size_t j = i + 1; j < texts.size(); ++j) {
        const auto& b = texts[j].second;
        const bool rows = a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
        const bool columns = a[0] < b[0] + b[2] && b[0] < a[0] + a[2];
        EXPECT_FALSE(rows && columns) << "\"" << text << "\" over \"" << texts[j].first << "\"";
      }
    }
  }
}
