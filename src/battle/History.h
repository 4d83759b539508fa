// What the battle keeps of its own past: the state as it began and at the
// start of each party phase, so that the party can take a turn back or
// retry a lost battle, and a battle can be suspended and resumed. A
// snapshot is the whole battle (every field of BattleState, the party
// roster's included) and the random generator: the same moves from it give
// the same results.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Random.h"
#include "platform/Bitmap.h"

struct BattleSnapshot {
  BattleState state;
  uint32_t random = 0;
  int32_t turn = 1;  // the party phase it begins, counted from 1
};

struct BattleHistory {
  BattleSnapshot start;                         // the battle as it began (SetupBattle done)
  std::vector<BattleSnapshot> phases;           // the start of each party phase so far, the latest last
  int32_t turn = 1;                             // the party phase now, counted from 1
  BattleSnapshot enemyStart;                    // the battle as this turn's enemy phase began
  bool enemyKept = false;                       // enemyStart is this turn's
  int32_t bannerFrames = 0;                     // frames the rewind banner still shows
  std::unique_ptr<plat::Bitmap> defeatPicture;  // behind the retry question
};

// The battle and the random generator as they are now.
inline BattleSnapshot TakeSnapshot(const BattleState& s, const RandomGen& random, int32_t turn) {
  return BattleSnapshot{s, random.State, turn};
}

// Puts a snapshot back. Whether the middle button is held is the mouse's
// state now, not the battle's, and stays.
inline void RestoreSnapshot(BattleState& s, RandomGen& random, const BattleSnapshot& snap) {
  const bool held = s.DangerHeld;
  s = snap.state;
  s.DangerHeld = held;
  random.State = snap.random;
}
