// Everything a battle knows apart from its pictures: the map grids, the
// party and the battle's units, the skill table, the counters of the turn
// phases and the last action's results. Plain data, no platform: the rules
// library (src/rules/) works on it alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/Data.h"

struct BattleState {
  // The 20x11 map, one byte a tile, from the stage files (battle/Setup.cpp):
  Grid TerrainGrid = {};  // terrain code of each tile
  // The unit on each tile, Nothing if none: its kind, and its slot in Units.
  // The deployment file fills KindGrid; moves, undos and defeats keep both
  // up to date (battle/Commands.cpp, battle/Turn.cpp, rules/EnemyTurn.cpp).
  Grid KindGrid = {};
  Grid UnitGrid = {};
  // 1 on the tiles a move or skill can reach, as last computed by
  // rules/Reach.cpp (and rules/AttackMaps.cpp, which marks it for the enemy).
  Grid ReachGrid = {};
  Grid AiGrid = {};  // 1 on the tiles an enemy's walk has visited (rules/EnemyTurn.cpp)

  PDATA Roster[8];   // the party between battles (Tables.cpp, battles, loading)
  PDATA Units[30];   // every unit of the battle: party first, then the enemies
  ADATA Skills[50];  // the skill table (Tables.cpp)

  int32_t MapPictureNo = 0;   // the stage's map picture number (Setup.cpp)
  int32_t BattleMusicNo = 0;  // the stage's battle track (Setup.cpp)
  int32_t UnitCount = 0;      // slots of Units in use (Setup.cpp)
  // Units left standing on each side (Setup.cpp counts them, battle/Turn.cpp
  // counts them down as units fall).
  int32_t PlayerAlive = 0;
  int32_t EnemyAlive = 0;
  // Two uses: in the party phase the unit chosen on the map (battle/Turn.cpp
  // and Commands.cpp); in the enemy phase the target of the acting enemy
  // (rules/EnemyTurn.cpp).
  int32_t CurrentUnit = 0;
  // The skill slot (0-3) of CurrentUnit's list being used: the one picked in
  // the skill list (Commands.cpp), or 0 for an enemy (rules/EnemyTurn.cpp).
  int32_t ChosenSlot = 0;
  // Two uses: in the party phase the tile the chosen unit stood on before
  // its move, for undoing it (Commands.cpp); in the enemy phase the tile the
  // acting enemy attacks (rules/EnemyTurn.cpp).
  int32_t MoveFromX = 0, MoveFromY = 0;
  // The tile under the pointer, written by every battle frame
  // (battle/Turn.cpp) and read by the clicks; Commands.cpp keeps the chosen
  // destination in it while the action menu is open.
  int32_t CursorTileX = 0, CursorTileY = 0;
  int32_t ActingEnemy = 0;  // slot of the enemy acting now (battle/Turn.cpp; Commands.cpp resets it)
  // Frame counter of the timed states: the banners' x position (30 and 31
  // count it down from 640), and the frames shown so far of the enemy
  // phase's steps, the result numbers, defeats and the level-up message
  // (battle/Turn.cpp; Commands.cpp, AttackScene.cpp and battle/Resume.cpp start it).
  int32_t PhaseTimer = 0;
  // 0-9, counted by every battle frame: the units' sprites show their first
  // picture below 5 and their second from 5 (battle/Turn.cpp).
  int32_t SpriteFrame = 0;
  // Two uses: in the party phase 1 when the pointer is on a menu entry or a
  // target is marked this frame (battle/Turn.cpp; Commands.cpp clears it);
  // in the enemy phase 1 when the acting enemy ends in reach of its target
  // and attacks (rules/EnemyTurn.cpp).
  uint8_t ChoiceFlag = 0;
  // 1 when the last party action gained a level, and 1 when that level
  // brought a new skill (rules/Experience.cpp; AttackScene.cpp clears them).
  uint8_t LevelUpFlag = 0;
  uint8_t NewSkillFlag = 0;

  // The last action's results, written by battle/AttackScene.cpp and drawn by
  // the result and defeat states of battle/Turn.cpp:
  int32_t HitCount = 0;           // units hit
  int32_t HitUnit[16] = {};       // their slots
  std::string HitText[16];        // the number shown over each
  int32_t HitDigitX[3][16] = {};  // each digit's position, rising as it shows
  int32_t HitDigitY[3][16] = {};
  int32_t DefeatedCount = 0;      // units it felled
  int32_t DefeatedUnit[16] = {};  // their slots

  // The danger zone (battle/Danger.cpp): D toggles it, the middle button
  // shows it while held, in the party's phase.
  Grid DangerGrid = {};             // 1 where an enemy could strike next turn (Danger.cpp)
  std::vector<int> DangerMadeFrom;  // the battle DangerGrid was worked out from
  bool DangerKey = false;           // toggled by D (Keys.cpp)
  bool DangerHeld = false;          // the middle button is held (Mouse.cpp)

  // What the battle tells beyond the designed game (battle/Guides.cpp):
  bool GoalAtStart = false;     // the battle's first party banner: its goal shown under it
  bool EndTurnOffered = false;  // the turn's end was offered (or taken) this turn
  // The last level-up's gains: hit points, skill points, attack, defence
  // (battle/Outcome.cpp).
  int32_t LevelGain[4] = {};

  bool operator==(const BattleState&) const = default;
};
