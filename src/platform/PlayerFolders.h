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
// XDG value is ignored, as the XDG rules say. Game paths end in '\'.
struct PlayerFolderFacts {
  bool installed = false;
  bool dataWritable = true;
  std::string xdgHome;  // $XDG_DATA_HOME or $XDG_CONFIG_HOME, may be empty
  std::string home;     // $HOME, may be empty
};
std::string ChoosePlayerFolder(const std::string& gameFolder, PlayerFile kind, const PlayerFolderFacts& facts);

// The folder for the player's files of this kind, made (mode 0700) when it is
// a user folder that does not exist yet. A folder that cannot be made is
// still returned: writing there fails and the game says so.
std::string PlayerFolder(const std::string& gameFolder, PlayerFile kind);

}  // namespace plat
