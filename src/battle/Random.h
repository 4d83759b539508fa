// The game's random generator, shared by the shell (which seeds it) and the
// battle rules (level-up gains, enemy statistics).
#pragma once

#include <cstdint>

// state := state * 22695477 + 1 (mod 2^32); a draw is (state >> 16) & 0x7FFF.
struct RandomGen {
  uint32_t State = 0;
  int Draw() {
    State = State * 22695477u + 1u;
    return int((State >> 16) & 0x7FFF);
  }
  int R(int n) { return Draw() % n; }  // callers never pass n < 1
  void Seed(uint32_t s) {
    State = s;
    Draw();
  }
};
