// The pictures with words in the player's language: the English edition
// from lc_en/ where there is one, the Japanese picture where there is not,
// and the pictures a screen holds read again when the language changes.
#include <gtest/gtest.h>

#include <string>

#include "ShellFixture.h"
#include "support/GameFolder.h"

namespace {

constexpr plat::TColor kEnglishTitle = plat::RGB(0, 90, 200);

TEST(LanguagePictures, EachPictureComesFromItsLanguagesFolderOrFallsBackOnTheJapanese) {
  struct Case {
    const char* what;
    int language;
    bool englishThere;
    const char* want;  // under the game folder
  };
  const Case cases[] = {
      {"Japanese, an English edition there", 0, true, "lc\\title.lc"},
      {"English, an English edition there", 1, true, "lc_en\\title.lc"},
      {"English, no English edition", 1, false, "lc\\title.lc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shelltest::ShellGame g;
    g.form->ExeDir = g.folder.ExeDir();
    g.form->Options.Language = c.language;
    if (c.englishThere) {
      ASSERT_TRUE(testgame::WritePicture(g.folder.ExeDir(), "lc_en\\title.lc", 640, 480, kEnglishTitle));
    }
    EXPECT_EQ(g.form->PicturePath("title"), g.folder.ExeDir() + c.want);
  }
}

// Started in English: the title shows lc_en/'s picture and the settings
// screen, with no English edition in the folder, the Japanese one. Switched
// to Japanese while the title is up, the next frame shows lc/'s title.
TEST(LanguagePictures, TheScreensShowTheirLanguagesPictureAndFollowAChange) {
  shelltest::ShellGame g;
  ASSERT_TRUE(testgame::WritePicture(g.folder.ExeDir(), "lc_en\\title.lc", 640, 480, kEnglishTitle));
  const std::string ini = "Language=en\n";
  shelltest::WriteBytes(g.folder.dir / "data/velmora.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  ASSERT_NO_FATAL_FAILURE(g.StartToTitle());
  ASSERT_EQ(g.form->Options.Language, 1);
  auto corner = [&g] { return g.host.Screen().Pixel(4, 4) & 0xFFFFFF; };
  EXPECT_EQ(corner(), kEnglishTitle);

  g.form->Options.Language = 0;  // as the options screen sets it
  const size_t shown = g.host.Presents.size() + 2;
  ASSERT_TRUE(g.host.RunUntil([&] { return g.host.Presents.size() >= shown; }));
  EXPECT_EQ(corner(), testgame::kTitleColour);

  g.form->Options.Language = 1;
  g.host.MoveMouse(320, 330);
  g.host.RunFor(200);
  g.host.Click(320, 330);
  ASSERT_TRUE(g.host.RunUntil([&] { return g.form->GameState == 3 && g.host.PendingEvents() == 0; }));
  g.host.RunFor(200);
  EXPECT_EQ(corner(), testgame::kSettingsColour);
}

}  // namespace
