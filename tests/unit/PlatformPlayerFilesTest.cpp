// The player's files as another user on the machine can attack them: a
// folder of theirs where the game would keep its files, links planted under
// the names the game writes (the save, the settings, a recording, the next
// screenshot), a named pipe where the recording goes. Each case runs as an
// unprivileged player; the other user's file is the player's own notes,
// which must stay as they were, and the game must not report success.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/PlayerFolders.h"
#include "platform/Replay.h"
#include "platform/headless/HeadlessHost.h"
#include "support/AsUser.h"

namespace fs = std::filesystem;
using testgame::kOtherUid;
using testgame::kPlayerUid;

namespace {

const std::string kNotes = "the player's own notes\n";

std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// root/home: the player's (0700) with notes.txt; root/shared: another
// user's folder open to all (0777) with velmora/ in it, as an XDG folder
// pointed at a shared place would be; root/sticky: a sticky folder anyone
// may write to, as /tmp.
class PlantedLinks : public ::testing::Test {
 protected:
  std::string root, home, notes, shared, sticky;

  void SetUp() override {
    if (!testgame::CanActAsOtherUsers()) GTEST_SKIP() << "needs root to act as two unprivileged users";
    char tmpl[] = "/tmp/velmora-links-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    home = root + "/home";
    notes = home + "/notes.txt";
    shared = root + "/shared";
    sticky = root + "/sticky";
    Folder(home, kPlayerUid, 0700);
    Folder(home + "/velmora", kPlayerUid, 0700);
    Folder(home + "/pictures", kPlayerUid, 0700);
    Folder(shared, kOtherUid, 0777);
    Folder(shared + "/velmora", kOtherUid, 0777);
    Folder(sticky, 0, 01777);
    std::ofstream(notes) << kNotes;
    ASSERT_EQ(::chown(notes.c_str(), kPlayerUid, kPlayerUid), 0);
  }
  void TearDown() override {
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
  }
  static void Folder(const std::string& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  }
  // A link at `at` to the notes, owned by `owner`.
  void Plant(const std::string& at, uid_t owner) const {
    ASSERT_EQ(::symlink(notes.c_str(), at.c_str()), 0) << at;
    ASSERT_EQ(::lchown(at.c_str(), owner, owner), 0);
  }
  // Runs body as the player; it returns 0 when the check held.
  static void AsPlayer(const std::function<int()>& body, const char* what) {
    const int rc = testgame::RunAsUser(kPlayerUid, body);
    ASSERT_NE(rc, 100) << "cannot act as user " << kPlayerUid;
    EXPECT_EQ(rc, 0) << what << (rc == 101 ? ": blocked (ended by the alarm) or crashed" : "");
  }
};

}  // namespace

// The save follows a link, the settings replace one; either way nothing is
// written through a link that is not the player's own, nor into a folder
// another user owns or may write to. The player's own link in the player's
// own folder is followed as before.
TEST_F(PlantedLinks, TheSaveAndTheSettingsAreNeverWrittenThroughAnotherUsersLink) {
  Plant(shared + "/velmora/mpgo00.onp", kOtherUid);
  Plant(shared + "/velmora/mpgo00.ask", kOtherUid);
  Plant(home + "/velmora/planted.onp", kOtherUid);  // only root could put it there, but it is not the player's
  const std::vector<uint8_t> save(92, 0x5A);
  const struct {
    const char* name;
    std::string path;
    plat::Links links;
  } refused[] = {
      {"save in another user's open folder", shared + "/velmora/mpgo00.onp", plat::Links::Follow},
      {"settings in another user's open folder", shared + "/velmora/mpgo00.ask", plat::Links::Replace},
      {"a new file in another user's open folder", shared + "/velmora/velmora.ini", plat::Links::Replace},
      {"save through another user's link in the player's folder", home + "/velmora/planted.onp", plat::Links::Follow},
  };
  for (const auto& c : refused) {
    AsPlayer([&] { return plat::WriteFileAtomic(c.path, save, c.links) ? 1 : 0; }, c.name);
    EXPECT_EQ(Slurp(notes), kNotes) << c.name;
  }
  EXPECT_FALSE(fs::exists(shared + "/velmora/velmora.ini"));
  // Nothing of the player's was left in the other user's folder either.
  for (const auto& e : fs::directory_iterator(shared + "/velmora"))
    EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << e.path();

  // The same through the game's choice of folder: an installed copy with
  // XDG_DATA_HOME at the shared place; then with HOME and XDG unset, where
  // the home once became /tmp (and this user has no home in the password
  // database: the game folder's data/, not the player's, is refused).
  Folder(root + "/game", 0, 0755);
  Folder(root + "/game/data", 0, 0755);
  AsPlayer(
      [&] {
        plat::SetGameFolderInstalled(true);
        ::setenv("XDG_DATA_HOME", shared.c_str(), 1);
        const std::string save = plat::PlayerFolder(root + "/game\\", plat::PlayerFile::Save) + "mpgo00.onp";
        if (save != shared + "/velmora\\mpgo00.onp") return 2;
        if (plat::WriteFileAtomic(save, {1, 2, 3}, plat::Links::Follow)) return 1;
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        const std::string none = plat::PlayerFolder(root + "/game\\", plat::PlayerFile::Save);
        if (none.rfind("/tmp/.", 0) == 0 || fs::exists("/tmp/.local/share/velmora")) return 3;
        return plat::WriteFileAtomic(none + "mpgo00.onp", {1, 2, 3}, plat::Links::Follow) ? 4 : 0;
      },
      "the save of an installed copy");
  EXPECT_EQ(Slurp(notes), kNotes);
  EXPECT_FALSE(fs::exists(root + "/game/data/mpgo00.onp"));

  Plant(home + "/velmora/mpgo00.onp", kPlayerUid);
  AsPlayer([&] { return plat::WriteFileAtomic(home + "/velmora/mpgo00.onp", save, plat::Links::Follow) ? 0 : 1; },
           "save through the player's own link");
  EXPECT_EQ(Slurp(notes), std::string(save.begin(), save.end()));
  EXPECT_TRUE(fs::is_symlink(home + "/velmora/mpgo00.onp"));
}

// The recording: never through another user's link (here in a sticky folder
// anyone may write to, on a machine without the kernel's link protection),
// never a named pipe or a device, and refused at once rather than waiting
// for a reader. A plain path and the player's own link are recorded into.
TEST_F(PlantedLinks, TheRecordingIsNeverWrittenThroughALinkOrIntoAPipe) {
  Plant(sticky + "/rec.vrp", kOtherUid);
  ASSERT_EQ(::mkfifo((home + "/pipe.vrp").c_str(), 0600), 0);
  ASSERT_EQ(::chown((home + "/pipe.vrp").c_str(), kPlayerUid, kPlayerUid), 0);
  auto records = [](const std::string& path) {
    plat::HeadlessHost inner;
    try {
      plat::RecordingHost rec(inner, path);
      return rec.Finish(0) ? 1 : 2;
    } catch (const plat::Error& e) {
      return std::string(e.what()).find(path) != std::string::npos ? 0 : 3;
    }
  };
  const struct {
    const char* name;
    std::string path;
  } refused[] = {
      {"another user's link in a sticky folder", sticky + "/rec.vrp"},
      {"a named pipe", home + "/pipe.vrp"},
      {"a device", "/dev/null"},
  };
  for (const auto& c : refused) {
    AsPlayer([&] { return records(c.path); }, c.name);
    EXPECT_EQ(Slurp(notes), kNotes) << c.name;
  }
  AsPlayer([&] { return records(sticky + "/mine.vrp") == 1 ? 0 : 1; }, "a plain path in a sticky folder");
  plat::Recording got;
  std::string error;
  EXPECT_TRUE(plat::ReadRecording(sticky + "/mine.vrp", got, error)) << error;
  EXPECT_TRUE(got.complete);
}

// The screenshot: the names of the next seconds' pictures (and what the
// writer once used beside them) planted as links to the notes do not lead
// the picture there; a pictures folder another user may write to is not
// used at all.
TEST_F(PlantedLinks, AScreenshotIsNeverWrittenThroughAPlantedName) {
  const std::string folder = home + "/pictures/velmora";
  Folder(folder, kPlayerUid, 0700);
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 4; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    Plant(folder + "/velmora_" + stamp + ".png.part", kOtherUid);
  }
  plat::Bitmap picture(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.SetPixel(x, y, plat::RGB(x * 4, y * 5, 7));
  AsPlayer(
      [&] {
        ::setenv("XDG_PICTURES_DIR", (home + "/pictures").c_str(), 1);
        return plat::SaveScreenshot(picture).empty() ? 1 : 0;
      },
      "screenshot in the player's folder");
  EXPECT_EQ(Slurp(notes), kNotes);
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (!fs::is_symlink(e.symlink_status())) {
      ++pictures;
      EXPECT_EQ(Slurp(e.path().string()).substr(1, 3), "PNG") << e.path();
    }
  EXPECT_EQ(pictures, 1);

  AsPlayer(
      [&] {
        ::setenv("XDG_PICTURES_DIR", shared.c_str(), 1);
        return plat::SaveScreenshot(picture).empty() ? 0 : 1;
      },
      "screenshot in another user's open folder");
  EXPECT_TRUE(fs::is_empty(shared + "/velmora"));
}
