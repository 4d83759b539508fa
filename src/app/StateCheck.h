// State checks of recorded play-throughs (platform/Replay.h): a hash of what
// identifies the game's state, and the watch that asks for one whenever a
// battle has ended. The program entry uses them when it records, the
// replayer when it plays a recording back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/Replay.h"

// FNV-1a (64 bits) over the party roster, the progress counters (chapter,
// scenario, stage), the random generator's state, the game state, and the
// battle: its units, the counts of the living and the map's unit grids.
// Pictures, the screen and the settings are left out.
uint64_t GameStateHash(const TForm1& f);

// Asked at every host call (a plat::StateCheck): true, with what =
// "battle<n>/stage<s>" and the hash, at the first call after a battle has
// ended (the game has left the battle's states for a story scene, the
// title or a save screen). n counts the battles ended in the session.
class BattleEndWatch {
 public:
  explicit BattleEndWatch(const TForm1& f) : f_(f) {}
  bool operator()(std::string& what, uint64_t& hash);
  // Where the game is now ("in battle 3 (stage 3)", "after battle 2 (stage 2)").
  std::string Where() const;
  int BattlesEnded() const { return ended_; }

 private:
  const TForm1& f_;
  bool inBattle_ = false;
  int ended_ = 0;
  int lastStage_ = 0;
};

// The player's files a session starts from (config, options, save, the
// pages read), read from where the game keeps them (f.ExeDir set); a
// missing one is recorded as missing.
std::vector<plat::ReplayFile> ReadPlayerFiles(const TForm1& f);
// Writes them where the game on f.ExeDir will look, removing those that were
// missing; false when one cannot be written.
bool WritePlayerFiles(const TForm1& f, const std::vector<plat::ReplayFile>& files);
