// One enemy's turn: choose a party unit as the target, mark the tiles from
// which the enemy's slot-0 skill would hit it, walk towards it one tile at a
// time along the movement reach, and attack when the walk ends on such a
// tile. Nothing here is random: the same map always gives the same turn.
//
// On entry ReachGrid holds the enemy's movement reach (1, its own tile
// included). The markers raise cells by 2, so afterwards a cell is
//   0 not reachable, 1 reachable, 2 hits from there but not reachable,
//   3 an attack tile (reachable and hits).
// AiGrid records the tiles the enemy has left during this turn; it never
// steps back onto one of them, which is what bounds the walk.
#include <cstdlib>

#include "rules/Rules.h"

namespace rules {

namespace {

enum class Mode { Horizontal, Vertical, Done };

// What the steps of one turn share: the acting enemy, its skill's shape and
// range, the tile it started on, the target's tile and the walk's mode.
struct Turn {
  BattleState& s;
  PDATA& e;
  int shape = 0, r = 0;
  int startX = 0, startY = 0;
  int tx = 0, ty = 0;
  Mode mode = Mode::Done;
  // Shape 2 only: whether the burst from the start tile finds a tile the
  // enemy may stand on. It looks from the enemy, not from a candidate, so
  // it is searched once a turn rather than once a candidate.
  bool burstHits = false;
};

// ----- the reach map and the grids, read tile by tile

int Value(const BattleState& s, int x, int y) { return OnMap(x, y) ? s.ReachGrid[Cell(x, y)] : 0; }
// Reachable: the walk may enter it.
bool Open(const BattleState& s, int x, int y) {
  const int v = Value(s, x, y);
  return v == 1 || v == 3;
}
bool AttackTile(const BattleState& s, int x, int y) { return Value(s, x, y) == 3; }
bool Visited(const BattleState& s, int x, int y) { return OnMap(x, y) && s.AiGrid[Cell(x, y)] == 1; }
bool Blocked(const BattleState& s, int x, int y) {
  return OnMap(x, y) && (s.TerrainGrid[Cell(x, y)] == 255 || s.KindGrid[Cell(x, y)] != Nothing);
}
bool SideFree(const BattleState& s, int x, int y) {
  return OnMap(x, y) && s.TerrainGrid[Cell(x, y)] != 255 && s.UnitGrid[Cell(x, y)] == Nothing;
}
bool IsParty(const BattleState& s, int c) { return s.Units[c].Alive == 1 && s.Units[c].Kind < 8; }

// ----- 1. reset

void ResetTurn(BattleState& s) {
  s.ChoiceFlag = 0;
  for (int c = 0; c < GridCells; ++c) s.AiGrid[c] = 0;
}

// With no party unit left there is nothing to aim at: the choice would stay
// on slot 0, possibly the enemy itself, and the walk towards its own tile
// would never end.
bool AnyParty(const BattleState& s) {
  for (int c = 0; c < s.UnitCount; ++c)
    if (IsParty(s, c)) return true;
  return false;
}

Turn StartTurn(BattleState& s) {
  static const ADATA kNoSkill;  // a skill id outside the table: no reach
  PDATA& e = s.Units[s.ActingEnemy];
  const int id = e.Skill[0];
  const ADATA& skill = id >= 0 && id < 50 ? s.Skills[id] : kNoSkill;
  Turn t{s, e};
  t.shape = skill.Reach;
  t.r = skill.Range;
  t.startX = e.X;
  t.startY = e.Y;
  t.burstHits = t.shape == 2 && CheckDiamondOpen(s, t.r, t.startX, t.startY);
  return t;
}

// ----- 2. target choice

// Whether the enemy could hit candidate `cand` from somewhere it may go
// (shape 2: its own burst, from its start tile).
bool Attackable(const Turn& t, const PDATA& cand) {
  if (t.shape == 0) return CheckDiamond(t.s, t.r, cand.X, cand.Y);
  if (t.shape == 1) return CheckLines(t.s, t.r, cand.X, cand.Y);
  if (t.shape == 2) return t.burstHits;
  return false;
}

// The choice standing while the candidates are looked at in slot order:
// the slot, its distance (255 while there is no choice yet), and whether it
// is attackable.
struct Aim {
  int target = 0;
  int best = 255;
  bool locked = false;
};

bool Weak(const PDATA& c) { return c.Hp < c.HpMax / 4; }

// An attackable candidate takes the choice when it is the first, ranks
// higher, is weak and lower in hit points, or the choice is not attackable.
void ConsiderAttackable(Aim& a, const PDATA& cand, const PDATA& choice, int c, int distance) {
  const bool first = a.best == 255;
  const bool ranksHigher = cand.TargetPriority > choice.TargetPriority;
  const bool weaker = Weak(cand) && cand.Hp < choice.Hp;
  if (!first && !ranksHigher && !weaker && a.locked) return;
  // A higher rank takes the choice but keeps the distance standing.
  if (first || !ranksHigher) a.best = distance;
  a.target = c;
  a.locked = true;
}

// A candidate out of reach takes an unattackable choice when it is nearer,
// or as near and ranks higher or is weak and lower in hit points.
void ConsiderOther(Aim& a, const PDATA& cand, const PDATA& choice, int c, int distance) {
  if (a.locked) return;
  const bool tie = distance == a.best;
  if (distance < a.best || (tie && cand.TargetPriority > choice.TargetPriority) ||
      (tie && Weak(cand) && cand.Hp < choice.Hp)) {
    a.target = c;
    a.best = distance;
  }
}

// Each candidate is compared with the choice standing at that moment.
void ChooseTarget(const Turn& t, EnemyChoice& result) {
  Aim a;
  for (int c = 0; c < t.s.UnitCount; ++c) {
    if (!IsParty(t.s, c)) continue;
    const PDATA& cand = t.s.Units[c];
    const bool attackable = Attackable(t, cand);
    result.Checked = true;
    result.LastAttackable = attackable;
    const PDATA& choice = t.s.Units[a.target];
    const int distance = std::abs(t.startX - cand.X) + std::abs(t.startY - cand.Y);
    if (attackable)
      ConsiderAttackable(a, cand, choice, c, distance);
    else
      ConsiderOther(a, cand, choice, c, distance);
  }
  result.Target = a.target;
}

// ----- 3. marking

void AimAndMark(Turn& t, int target) {
  BattleState& s = t.s;
  s.CurrentUnit = target;
  t.tx = s.Units[target].X;
  t.ty = s.Units[target].Y;
  s.MoveFromX = t.tx;
  s.MoveFromY = t.ty;
  s.ChosenSlot = 0;
  if (t.shape == 0)
    MarkDiamond(s, t.r, t.tx, t.ty);
  else if (t.shape == 1)
    MarkLines(s, t.r, t.tx, t.ty);
  else if (t.shape == 2)
    MarkDiamond(s, t.r, t.startX, t.startY);
}

// ----- 4. the walk

void Step(Turn& t, int nx, int ny) {
  BattleState& s = t.s;
  const int from = Cell(t.e.X, t.e.Y), to = Cell(nx, ny);
  s.UnitGrid[to] = s.ActingEnemy;
  s.UnitGrid[from] = Nothing;
  s.KindGrid[to] = t.e.Kind;
  s.KindGrid[from] = Nothing;
  s.AiGrid[from] = 1;
  t.e.X = nx;
  t.e.Y = ny;
}

// The side a detour of k tiles may take: the first side (sx, sy), else its
// opposite, each only when the tile diagonally ahead at distance k is free
// and the first side step is open. (ax, ay) is the unit step ahead.
bool DetourSide(const Turn& t, int ax, int ay, int sx, int sy, int k, int& dirX, int& dirY) {
  const int aheadX = t.e.X + ax, aheadY = t.e.Y + ay;
  const bool aheadInside = ax != 0 ? (aheadX >= 0 && aheadX < MapW) : (aheadY >= 0 && aheadY < MapH);
  if (!aheadInside) return false;
  auto usable = [&](int x, int y) {
    return SideFree(t.s, aheadX + x * k, aheadY + y * k) && Open(t.s, t.e.X + x, t.e.Y + y);
  };
  for (const int sign : {1, -1}) {
    if (usable(sx * sign, sy * sign)) {
      dirX = sx * sign;
      dirY = sy * sign;
      return true;
    }
  }
  return false;
}

// Walks k steps to the side (dirX, dirY). True when the detour is over:
// some step was taken, or a closed tile ended the walk. A visited tile ends
// the walk too, yet when it comes first the detour still looks farther out.
bool WalkSide(Turn& t, int ax, int ay, int dirX, int dirY, int k) {
  bool moved = false;
  for (int i = 0; i < k; ++i) {
    const int nx = t.e.X + dirX, ny = t.e.Y + dirY;
    if (!Open(t.s, nx, ny)) {
      t.mode = Mode::Done;
      return true;
    }
    if (Visited(t.s, nx, ny)) {
      t.mode = Mode::Done;
      return moved;
    }
    Step(t, nx, ny);
    moved = true;
  }
  if (!Open(t.s, t.e.X + ax, t.e.Y + ay)) t.mode = Mode::Done;
  return moved;
}

// Detour around a blocked tile straight ahead: try k = 1, 2, ... tiles to
// the first side, then the second.
void Detour(Turn& t, int ax, int ay, int sx, int sy) {
  for (int k = 1;; ++k) {
    int dirX = 0, dirY = 0;
    if (DetourSide(t, ax, ay, sx, sy, k, dirX, dirY)) {
      if (WalkSide(t, ax, ay, dirX, dirY, k)) return;
    } else if (k >= 20) {  // no side tile can lie inside the map any more
      t.mode = Mode::Done;
      return;
    }
  }
}

// One move of the walk along an axis, (ux, uy) = (1, 0) across the columns
// or (0, 1) along the rows; `other` is the other axis' mode. The walk steps
// towards the target while it can, turns to the other axis at the target's
// line, at the map's edge or when the way ahead is closed, and detours
// around a unit or wall in the target's own line (horizontally down first,
// vertically right first).
void WalkAlong(Turn& t, int ux, int uy, Mode other) {
  const PDATA& e = t.e;
  const int along = ux ? e.X : e.Y, goal = ux ? t.tx : t.ty;
  const int cross = ux ? e.Y : e.X, crossGoal = ux ? t.ty : t.tx;
  if (goal == along) {
    t.mode = other;
    return;
  }
  const int d = goal < along ? -1 : 1;
  const int ax = e.X + ux * d, ay = e.Y + uy * d;
  if (Open(t.s, ax, ay)) {
    if (Visited(t.s, ax, ay)) {
      t.mode = Mode::Done;
      return;
    }
    Step(t, ax, ay);
    const int now = ux ? e.X : e.Y, last = (ux ? MapW : MapH) - 1;
    if ((d < 0 && now == 0) || (d > 0 && now == last)) t.mode = other;
  } else if (crossGoal != cross) {
    const int c = crossGoal < cross ? -1 : 1;
    t.mode = Open(t.s, e.X + uy * c, e.Y + ux * c) ? other : Mode::Done;
  } else if (Blocked(t.s, ax, ay)) {
    Detour(t, ux * d, uy * d, uy, ux);
  } else {
    t.mode = Mode::Done;
  }
}

void Walk(Turn& t) {
  const PDATA& e = t.e;
  if (AttackTile(t.s, e.X, e.Y))
    t.mode = Mode::Done;
  else if (std::abs(e.Y - t.ty) > std::abs(e.X - t.tx))
    t.mode = Mode::Vertical;
  else
    t.mode = Mode::Horizontal;
  while (t.mode != Mode::Done) {
    // Never true while the target is a unit on another tile; it guards the
    // alternation against a target on the enemy's own tile.
    if (e.X == t.tx && e.Y == t.ty) break;
    if (t.mode == Mode::Horizontal)
      WalkAlong(t, 1, 0, Mode::Vertical);
    else
      WalkAlong(t, 0, 1, Mode::Horizontal);
    if (AttackTile(t.s, e.X, e.Y)) t.mode = Mode::Done;
  }
}

// ----- 5. the attack decision

void DecideAttack(Turn& t) {
  if (!AttackTile(t.s, t.e.X, t.e.Y)) return;
  t.s.ChoiceFlag = 1;
  t.s.MoveFromX = t.tx;
  t.s.MoveFromY = t.ty;
}

}  // namespace

EnemyChoice EnemyDecision(BattleState& s) {
  EnemyChoice result;
  ResetTurn(s);
  if (!AnyParty(s)) return result;
  Turn t = StartTurn(s);
  ChooseTarget(t, result);
  AimAndMark(t, result.Target);
  Walk(t);
  DecideAttack(t);
  return result;
}

bool LineDirection(int ux, int uy, int x, int y, int& dx, int& dy) {
  dx = dy = 0;
  if (uy > y)
    dy = -1;
  else if (ux > x)
    dx = -1;
  else if (uy < y)
    dy = 1;
  else if (ux < x)
    dx = 1;
  else
    return false;
  return true;
}

int EnemyHits(const BattleState& s, int attacker, int tx, int ty, int hits[16]) {
  const PDATA& e = s.Units[attacker];
  const ADATA& skill = SkillOf(s, e, 0);
  int n = 0;
  auto hit = [&](int t) {
    if (n < 16) hits[n++] = t;
  };
  switch (skill.Reach) {
    case 0:
      if (OnMap(tx, ty) && s.UnitGrid[Cell(tx, ty)] >= 0 && s.UnitGrid[Cell(tx, ty)] < 30)
        hit(s.UnitGrid[Cell(tx, ty)]);
      return n;
    case 1: {
      int dx = 0, dy = 0;
      if (!LineDirection(e.X, e.Y, tx, ty, dx, dy)) return n;
      for (int i = 1; i <= skill.Range; ++i) {
        const int x = e.X + dx * i, y = e.Y + dy * i;
        if (!OnMap(x, y)) continue;
        const int kind = s.KindGrid[Cell(x, y)];
        if (kind != Nothing && kind < 8) hit(s.UnitGrid[Cell(x, y)]);
      }
      return n;
    }
    case 2:
      for (int i = 0; i < s.UnitCount; ++i) {
        const PDATA& t = s.Units[i];
        if (t.Alive != 0 && t.Kind < 8 && OnMap(t.X, t.Y) && s.ReachGrid[Cell(t.X, t.Y)] == 2) hit(i);
      }
      return n;
    default: return -1;
  }
}

}  // namespace rules
