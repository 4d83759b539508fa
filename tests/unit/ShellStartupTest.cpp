// Start-up and shut-down of the main window: the configuration file, the
// window arrangement and the display mode.
#include <gtest/gtest.h>

#include <optional>

#include "ShellFixture.h"

using namespace shelltest;

namespace {

// One start and one end of the game. The four ints are both the fields expected after FormCreate
// and, in this same order, the bytes expected in the file after FormDestroy.
struct ConfigCase {
  const char* name;
  std::optional<std::vector<uint8_t>> file;  // nullopt = no file
  bool fullScreenAvailable;
  int full, midi, sound, anim;  // after FormCreate
};

// Test names and failure reports name the case, the same in every build.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class ShellConfig : public ::testing::TestWithParam<ConfigCase> {};

// What is written back is the setting in effect, not the byte that was read: FullScreenUnavailable
// starts from 1, 2, 1, 1 and ends as 0, 2, 1, 1.
TEST_P(ShellConfig, ReadAtStartAndWrittenAsFourBytesAtTheEnd) {
  const ConfigCase& c = GetParam();
  ShellGame g;
  // An empty vector is not the same as nullopt: a file of no bytes gives 0, 0, 0, 0, while no file
  // gives the defaults 0, 2, 1, 1.
  if (c.file) WriteBytes(g.folder.Config(), *c.file);
  g.host.SetFullScreenAvailable(c.fullScreenAvailable);

  g.form->FormCreate();
  EXPECT_EQ(g.form->FullScreen, c.full);
  EXPECT_EQ(g.form->MidiMode, c.midi);
  EXPECT_EQ(g.form->SoundOn, c.sound);
  EXPECT_EQ(g.form->AnimationOn, c.anim);
  EXPECT_EQ(g.host.InFullScreen(), c.full == 1);

  g.form->FormDestroy();
  // The length counts too: OneByte grows to 1, 0, 0, 0 and the nine bytes of LongFile shrink to
  // four.
  EXPECT_EQ(ReadBytes(g.folder.Config()),
            (std::vector<uint8_t>{uint8_t(c.full), uint8_t(c.midi), uint8_t(c.sound), uint8_t(c.anim)}));
  EXPECT_FALSE(g.host.InFullScreen());  // the display is given back
}

// Bytes are in the order full screen, MIDI mode, sound, animation. A byte beyond the end of a
// short file reads as 0, which is a valid value, so the default does not replace it: TwoBytes {0,
// 1} gives 0, 1, 0, 0. The lambda turns each name into part of the test's name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShellConfig,
    ::testing::Values(ConfigCase{"Missing", std::nullopt, true, 0, 2, 1, 1},
                      ConfigCase{"Empty", std::vector<uint8_t>{}, true, 0, 0, 0, 0},
                      ConfigCase{"OneByte", std::vector<uint8_t>{1}, true, 1, 0, 0, 0},
                      ConfigCase{"TwoBytes", std::vector<uint8_t>{0, 1}, true, 0, 1, 0, 0},
                      ConfigCase{"Full", std::vector<uint8_t>{0, 1, 0, 1}, true, 0, 1, 0, 1},
                      ConfigCase{"FullScreen", std::vector<uint8_t>{1, 2, 1, 0}, true, 1, 2, 1, 0},
                      ConfigCase{"FullScreenUnavailable", std::vector<uint8_t>{1, 2, 1, 1}, false, 0, 2, 1, 1},
                      // Values the game never writes fall back to each field's default.
                      ConfigCase{"Hostile", std::vector<uint8_t>{7, 200, 9, 255}, true, 0, 2, 1, 1},
                      ConfigCase{"MidiThree", std::vector<uint8_t>{0, 3, 1, 1}, true, 0, 2, 1, 1},
                      ConfigCase{"LongFile", std::vector<uint8_t>{0, 0, 1, 0, 9, 9, 9, 9, 9}, true, 0, 0, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShellStartup, FieldsCursorsAndPanelAfterFormCreate) {
  ShellGame g;
  g.host.SetCurrentTimeSeconds(1234567);
  // Every field set from here to the call holds a value FormCreate must replace, so the checks
  // below cannot pass on values left over from construction.
  g.form->GameState = 77;
  g.form->ChapterNo = g.form->ScenarioNo = g.form->StageNo = 5;
  g.form->WaitingForClick = g.form->Skipping = 1;
  g.form->ScratchFlag = 3;
  g.form->PresentFrame = 0;
  g.form->FormCreate();

  EXPECT_EQ(g.form->ExeDir, g.folder.ExeDir());
  EXPECT_EQ(g.form->GameState, 1);
  EXPECT_EQ(g.form->ChapterNo + g.form->ScenarioNo + g.form->StageNo, 0);
  EXPECT_EQ(g.form->WaitingForClick + g.form->Skipping, 0);
  EXPECT_EQ(g.form->ScratchFlag, 0);
  EXPECT_EQ(g.form->PresentFrame, 1);
  EXPECT_EQ(g.form->BackBuffer.Width(), 640);
  EXPECT_EQ(g.form->BackBuffer.Height(), 480);
  EXPECT_EQ(g.form->PanelFrame.Width(), 640);
  EXPECT_EQ(g.form->PanelFrame.Height(), 128);
  EXPECT_EQ(g.form->PanelFrame.Pixel(5, 5), testgame::kPanelColour);

  // The generator is seeded with the time and one draw is thrown away.
  RandomGen expected;
  expected.State = 1234567;
  expected.Draw();
  // Comparing the whole state also catches a further draw made anywhere in FormCreate, which would
  // shift every later random number.
  EXPECT_EQ(g.form->Random.State, expected.State);

  const auto& cursors = g.host.Cursors();
  // Asserted before the lookups below, since at() throws on a missing key.
  ASSERT_EQ(cursors.count(plat::crClick), 1u);
  ASSERT_EQ(cursors.count(plat::crSkip), 1u);
  EXPECT_EQ(cursors.at(plat::crClick), std::make_pair(15, 17));
  EXPECT_EQ(cursors.at(plat::crSkip), std::make_pair(17, 10));
}

TEST(ShellStartup, MissingPanelFrameFailsStartWithoutTouchingTheSettingsFile) {
  ShellGame g;
  fs::remove(g.folder.dir / "lc/wk.lc");
  // These bytes differ from the defaults 0, 2, 1, 1, so a FormDestroy that saved defaults after
  // the failed start would show.
  WriteBytes(g.folder.Config(), {1, 0, 0, 1});
  try {
    g.form->FormCreate();
    // FAIL returns from the test at once, so the checks after the try block run only when the
    // error was thrown.
    FAIL() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("wk.lc"), std::string::npos) << e.what();
  }
  g.form->FormDestroy();
  EXPECT_EQ(ReadBytes(g.folder.Config()), (std::vector<uint8_t>{1, 0, 0, 1}));
}

TEST(ShellDisplay, WindowCentredByItsOuterSize) {
  ShellGame g;
  g.host.SetDesktop(1024, 768);
  g.host.SetFrame(6, 25);  // a window of 646x505
  g.form->FormCreate();
  EXPECT_EQ(g.host.WindowWidth(), 646);
  EXPECT_EQ(g.host.WindowHeight(), 505);
  // (1024 - 646) / 2 = 189 and (768 - 505) / 2 = 131, rounded down. Centring the bare 640x480
  // picture would give 192 and 144.
  EXPECT_EQ(g.host.WindowLeft(), 189);
  EXPECT_EQ(g.host.WindowTop(), 131);
  EXPECT_FALSE(g.host.Borderless());
  EXPECT_FALSE(g.host.OnTop());
}

TEST(ShellDisplay, FullScreenAndBackRemembersTheDesktopEachTime) {
  ShellGame g;
  g.host.SetDesktop(1024, 768);
  g.form->FormCreate();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(g.form->SetDisplayMode(640, 480));
    g.form->ApplyFullScreenWindow();
    EXPECT_EQ(g.form->SavedWidth, 1024);
    EXPECT_EQ(g.form->SavedHeight, 768);
    EXPECT_TRUE(g.host.InFullScreen());
    EXPECT_TRUE(g.host.Borderless());
    EXPECT_TRUE(g.host.OnTop());
    EXPECT_EQ(g.host.WindowLeft(), 0);
    EXPECT_EQ(g.host.WindowTop(), 0);
    EXPECT_EQ(g.host.WindowWidth(), 640);
    // Already 640x480: nothing to switch, the saved size is kept.
    EXPECT_TRUE(g.form->SetDisplayMode(640, 480));
    // Saving again here would store 640 as the desktop's width, and the restore below could not
    // bring back 1024.
    EXPECT_EQ(g.form->SavedWidth, 1024);

    g.form->RestoreDisplayMode();
    g.form->ApplyWindowedWindow();
    EXPECT_FALSE(g.host.InFullScreen());
    EXPECT_FALSE(g.host.Borderless());
    EXPECT_EQ(g.host.ScreenWidth(), 1024);
    // The window is centred on the restored 1024, so the display mode is put back before the
    // window is arranged.
    EXPECT_EQ(g.host.WindowLeft(), (1024 - g.host.WindowWidth()) / 2);
  }
}

TEST(ShellDisplay, FullScreenUnavailableStaysWindowed) {
  ShellGame g;
  g.host.SetFullScreenAvailable(false);
  g.form->FormCreate();
  // Refusal is reported by the return value, not by an exception, and FullScreen keeps the 0 it
  // has without a configuration file.
  EXPECT_FALSE(g.form->SetDisplayMode(640, 480));
  EXPECT_FALSE(g.host.InFullScreen());
  EXPECT_EQ(g.form->FullScreen, 0);
}

}  // namespace
