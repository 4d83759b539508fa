// The battle's pure rules, as free functions over BattleState: movement and
// skill reach, damage, experience and level-ups, and the enemy's decision.
// No platform, no host and no drawing: the library velmora_rules holds
// these alone, and TForm1's member functions of the same names call them.
#pragma once

#include "battle/BattleState.h"
#include "battle/Random.h"

namespace rules {

// ----- reach (rules/Reach.cpp), marked into s.ReachGrid
void ClearReach(BattleState& s);
// 1 on every tile unit `unit` may move to (its own included); units of
// either side block, impassable terrain (255) costs more than any Move.
void MoveReach(BattleState& s, int unit);
// The tiles skill slot `slot` of unit `unit` targets (1) or covers (2),
// by the skill's shape (Reach 0-6) and range.
void SkillReach(BattleState& s, int unit, int slot);

// ----- damage (rules/Damage.cpp)
// The skill in slot `slot` of u's list; an empty record for a slot outside
// 0-3 or an id outside the table.
const ADATA& SkillOf(const BattleState& s, const PDATA& u, int slot);
// trunc(Attack * Power - Defence), at least 1, at most 999.
int DamageValue(const PDATA& attacker, const ADATA& skill, const PDATA& target);
// The damage unit `attacker`'s skill slot `slot` deals to unit `target`.
int Damage(const BattleState& s, int attacker, int target, int slot);

// ----- experience and level-ups (rules/Experience.cpp)
enum class Outcome { Hit, Defeated };
// Unit u's experience for hitting or felling unit t with skill slot
// s.ChosenSlot, with every level-up it brings (LevelUpFlag set).
void GainExp(BattleState& s, RandomGen& random, int u, int t, Outcome outcome);
// One level for unit u: random gains, a new skill when its level comes
// (NewSkillFlag set), written back to the roster for a party unit.
void LevelUp(BattleState& s, RandomGen& random, int u);

// ----- the enemy's attack maps over s.ReachGrid (rules/AttackMaps.cpp)
// True when a cell of value exactly 1 lies within r steps of (x, y) through
// passable tiles (CheckDiamond), through any tile (CheckDiamondOpen), or on
// the four lines of r tiles from (x, y) (CheckLines).
bool CheckDiamond(const BattleState& s, int r, int x, int y);
bool CheckDiamondOpen(const BattleState& s, int r, int x, int y);
bool CheckLines(const BattleState& s, int r, int x, int y);
// Adds 2 to every cell of value 0 or 1 the diamond or the lines cover.
void MarkDiamond(BattleState& s, int r, int x, int y);
void MarkLines(BattleState& s, int r, int x, int y);

// ----- the enemy's decision (rules/EnemyTurn.cpp)
struct EnemyChoice {
  int Target = 0;               // the party unit aimed at (slot)
  bool Checked = false;         // some candidate was looked at
  bool LastAttackable = false;  // the last one looked at can be attacked
};
// One turn of enemy s.ActingEnemy: target, walk, and whether it attacks
// (s.ChoiceFlag, s.CurrentUnit, s.MoveFromX/Y); s.ReachGrid holds its
// movement reach on entry.
EnemyChoice EnemyDecision(BattleState& s);
// The direction (dx, dy) of a line skill used from (ux, uy) towards
// (x, y): up, left, down or right, tested in that order; false when (x, y)
// is the user's own tile.
bool LineDirection(int ux, int uy, int x, int y, int& dx, int& dy);
// The party units enemy `attacker`'s slot-0 skill strikes from where it
// stands, aimed at (tx, ty) as EnemyDecision leaves it (s.ReachGrid its
// marks): the unit on that tile (shape 0), every party unit on the Range
// tiles towards it (shape 1), every party unit on a tile the burst covers
// (shape 2, ReachGrid 2). Up to 16 slots into hits, in the order they are
// struck; the count, or -1 for a shape that never attacks.
int EnemyHits(const BattleState& s, int attacker, int tx, int ty, int hits[16]);

}  // namespace rules
