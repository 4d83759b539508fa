// mkcontent CONTENT_DIR GAME_DIR: builds the game folder's assets.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "mkcontent.h"

// Runs the builders one after another; the first exception ends the run with 1 and leaves files
// already written in place, while a wrong argument count gives 2.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mkcontent CONTENT_DIR GAME_DIR\n");
    return 2;
  }
  mk::Paths p{argv[1], argv[2]};
  try {
    // Folders that already exist are no error here, so a rebuild can run over an earlier game
    // folder; a missing GAME_DIR is created too.
    for (const char* d : {"lc", "lc_en", "sx", "sx_en", "data", "mus", "snd"})
      std::filesystem::create_directories(std::filesystem::path(p.game) / d);
    mk::BuildPictures(p);
    mk::BuildSounds(p);
    mk::BuildSoundEffects(p);
    mk::BuildMusic(p);
    mk::BuildScripts(p);
    mk::BuildStages(p);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkcontent: %s\n", e.what());
    return 1;
  }
  return 0;
}
