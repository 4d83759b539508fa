// Keyboard play on the shell's screens and the battle map, full screen and
// window size keys, and the options file they keep.
#include <gtest/gtest.h>

#include "BattleStage.h"
#include "ShellFixture.h"

using namespace shelltest;
using plat::Key;

namespace {

struct KeyShell : ::testing::Test {
  ShellGame g;
  // A key press, then a frame or two for the screen to show it.
  void Press(Key k) {
    g.host.PressKey(k);
    g.host.RunFor(140);
  }
  std::string Ini() const {
    const auto b = ReadBytes(g.folder.dir / "data/velmora.ini");
    return std::string(b.begin(), b.end());
  }
};

// The arrows walk the highlight through each menu in the order it is drawn,
// wrapping at both ends; Enter chooses the highlighted item.
TEST_F(KeyShell, ArrowsWalkTheTitleAndSettingsMenusAndEnterChooses) {
  g.StartToTitle();
  TForm1& f = *g.form;
  for (int want : {1, 2, 3, 4, 1}) {
    Press(Key::Down);
    EXPECT_EQ(f.HoverItem, want);
  }
  Press(Key::Up);
  EXPECT_EQ(f.HoverItem, 4);
  Press(Key::Up);
  Press(Key::Up);
  ASSERT_EQ(f.HoverItem, 2);
  // Down and Enter at the same instant: the frame that hovers 設定 comes
  // first, so Enter opens the settings, not the load screen under 読出.
  g.host.PressKey(Key::Down);
  g.host.PressKey(Key::Confirm);
  g.host.RunUntil([&] { return f.GameState != 2; }, 3000);
  ASSERT_EQ(f.GameState, 3);

  g.host.RunFor(140);
  for (int want : {1, 2, 3, 5, 4, 1}) {  // SCREEN MUSIC SOUND ANIMATION RETURN
    Press(Key::Right);
    EXPECT_EQ(f.HoverItem, want);
  }
  Press(Key::Confirm);  // SCREEN
  EXPECT_EQ(f.FullScreen, 1);
  EXPECT_TRUE(g.host.InFullScreen());
  Press(Key::Left);    // RETURN
  Press(Key::Cancel);  // a right click: nothing on this screen
  EXPECT_EQ(f.GameState, 3);
  Press(Key::Confirm);
  g.host.RunFor(500);
  EXPECT_EQ(f.GameState, 2);
}

// Start elsewhere chooses as Enter does: the title's highlighted item.
TEST_F(KeyShell, StartChoosesOnTheTitleAsEnterDoes) {
  g.StartToTitle();
  for (int i = 0; i < 3; ++i) Press(Key::Down);  // 設定
  g.host.PressKey(Key::Menu);
  g.host.RunUntil([&] { return g.form->GameState != gs::Title; }, 3000);
  EXPECT_EQ(g.form->GameState, gs::TitleSettings);
}

TEST_F(KeyShell, TheMouseTakesTheLeadBackWhenItMoves) {
  g.StartToTitle();
  Press(Key::Down);
  Press(Key::Down);
  ASSERT_EQ(g.form->HoverItem, 2);
  g.host.MoveMouse(322, 371);
  g.host.RunFor(140);
  EXPECT_EQ(g.form->HoverItem, 4);
  Press(Key::Down);  // from no keyboard item: the first
  EXPECT_EQ(g.form->HoverItem, 1);
}

// F11 / Alt+Enter switch through the settings screen's own path: the
// config's FullScreen byte follows, and switching back restores the window.
TEST_F(KeyShell, FullScreenKeySwitchesAndTheConfigFollows) {
  g.StartToTitle();
  const int left = g.host.WindowLeft(), top = g.host.WindowTop();
  Press(Key::FullScreen);
  EXPECT_EQ(g.form->FullScreen, 1);
  EXPECT_TRUE(g.host.InFullScreen());
  EXPECT_TRUE(g.host.Borderless());
  Press(Key::FullScreen);
  EXPECT_EQ(g.form->FullScreen, 0);
  EXPECT_FALSE(g.host.InFullScreen());
  EXPECT_EQ(g.host.WindowLeft(), left);
  EXPECT_EQ(g.host.WindowTop(), top);
  Press(Key::FullScreen);
  g.host.CloseWindow();
  g.host.RunUntil([&] { return g.host.Finished(); }, 3000);
  const auto config = ReadBytes(g.folder.Config());
  ASSERT_EQ(config.size(), 4u);
  EXPECT_EQ(config[0], 1);
}

TEST_F(KeyShell, SizeKeysStepTheWindowFactorWithinTheDesktopAndKeepIt) {
  g.host.SetDesktop(2000, 1500);  // room for 3x (1920 + frame fits, 4x does not)
  g.StartToTitle();
  EXPECT_EQ(g.host.WindowScale(), 1);
  Press(Key::Smaller);
  EXPECT_EQ(g.host.WindowScale(), 1);
  EXPECT_FALSE(fs::exists(g.folder.dir / "data/velmora.ini")) << "nothing changed, nothing written";
  for (int want : {2, 3, 3}) {
    Press(Key::Bigger);
    EXPECT_EQ(g.host.WindowScale(), want);
  }
  EXPECT_NE(Ini().find("WindowScale=3\n"), std::string::npos) << Ini();
  Press(Key::Smaller);
  EXPECT_EQ(g.host.WindowScale(), 2);
  EXPECT_NE(Ini().find("WindowScale=2\n"), std::string::npos) << Ini();
  // The game's own view of its window is that of factor 1 throughout.
  EXPECT_EQ(g.host.WindowWidth(), 646);
}

// The options file is read at start; a bad value falls back to its default,
// a window factor too large for the desktop to the largest that fits.
TEST(OptionsFile, ValuesAreReadAndBadOnesFallBackToTheirDefaults) {
  struct Case {
    const char* text;
    int scale;
    bool integer, fast, pause, info;
  };
  const Case cases[] = {
      {"", 1, false, false, true, false},
      {"WindowScale=2\nFullScreenIntegerScale=1\nFastEnemyPhase=1\nPauseAudioWhenHidden=0\nTacticalInfo=1\n", 2, true,
       true, false, true},
      {"  WindowScale = 3 \r\n# comment\nunknown=5\n", 3, false, false, true, false},
      {"WindowScale=0\nFullScreenIntegerScale=2\nFastEnemyPhase=yes\nPauseAudioWhenHidden=-1\nTacticalInfo=+1\n", 1,
       false, false, true, false},
      {"WindowScale=2x\nWindowScale\n", 1, false, false, true, false},
      // A factor larger than any: the largest the desktop takes (6 of 4000 x 3000).
      {"WindowScale=99\n", 6, false, false, true, false},
      {"WindowScale=17\n", 6, false, false, true, false},
  };
  for (const Case& c : cases) {
    ShellGame g;
    g.host.SetDesktop(4000, 3000);
    WriteBytes(g.folder.dir / "data/velmora.ini", std::vector<uint8_t>(c.text, c.text + strlen(c.text)));
    g.form->FormCreate();
    EXPECT_EQ(g.form->Options.WindowScale, c.scale) << c.text;
    EXPECT_EQ(g.host.WindowScale(), c.scale) << c.text;
    EXPECT_EQ(g.host.FullScreenIntegerScale(), c.integer) << c.text;
    EXPECT_EQ(g.form->Options.FastEnemyPhase, c.fast) << c.text;
    EXPECT_EQ(g.host.PauseWhenHidden(), c.pause) << c.text;
    EXPECT_EQ(g.form->Options.TacticalInfo, c.info) << c.text;
  }
}

// velmora.ini is a folder: no change can be saved. The window says so once,
// at the first change, and the game goes on with the changes made.
TEST_F(KeyShell, AnOptionsFileThatCannotBeWrittenIsToldOnce) {
  fs::create_directories(g.folder.dir / "data/velmora.ini");
  g.StartToTitle();
  Press(Key::Info);
  ASSERT_EQ(g.host.MessageBoxes.size(), 1u);
  EXPECT_NE(g.host.MessageBoxes[0].find("velmora.ini"), std::string::npos) << g.host.MessageBoxes[0];
  EXPECT_TRUE(g.form->Options.TacticalInfo);
  Press(Key::Info);
  Press(Key::Info);
  EXPECT_EQ(g.host.MessageBoxes.size(), 1u);
  EXPECT_TRUE(g.form->Options.TacticalInfo);
  EXPECT_TRUE(fs::is_directory(g.folder.dir / "data/velmora.ini"));
  EXPECT_FALSE(g.host.Finished());
}

// The options file is a few hundred bytes as the game writes it: one far
// larger (60 MB of newlines once took the game to 2 GB, silently) is not
// read; a message names it and every option keeps its default. One just
// under the cap is read as usual.
TEST(OptionsFile, AFileFarLargerThanAnyOptionsIsNamedAndNotRead) {
  const struct {
    const char* name;
    size_t bytes;
    bool refused;
  } cases[] = {
      {"60 MB of newlines", size_t(60) << 20, true},
      {"one byte past the cap", 16385, true},
      {"at the cap", 16384, false},
  };
  for (const auto& c : cases) {
    ShellGame g;
    g.host.SetDesktop(4000, 3000);
    std::string text = "WindowScale=2\n";
    text.resize(c.bytes, '\n');
    WriteBytes(g.folder.dir / "data/velmora.ini", std::vector<uint8_t>(text.begin(), text.end()));
    g.form->FormCreate();
    EXPECT_EQ(g.form->Options.WindowScale, c.refused ? 1 : 2) << c.name;
    ASSERT_EQ(g.host.MessageBoxes.size(), c.refused ? 1u : 0u) << c.name;
    if (c.refused) {
      EXPECT_NE(g.host.MessageBoxes[0].find("velmora.ini"), std::string::npos) << g.host.MessageBoxes[0];
    }
  }
}

// A screenshot that cannot be written (here: a picture folder nobody can
// make) is said in a short notice in the picture, with no box that would
// stop play; one that is written says that it was kept.
TEST_F(KeyShell, AScreenshotNotWrittenIsANoticeThatDoesNotStopPlay) {
  g.StartToTitle();
  const char* old = std::getenv("XDG_PICTURES_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_PICTURES_DIR", "/proc/velmora-none", 1);
  Press(Key::Screenshot);
  EXPECT_EQ(g.form->NoticeText, TForm1::SJ("スクリーンショットを保存できませんでした"));
  EXPECT_TRUE(g.host.MessageBoxes.empty());
  Press(Key::Down);
  EXPECT_EQ(g.form->HoverItem, 1) << "play goes on after the notice";
  setenv("XDG_PICTURES_DIR", (g.folder.dir / "pictures").c_str(), 1);
  Press(Key::Screenshot);
  EXPECT_EQ(g.form->NoticeText, TForm1::SJ("画面を保存しました"));
  if (old)
    setenv("XDG_PICTURES_DIR", saved.c_str(), 1);
  else
    unsetenv("XDG_PICTURES_DIR");
}

// ---------------------------------------------------------------- battle

class KeyBattle : public BattleBoard {
 protected:
  void Key(plat::Key k) {
    form.KeyDown(k);
    form.FrameLoop();  // draws the hover; an Enter after an arrow acts here
  }
  void Walk(plat::Key k, int n) {
    for (int i = 0; i < n; ++i) Key(k);
  }
};

// The arrows move a tile cursor over the map and Enter picks as a click
// there would: unit, destination, action menu, skill list, target.
TEST_F(KeyBattle, ArrowsAndEnterPlayATurnAsClicksWould) {
  host.MoveMouse(700, 100);  // off the picture: the keyboard starts at the unit
  PDATA& leon = Place(0, 0, 2, 2);
  leon.Move = 3;
  Place(1, 8, 4, 4);
  form.GameState = 5;
  form.CurrentUnit = 0;
  form.FrameLoop();

  Key(plat::Key::Right);  // first press: the cursor on the unit's tile
  EXPECT_EQ(form.CursorTileX, 2);
  EXPECT_EQ(form.CursorTileY, 2);
  Key(plat::Key::Confirm);
  ASSERT_EQ(form.GameState, 6);
  Walk(plat::Key::Down, 2);
  Walk(plat::Key::Right, 1);
  EXPECT_EQ(form.CursorTileX, 3);
  EXPECT_EQ(form.CursorTileY, 4);
  Key(plat::Key::Confirm);
  ASSERT_EQ(form.GameState, 7);
  EXPECT_EQ(leon.X, 3);
  EXPECT_EQ(leon.Y, 4);
  Key(plat::Key::Down);  // the action menu's first row (skills)
  Key(plat::Key::Confirm);
  ASSERT_EQ(form.GameState, 8);
  Key(plat::Key::Down);  // the first skill
  EXPECT_EQ(form.HoverItem, 0);
  Key(plat::Key::Confirm);
  ASSERT_EQ(form.GameState, 9);
  Key(plat::Key::Right);  // from the menu: the cursor on the unit's tile
  EXPECT_EQ(form.CursorTileX, 3);
  Key(plat::Key::Right);  // the enemy's tile
  EXPECT_EQ(form.CursorTileX, 4);
  EXPECT_EQ(form.CursorTileY, 4);
  Key(plat::Key::Cancel);  // the right button: back to the skill list
  EXPECT_EQ(form.GameState, 8);
}

// A pad's Start: in the party's phase it opens the battle menu and closes
// it again, as the right button does; the steps of a unit's move keep
// their state (Start is no way back there, nor a pick).
TEST_F(KeyBattle, StartOpensTheBattleMenuInThePartysPhaseOnly) {
  host.MoveMouse(700, 100);
  Place(0, 0, 2, 2).Move = 3;
  form.CurrentUnit = 0;
  struct Case {
    int state, after;
  } cases[] = {
      {gs::PickUnit, gs::BattleMenu},   {gs::BattleMenu, gs::PickUnit}, {gs::PickDestination, gs::PickDestination},
      {gs::ActionMenu, gs::ActionMenu}, {gs::SkillList, gs::SkillList}, {gs::PickTarget, gs::PickTarget},
  };
  for (const Case& c : cases) {
    form.GameState = c.state;
    form.FrameLoop();
    Key(plat::Key::Menu);
    EXPECT_EQ(form.GameState, c.after) << "from state " << c.state;
  }
}

TEST_F(KeyBattle, TheTileCursorStaysOnTheMap) {
  Place(0, 0, 0, 0);
  form.GameState = 5;
  form.CurrentUnit = 0;
  host.MoveMouse(16, 16);
  form.FrameLoop();
  Walk(plat::Key::Up, 3);
  Walk(plat::Key::Left, 3);
  EXPECT_EQ(form.CursorTileX, 0);
  EXPECT_EQ(form.CursorTileY, 0);
  Walk(plat::Key::Right, 25);
  Walk(plat::Key::Down, 15);
  EXPECT_EQ(form.CursorTileX, MapW - 1);
  EXPECT_EQ(form.CursorTileY, MapH - 1);
}

}  // namespace
