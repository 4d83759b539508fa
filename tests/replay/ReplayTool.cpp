// The replay program: plays a recorded session back on the headless host and
// checks it, or records the bot's play-throughs.
//
//   velmora_replay play FILE GAME_DIR [--partial]
//       replays FILE on the built game in GAME_DIR; exit 0 when every state
//       check matched, 1 on the first difference (named), 2 when FILE is not
//       a readable recording. --partial plays a recording that was cut short
//       (the game died) up to its cut.
//   velmora_replay record-bot GAME_DIR FULL [LAST]
//       the sharing bot plays the whole game (the CI test's clock) into FULL,
//       then the last battle again from its save into LAST.
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "replay/ReplayGame.h"

namespace {

int Usage() {
  std::fputs(
      "usage: velmora_replay play FILE GAME_DIR [--partial]\n"
      "       velmora_replay record-bot GAME_DIR FULL [LAST]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !std::strcmp(argv[1], "play")) {
    const bool partial = argc >= 5 && !std::strcmp(argv[4], "--partial");
    const std::string file = argv[2];
    // A recorded F12 writes its screenshot again: into a folder of its own,
    // not among the player's pictures.
    const std::string pictures = "/tmp/velmora-replay-pictures";
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    const replaygame::ReplayResult r = replaygame::Replay(file, argv[3], partial);
    if (r.refused) {
      std::fprintf(stderr, "velmora_replay: refused: %s\n", r.message.c_str());
      return 2;
    }
    if (!r.ok) {
      std::fprintf(stderr, "velmora_replay: %s: FAILED: %s\n", file.c_str(), r.message.c_str());
      return 1;
    }
    std::printf("velmora_replay: %s: reproduced: %s; %.1f min of game time in %.2f s\n", file.c_str(),
                r.message.c_str(), r.gameMs / 60000.0, r.seconds);
    return 0;
  }
  if (argc >= 4 && !std::strcmp(argv[1], "record-bot")) {
    const replaygame::BotResult r = replaygame::RecordBot(argv[2], argv[3], argc >= 5 ? argv[4] : "");
    if (!r.ok) {
      std::fprintf(stderr, "velmora_replay: the bot's play-through failed: %s\n", r.message.c_str());
      return 1;
    }
    std::printf("velmora_replay: recorded %zu battles into %s%s%s\n", r.battles, argv[3], argc >= 5 ? " and " : "",
                argc >= 5 ? argv[4] : "");
    return 0;
  }
  return Usage();
}
