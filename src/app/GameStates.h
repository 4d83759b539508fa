// The codes of GameState, the one state machine of the game. The numbers are
// fixed: saves, tests and the state table use them as they are.
#pragma once

#include <cstdint>

namespace gs {

enum Code : int32_t {
  NotStarted = 0,         // before FormCreate has run
  Logo = 1,               // start-up: the next frame shows the logo, then the title
  Title = 2,              // title menu: new game, load, settings, quit
  TitleSettings = 3,      // settings screen opened from the title
  Story = 4,              // a story scene is running (synchronously)
  PickUnit = 5,           // battle, party phase: choose a unit
  PickDestination = 6,    // battle: choose where the unit moves
  ActionMenu = 7,         // battle: action menu after the move
  SkillList = 8,          // battle: the unit's skill list
  PickTarget = 9,         // battle: choose the skill's target
  PartyResults = 10,      // battle: result numbers after a party action
  PartyDefeats = 11,      // battle: units defeated by a party action
  LevelUpMessage = 12,    // battle: level-up message
  EnemyPhase = 13,        // battle, enemy phase: the enemies act one by one
  EnemyResults = 14,      // battle: result numbers after an enemy action
  EnemyDefeats = 15,      // battle: units defeated by an enemy action
  PartyBanner = 30,       // battle: the party-phase banner slides in
  EnemyBanner = 31,       // battle: the enemy-phase banner slides in
  BattleMenu = 40,        // battle menu: end turn, settings, title
  BattleSettings = 41,    // settings screen opened from the battle menu
  TitleQuestion = 42,     // battle: the question whether to return to the title
  RetryChoice = 43,       // after a lost battle: retry it or return to the title
  SaveBeforeBattle = 50,  // save screen, a battle follows
  SaveBeforeStory = 51,   // save screen, a story scene follows
  LoadScreen = 52,        // load screen opened from the title
  Busy = 99,              // battle set-up, victory or defeat running (synchronously)
  TitleOptions = 100,     // options screen opened from the title or its settings
  BattleOptions = 101,    // options screen opened from the battle's settings
};

}  // namespace gs
