// Where the player's files and the lock go, as a pure decision over the
// environment and the folders' owners and modes: any facts give a path of
// the player's or none, never a folder every user shares that the facts
// did not name, and a folder is the player's only when owned by the user
// and closed to others.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGame.h"
#include "platform/PlayerFolders.h"

namespace {

// Takes bytes from the input as it is consumed.
struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t Byte() {
    if (!size) return 0;
    --size;
    return *data++;
  }
  unsigned Word() { return unsigned(Byte()) | unsigned(Byte()) << 8 | unsigned(Byte()) << 16 | unsigned(Byte()) << 24; }
  std::string Text() {
    std::string s;
    for (size_t n = Byte() % 24; n && size; --n) s += char(Byte());
    return s;
  }
  plat::FolderFacts Folder() {
    plat::FolderFacts f;
    const uint8_t b = Byte();
    f.exists = b & 1;
    f.isFolder = b & 2;
    f.owner = (b & 4) ? 1000 : Word();
    f.mode = Word();
    return f;
  }
};

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const unsigned uid = 1000;

  const plat::FolderFacts folder = in.Folder();
  const plat::FolderVerdict v = plat::JudgeFolder(folder, uid);
  const bool players = folder.exists && folder.isFolder && folder.owner == uid && (folder.mode & 0022) == 0;
  if ((v == plat::FolderVerdict::Players) != players) fuzz::Finding("a folder judged the player's wrongly");
  if ((v == plat::FolderVerdict::Missing) != !folder.exists) fuzz::Finding("a missing folder misjudged");

  plat::PlayerFolderFacts facts;
  const uint8_t flags = in.Byte();
  facts.installed = flags & 1;
  facts.dataWritable = flags & 2;
  const plat::PlayerFile kind = (flags & 4) ? plat::PlayerFile::Save : plat::PlayerFile::Config;
  facts.xdgHome = in.Text();
  facts.home = in.Text();
  facts.passwdHome = in.Text();
  const std::string chosen = plat::ChoosePlayerFolder("G\\", kind, facts);
  if (!facts.installed && facts.dataWritable) {
    if (chosen != "G\\data\\") fuzz::Finding("the game folder's data was not chosen");
  } else if (!chosen.empty()) {
    if (chosen[0] != '/') fuzz::Finding("a player folder that is not absolute: " + chosen);
    if (chosen.size() < 9 || chosen.compare(chosen.size() - 9, 9, "/velmora\\") != 0)
      fuzz::Finding("a player folder not named velmora: " + chosen);
    // Only from what the facts name: an absolute XDG folder, else an
    // absolute $HOME, else the password database's home.
    auto absolute = [](const std::string& p) { return !p.empty() && p[0] == '/'; };
    auto trimmed = [](std::string p) {
      while (p.size() > 1 && p.back() == '/') p.pop_back();
      return p;
    };
    const std::string from = absolute(facts.xdgHome) ? trimmed(facts.xdgHome)
                             : absolute(facts.home)  ? trimmed(facts.home)
                                                     : trimmed(facts.passwdHome);
    if (!absolute(from) || !StartsWith(chosen, from == "/" ? "/" : from + "/"))
      fuzz::Finding("a player folder from no fact: " + chosen);
  } else if ((!facts.xdgHome.empty() && facts.xdgHome[0] == '/') || (!facts.home.empty() && facts.home[0] == '/') ||
             (!facts.passwdHome.empty() && facts.passwdHome[0] == '/')) {
    fuzz::Finding("no player folder although a fact names one");
  }

  const std::string lockDir = (flags & 8) ? in.Text() : std::string();
  const plat::FolderFacts runtime = in.Folder();
  const std::string lock = plat::ChooseLockPath("zt", uid, lockDir, runtime);
  if (!lockDir.empty()) {
    if (lock != lockDir + "/zt.lock") fuzz::Finding("the tests' lock folder not used");
  } else if (plat::JudgeFolder(runtime, uid) == plat::FolderVerdict::Players) {
    if (lock != "/run/user/1000/zt.lock") fuzz::Finding("the runtime folder not used: " + lock);
  } else if (lock != "/tmp/zt-1000.lock") {
    fuzz::Finding("a lock outside the user's own names: " + lock);
  }
  return 0;
}
