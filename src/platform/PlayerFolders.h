// Where the game finds its own folder and where it keeps the player's files
// (the save, the settings), so that a copy installed in a system folder works
// as well as one run from its build folder.
#pragma once

#include <string>

namespace plat {

enum class PlayerFile { Save, Config };

// The game folder for an executable in real folder exeDir: exeDir itself when
// it holds the pictures (a build folder, a portable copy), else the installed
// layout's share/velmora beside the executable's bin/ or games/. Sets
// installed for the second. Returns exeDir unchanged when neither holds them,
// so the first picture's load error names the folder the player ran.
std::string LocateGameFolder(const std::string& exeDir, bool& installed);

// Whether the running copy was found in the installed layout.
bool GameFolderInstalled();
void SetGameFolderInstalled(bool installed);

// The rule, without the machine: the game folder's data\ when the copy is not
// installed and that folder is writable (or missing: then writing fails and
// the game says so); otherwise the user's folder for the
// kind ($XDG_DATA_HOME/velmora or ~/.local/share/velmora for the save,
// $XDG_CONFIG_HOME/velmora or ~/.config/velmora for the settings). A relative
// XDG value is ignored, as the XDG rules say. Without an absolute $HOME the
// home is the one the password database gives, never a shared folder such
// as /tmp; with neither, the answer is empty (no folder of the player's).
// Game paths end in '\'.
struct PlayerFolderFacts {
  bool installed = false;
  bool dataWritable = true;  // data\ is missing, or there and the player's (see JudgeFolder)
  std::string xdgHome;       // $XDG_DATA_HOME or $XDG_CONFIG_HOME, may be empty
  std::string home;          // $HOME, may be empty
  std::string passwdHome;    // the user's home in the password database, may be empty
};
std::string ChoosePlayerFolder(const std::string& gameFolder, PlayerFile kind, const PlayerFolderFacts& facts);

// What is known of a folder (stat(2) of it, links followed).
struct FolderFacts {
  bool exists = false;
  bool isFolder = false;
  unsigned owner = 0;  // uid
  unsigned mode = 0;   // st_mode
};
enum class FolderVerdict {
  Players,     // a folder of the user's own that no one else may write to
  Missing,     // not there: the game may make it
  NotPlayers,  // something else, another user's, or writable by group or others
};
// The rule for every folder the game keeps the player's files in (save,
// settings, screenshots, the lock): owned by uid and not writable by group
// or others, as careful programs treat their users' private folders.
FolderVerdict JudgeFolder(const FolderFacts& folder, unsigned uid);
// The facts of the real folder path.
FolderFacts StatFolder(const std::string& realPath);
// The user's home in the password database (empty when there is none).
std::string PasswordHome();

// The single-instance lock's path for `name`, without the machine: lockDir
// ($VELMORA_LOCK_DIR, tests only) when set; else the user's runtime folder
// /run/user/<uid> when it is the user's (JudgeFolder over its facts); else a
// name of the user's own in /tmp. The lock itself refuses a file there that
// is not the user's.
std::string ChooseLockPath(const std::string& name, unsigned uid, const std::string& lockDir,
                           const FolderFacts& runtime);

// The folder for the player's files of this kind, made (mode 0700) when it is
// a user folder that does not exist yet. A folder that cannot be made, or
// that is not the player's, is still returned: writing there is refused
// (WriteFileAtomic) and the game says so.
std::string PlayerFolder(const std::string& gameFolder, PlayerFile kind);

}  // namespace plat
