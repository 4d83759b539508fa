// Battles for the stage-file targets: the save screen's "いいえ" starts the
// set-up of stage 1 as in play, then random clicks and right clicks play
// the battle for a while, and the battle's rules are checked after every
// presented frame.
#pragma once

#include <string>

#include "BattleInvariants.h"
#include "FuzzGame.h"

namespace fuzz {

inline bool InBattle(int s) { return (s >= 5 && s <= 15) || s == 30 || s == 31 || s == 40 || s == 42; }

inline void PlayStageOne(Session& s, Clicks& clicks) {
  TForm1& f = *s.form;
  s.Boot([](TForm1& form) {
    form.ChapterNo = form.ScenarioNo = form.StageNo = 0;
    form.OpenSaveScreen();
    form.GameState = 50;
  });
  s.host.MoveMouse(130, 210);
  s.host.ClickAt(130, 210, s.host.Now() + 200);  // "いいえ": no save, on to the battle
  bool setUp = false;
  const bool left = s.RunUntil(
      [&] {
        if (f.GameState == 99) setUp = true;
        return setUp && f.GameState != 99;
      },
      20000);
  if (!left) Finding("the battle set-up did not finish in 20 s (state " + std::to_string(f.GameState) + ")");
  if (s.ShowedMessage()) {
    // A stage the game refused: the title, nothing of a battle.
    s.RunUntil(nullptr, 200);
    if (f.GameState != 2) Finding("a refused stage left the game in state " + std::to_string(f.GameState));
    return;
  }
  if (f.GameState != 30) Finding("a battle set-up ended in state " + std::to_string(f.GameState));
  std::string broken = CheckBattleInvariants(f);
  if (!broken.empty()) Finding("after set-up: " + broken);

  // Play: a click every 150..450 ms on a tile, a menu or the panel; now
  // and then the right button.
  size_t seen = s.host.Presents.size();
  for (int step = 0; step < 60 && !s.host.Finished(); ++step) {
    const uint32_t at = s.host.Now() + 150 + clicks.Next(300);
    if (clicks.Next(8) == 0) {
      s.host.RightDownAt(at);
      s.host.RightUpAt(at + 30);
    } else {
      const int x = int(clicks.Next(640)), y = int(clicks.Next(480));
      s.host.MoveMouseAt(x, y, at - 100);
      s.host.ClickAt(x, y, at);
    }
    s.RunUntil(
        [&] {
          if (s.host.Presents.size() != seen) {
            seen = s.host.Presents.size();
            if (InBattle(f.GameState)) broken = CheckBattleInvariants(f);
          }
          return !broken.empty() || s.host.PendingEvents() == 0;
        },
        5000);
    if (!broken.empty()) Finding("battle: " + broken);
    if (!InBattle(f.GameState) && f.GameState != 99) break;  // won, lost or left
  }
}

}  // namespace fuzz
