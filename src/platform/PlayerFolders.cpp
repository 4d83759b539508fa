/*
 * Decides where the game finds its own files and where the player's go. The rules
 * (ChoosePlayerFolder, JudgeFolder, ChooseLockPath) work only on facts passed in, while
 * PlayerFolder gathers those facts from the environment, stat and the password database, asks the
 * rule and makes the chosen folder. The installed flag from LocateGameFolder must reach
 * SetGameFolderInstalled before PlayerFolder is called, or the copy counts as a portable one.
 */
#include "platform/PlayerFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "platform/Platform.h"

namespace plat {
namespace {

std::atomic<bool> gInstalled{false};

bool IsFolder(const std::string& realPath) {
  // Any failure of stat, a refused search included, reads as "no folder here".
  struct stat st;
  return ::stat(realPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// mkdir -p with mode 0700 for every folder it makes; existing ones are kept
// as they are.
void MakeFolders(const std::string& realPath) {
  // Cuts the path at each slash and at its end: "/a/b" makes "/a" at i = 2, then "/a/b" at i = 4.
  // Starting at 1 skips the empty part before the leading slash.
  for (size_t i = 1; i <= realPath.size(); ++i) {
    if (i < realPath.size() && realPath[i] != '/') continue;
    const std::string part = realPath.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

std::string LocateGameFolder(const std::string& exeDir, bool& installed) {
  installed = false;
  if (IsFolder(exeDir + "/lc")) return exeDir;
  const size_t slash = exeDir.rfind('/');
  if (slash != std::string::npos) {
    // "/usr/bin" leads to "/usr/share/velmora".
    std::string share = exeDir.substr(0, slash) + "/share/velmora";
    if (IsFolder(share + "/lc")) {
      installed = true;
      return share;
    }
  }
  return exeDir;
}

bool GameFolderInstalled() { return gInstalled; }
void SetGameFolderInstalled(bool installed) { gInstalled = installed; }

std::string ChoosePlayerFolder(const std::string& gameFolder, PlayerFile kind, const PlayerFolderFacts& facts) {
  if (!facts.installed && facts.dataWritable) return gameFolder + "data\\";
  std::string base = facts.xdgHome;
  if (base.empty() || base[0] != '/') {
    base = !facts.home.empty() && facts.home[0] == '/' ? facts.home : facts.passwdHome;
    if (base.empty() || base[0] != '/') return std::string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // A home of "/" becomes empty, so the result starts "/.config" and not "//.config".
    if (base == "/") base.clear();
    base += kind == PlayerFile::Save ? "/.local/share" : "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/velmora\\";
}

FolderVerdict JudgeFolder(const FolderFacts& folder, unsigned uid) {
  if (!folder.exists) return FolderVerdict::Missing;
  // 0022 picks the write bits of group and others: mode 0755 passes, 0775 leaves 0020 and is
  // refused.
  if (!folder.isFolder || folder.owner != uid || (folder.mode & 0022) != 0) return FolderVerdict::NotPlayers;
  return FolderVerdict::Players;
}

FolderFacts StatFolder(const std::string& realPath) {
  FolderFacts f;
  struct stat st;
  if (::stat(realPath.c_str(), &st) != 0) return f;
  f.exists = true;
  f.isFolder = S_ISDIR(st.st_mode);
  f.owner = unsigned(st.st_uid);
  f.mode = unsigned(st.st_mode);
  return f;
}

std::string PasswordHome() {
  struct passwd pw;
  struct passwd* found = nullptr;
  std::string buf(16384, '\0');
  // A user without an entry gives 0 with found still null, so both are tested. pw_dir points into
  // buf and is copied before buf goes.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !pw.pw_dir) return std::string();
  return pw.pw_dir;
}

std::string ChooseLockPath(const std::string& name, unsigned uid, const std::string& lockDir,
                           const FolderFacts& runtime) {
  if (!lockDir.empty()) return lockDir + "/" + name + ".lock";
  const std::string id = std::to_string(uid);
  if (JudgeFolder(runtime, uid) == FolderVerdict::Players) return "/run/user/" + id + "/" + name + ".lock";
  // /tmp is shared by all users, so the uid keeps their locks apart, as in "/tmp/game-1000.lock".
  return "/tmp/" + name + "-" + id + ".lock";
}

std::string PlayerFolder(const std::string& gameFolder, PlayerFile kind) {
  PlayerFolderFacts facts;
  facts.installed = GameFolderInstalled();
  // A data folder that is not there at all is no reason to look elsewhere:
  // writing there fails and the game says so. One that is there is used
  // only when it is the player's own.
  const std::string data = MapPath(gameFolder + "data");
  const FolderVerdict dataVerdict = JudgeFolder(StatFolder(data), unsigned(::getuid()));
  facts.dataWritable = dataVerdict == FolderVerdict::Missing ||
                       (dataVerdict == FolderVerdict::Players && ::access(data.c_str(), W_OK) == 0);
  facts.xdgHome = Env(kind == PlayerFile::Save ? "XDG_DATA_HOME" : "XDG_CONFIG_HOME");
  facts.home = Env("HOME");
  if (facts.home.empty() || facts.home[0] != '/') facts.passwdHome = PasswordHome();
  std::string folder = ChoosePlayerFolder(gameFolder, kind, facts);
  // No home at all: the game folder's data\, where writing is refused
  // unless it is the player's.
  if (folder.empty()) return gameFolder + "data\\";
  if (folder.compare(0, gameFolder.size(), gameFolder) != 0) MakeFolders(folder.substr(0, folder.size() - 1));
  return folder;
}

}  // namespace plat
