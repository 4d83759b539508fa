// The content builder: writes every asset of the game folder from content/.
#pragma once

#include <string>

namespace mk {

struct Paths {
  std::string content;  // the content/ source folder
  std::string game;     // the game folder (build/game)
};

// Each part writes its files and throws std::runtime_error on a fault.
void BuildPictures(const Paths& p);  // lc/
void BuildSounds(const Paths& p);    // snd/: the shell's sounds
void BuildEffects(const Paths& p);   // snd/: the scripts' sound effects
void BuildMusic(const Paths& p);     // mus/
void BuildScripts(const Paths& p);   // sx/
void BuildStages(const Paths& p);    // data/

}  // namespace mk
