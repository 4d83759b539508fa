// Where the player's save and settings go: the game folder's data\ for a
// writable build or portable copy, the user's XDG folders otherwise.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/PlayerFolders.h"

namespace fs = std::filesystem;
using plat::PlayerFile;

TEST(PlayerFolders, TheGameFolderWhenWritableAndNotInstalledElseTheUsersFolders) {
  // Each row hands in its facts directly, so the outcome does not hang on the folders or variables
  // of the machine running the test.
  struct Case {
    const char* name;
    // An installed game goes to the user's folders even when writable is true; the game folder
    // wins only with installed false and writable true.
    bool installed, writable;
    PlayerFile kind;
    // Stands for the data folder in Save rows and the config folder in Config rows. Empty or
    // relative values fall back to home.
    const char* xdg;
    const char* home;
    // Compared as an exact string, closing backslash included: "/data/" must give
    // "/data/velmora\\", without a doubled slash.
    const char* want;
  } cases[] = {
      {"build folder", false, true, PlayerFile::Save, "/x", "/h", "G\\data\\"},
      {"build folder, settings", false, true, PlayerFile::Config, "/x", "/h", "G\\data\\"},
      {"read-only copy", false, false, PlayerFile::Save, "", "/home/u", "/home/u/.local/share/velmora\\"},
      {"installed, save", true, true, PlayerFile::Save, "", "/home/u", "/home/u/.local/share/velmora\\"},
      {"installed, settings", true, true, PlayerFile::Config, "", "/home/u", "/home/u/.config/velmora\\"},
      {"XDG set", true, true, PlayerFile::Save, "/data/", "/home/u", "/data/velmora\\"},
      {"XDG config set", true, true, PlayerFile::Config, "/cfg", "/home/u", "/cfg/velmora\\"},
      {"relative XDG ignored", true, true, PlayerFile::Config, "cfg", "/home/u", "/home/u/.config/velmora\\"},
  };
  for (const Case& c : cases) {
    plat::PlayerFolderFacts f;
    f.installed = c.installed;
    f.dataWritable = c.writable;
    f.xdgHome = c.xdg;
    f.home = c.home;
    EXPECT_EQ(plat::ChoosePlayerFolder("G\\", c.kind, f), c.want) << c.name;
  }
}

TEST(PlayerFolders, TheInstalledLayoutIsFoundBesideTheExecutable) {
  // The process id keeps test runs going on at the same time out of each other's tree.
  const fs::path root = fs::temp_directory_path() / ("velmora-layout-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "portable" / "lc");
  fs::create_directories(root / "prefix" / "games");
  fs::create_directories(root / "prefix" / "share" / "velmora" / "lc");
  fs::create_directories(root / "nothing");
  // Starts true so that the first check fails unless the call itself writes false; the later calls
  // reuse it and must flip it each time.
  bool installed = true;
  EXPECT_EQ(plat::LocateGameFolder((root / "portable").string(), installed), (root / "portable").string());
  EXPECT_FALSE(installed);
  EXPECT_EQ(plat::LocateGameFolder((root / "prefix" / "games").string(), installed),
            (root / "prefix" / "share" / "velmora").string());
  EXPECT_TRUE(installed);
  // Neither: the executable's own folder, so the first load error names it.
  EXPECT_EQ(plat::LocateGameFolder((root / "nothing").string(), installed), (root / "nothing").string());
  EXPECT_FALSE(installed);
  // EXPECT failures do not end the test, so this cleanup still runs after a mismatch.
  fs::remove_all(root);
}

// Without a usable $HOME the home is the password database's, never a
// folder every user shares; with none at all there is no player folder.
TEST(PlayerFolders, WithoutHomeTheUsersHomeFromThePasswordDatabaseNeverTmp) {
  struct Case {
    const char* name;
    const char* home;
    const char* passwd;
    PlayerFile kind;
    const char* want;
  } cases[] = {
      {"HOME unset", "", "/home/p", PlayerFile::Save, "/home/p/.local/share/velmora\\"},
      {"HOME unset, settings", "", "/home/p/", PlayerFile::Config, "/home/p/.config/velmora\\"},
      {"HOME relative", "here", "/home/p", PlayerFile::Save, "/home/p/.local/share/velmora\\"},
      {"HOME wins when set", "/home/h", "/home/p", PlayerFile::Save, "/home/h/.local/share/velmora\\"},
      {"home is the root folder", "/", "", PlayerFile::Config, "/.config/velmora\\"},
      {"no home anywhere", "", "", PlayerFile::Save, ""},
      {"a relative password home", "", "p", PlayerFile::Save, ""},
  };
  for (const Case& c : cases) {
    plat::PlayerFolderFacts f;
    f.installed = true;
    f.home = c.home;
    f.passwdHome = c.passwd;
    EXPECT_EQ(plat::ChoosePlayerFolder("G\\", c.kind, f), c.want) << c.name;
  }
}

// A folder is the player's when the player owns it and no one else may
// write to it; anything else that is there is not, and a missing one may
// be made.
TEST(PlayerFolders, AFolderIsThePlayersOnlyWhenOwnedAndClosedToOthers) {
  using V = plat::FolderVerdict;
  constexpr unsigned me = 1000, other = 1001, dir = S_IFDIR, file = S_IFREG;
  struct Case {
    const char* name;
    bool exists, isFolder;
    unsigned owner, mode;
    V want;
  } cases[] = {
      {"own, private", true, true, me, dir | 0700, V::Players},
      {"own, readable by all", true, true, me, dir | 0755, V::Players},
      {"own, writable by the group", true, true, me, dir | 0770, V::NotPlayers},
      {"own, writable by all", true, true, me, dir | 0777, V::NotPlayers},
      {"own, sticky and writable by all", true, true, me, dir | 01777, V::NotPlayers},
      {"another user's, private", true, true, other, dir | 0700, V::NotPlayers},
      {"another user's, open to all", true, true, other, dir | 0777, V::NotPlayers},
      {"the system's", true, true, 0, dir | 0755, V::NotPlayers},
      {"own file, not a folder", true, false, me, file | 0600, V::NotPlayers},
      {"missing", false, false, 0, 0, V::Missing},
  };
  for (const Case& c : cases) {
    plat::FolderFacts f;
    f.exists = c.exists;
    f.isFolder = c.isFolder;
    f.owner = c.owner;
    f.mode = c.mode;
    EXPECT_EQ(plat::JudgeFolder(f, me), c.want) << c.name;
  }
}
