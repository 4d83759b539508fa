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

}  // namespace

EnemyChoice EnemyDecision(BattleState& s) {
  EnemyChoice result;
  int& HoverItem = result.Target;
  // 1. Reset.
  HoverItem = 0;
  s.ChoiceFlag = 0;
  for (int c = 0; c < GridCells; ++c) s.AiGrid[c] = 0;
  int best = 255;       // 255 while there is no choice yet
  bool locked = false;  // the current choice is attackable

  PDATA& e = s.Units[s.ActingEnemy];
  const int startX = e.X, startY = e.Y;
  static const ADATA kNoSkill;  // a skill id outside the table: no reach
  const int id = e.Skill[0];
  const ADATA& skill = id >= 0 && id < 50 ? s.Skills[id] : kNoSkill;
  const int shape = skill.Reach;
  const int r = skill.Range;

  auto isParty = [&s](int c) { return s.Units[c].Alive == 1 && s.Units[c].Kind < 8; };

  // With no party unit left there is nothing to aim at: the choice would stay
  // on slot 0, possibly the enemy itself, and the walk towards its own tile
  // would never end.
  bool anyParty = false;
  for (int c = 0; c < s.UnitCount; ++c)
    if (isParty(c)) anyParty = true;
  if (!anyParty) return result;

  // 2. Target choice, in slot order; each candidate is compared with the
  // choice standing at that moment.
  auto distance = [&](const PDATA& c) { return std::abs(startX - c.X) + std::abs(startY - c.Y); };
  auto weak = [](const PDATA& c) { return c.Hp < c.HpMax / 4; };
  for (int c = 0; c < s.UnitCount; ++c) {
    if (!isParty(c)) continue;
    const PDATA& cand = s.Units[c];
    bool attackable = false;
    if (shape == 0)
      attackable = CheckDiamond(s, r, cand.X, cand.Y);
    else if (shape == 1)
      attackable = CheckLines(s, r, cand.X, cand.Y);
    else if (shape == 2)
      attackable = CheckDiamondOpen(s, r, startX, startY);
    result.Checked = true;
    result.LastAttackable = attackable;
    const PDATA& choice = s.Units[HoverItem];

    if (attackable) {
      if (best == 255) {
        HoverItem = c;
        locked = true;
        best = distance(cand);
      } else if (cand.TargetPriority > choice.TargetPriority) {
        HoverItem = c;
        locked = true;
      } else if (weak(cand) && cand.Hp < choice.Hp) {
        HoverItem = c;
        locked = true;
        best = distance(cand);
      } else if (!locked) {
        HoverItem = c;
        locked = true;
        best = distance(cand);
      }
    } else if (!locked) {
      const int d = distance(cand);
      if (d < best || (d == best && cand.TargetPriority > choice.TargetPriority) ||
          (d == best && weak(cand) && cand.Hp < choice.Hp)) {
        HoverItem = c;
        best = d;
      }
    }
  }

  // 3. Attack marks around the target (shape 2: the enemy's own burst).
  s.CurrentUnit = HoverItem;
  const int tx = s.Units[HoverItem].X, ty = s.Units[HoverItem].Y;
  s.MoveFromX = tx;
  s.MoveFromY = ty;
  s.ChosenSlot = 0;
  if (shape == 0)
    MarkDiamond(s, r, tx, ty);
  else if (shape == 1)
    MarkLines(s, r, tx, ty);
  else if (shape == 2)
    MarkDiamond(s, r, startX, startY);

  // 4. The walk.
  auto value = [&s](int x, int y) { return OnMap(x, y) ? s.ReachGrid[Cell(x, y)] : 0; };
  auto open = [&](int x, int y) {
    const int v = value(x, y);
    return v == 1 || v == 3;
  };
  auto attackTile = [&](int x, int y) { return value(x, y) == 3; };
  auto visited = [&s](int x, int y) { return OnMap(x, y) && s.AiGrid[Cell(x, y)] == 1; };
  auto blocked = [&s](int x, int y) {
    return OnMap(x, y) && (s.TerrainGrid[Cell(x, y)] == 255 || s.KindGrid[Cell(x, y)] != Nothing);
  };
  auto sideFree = [&s](int x, int y) {
    return OnMap(x, y) && s.TerrainGrid[Cell(x, y)] != 255 && s.UnitGrid[Cell(x, y)] == Nothing;
  };
  auto step = [&](int nx, int ny) {
    const int from = Cell(e.X, e.Y), to = Cell(nx, ny);
    s.UnitGrid[to] = s.ActingEnemy;
    s.UnitGrid[from] = Nothing;
    s.KindGrid[to] = e.Kind;
    s.KindGrid[from] = Nothing;
    s.AiGrid[from] = 1;
    e.X = nx;
    e.Y = ny;
  };

  Mode mode;
  if (attackTile(e.X, e.Y))
    mode = Mode::Done;
  else if (std::abs(e.Y - ty) > std::abs(e.X - tx))
    mode = Mode::Vertical;
  else
    mode = Mode::Horizontal;

  // Detour around a blocked tile straight ahead: try k = 1, 2, ... tiles to
  // the first side, then the second, stepping along the side only when the
  // tile diagonally ahead at that distance is free. (ax, ay) is the unit
  // step ahead; (sx, sy) the unit step to the first side; the second side
  // is its opposite.
  auto detour = [&](int ax, int ay, int sx, int sy) {
    bool found = false;
    for (int k = 1; !found; ++k) {
      const int aheadX = e.X + ax, aheadY = e.Y + ay;
      const bool aheadInside = ax != 0 ? (aheadX >= 0 && aheadX < MapW) : (aheadY >= 0 && aheadY < MapH);
      auto usable = [&](int dirX, int dirY) {
        return aheadInside && sideFree(aheadX + dirX * k, aheadY + dirY * k) && open(e.X + dirX, e.Y + dirY);
      };
      int dirX = 0, dirY = 0;
      if (usable(sx, sy)) {
        dirX = sx;
        dirY = sy;
      } else if (usable(-sx, -sy)) {
        dirX = -sx;
        dirY = -sy;
      } else {
        if (k >= 20) {  // no side tile can lie inside the map any more
          mode = Mode::Done;
          found = true;
        }
        continue;
      }
      // Walk k steps to that side.
      bool stopped = false;
      for (int i = 0; i < k; ++i) {
        const int nx = e.X + dirX, ny = e.Y + dirY;
        if (!open(nx, ny)) {
          mode = Mode::Done;
          found = true;
          stopped = true;
          break;
        }
        if (visited(nx, ny)) {
          mode = Mode::Done;
          stopped = true;
          break;
        }
        step(nx, ny);
        found = true;
      }
      if (!stopped && !open(e.X + ax, e.Y + ay)) mode = Mode::Done;
    }
  };

  while (mode != Mode::Done) {
    // Never true while the target is a unit on another tile; it guards the
    // alternation below against a target on the enemy's own tile.
    if (e.X == tx && e.Y == ty) break;

    if (mode == Mode::Horizontal) {
      const int dx = tx < e.X ? -1 : 1;
      if (tx == e.X) {
        mode = Mode::Vertical;
      } else {
        const int ax = e.X + dx, ay = e.Y;
        if (open(ax, ay)) {
          if (visited(ax, ay)) {
            mode = Mode::Done;
          } else {
            step(ax, ay);
            if ((dx < 0 && e.X == 0) || (dx > 0 && e.X == MapW - 1)) mode = Mode::Vertical;
          }
        } else if (ty < e.Y) {
          mode = open(e.X, e.Y - 1) ? Mode::Vertical : Mode::Done;
        } else if (ty > e.Y) {
          mode = open(e.X, e.Y + 1) ? Mode::Vertical : Mode::Done;
        } else if (blocked(ax, ay)) {
          detour(dx, 0, 0, 1);  // down first, then up
        } else {
          mode = Mode::Done;
        }
      }
    } else {
      const int dy = ty < e.Y ? -1 : 1;
      if (ty == e.Y) {
        mode = Mode::Horizontal;
      } else {
        const int bx = e.X, by = e.Y + dy;
        if (open(bx, by)) {
          if (visited(bx, by)) {
            mode = Mode::Done;
          } else {
            step(bx, by);
            if ((dy < 0 && e.Y == 0) || (dy > 0 && e.Y == MapH - 1)) mode = Mode::Horizontal;
          }
        } else if (tx < e.X) {
          mode = open(e.X - 1, e.Y) ? Mode::Horizontal : Mode::Done;
        } else if (tx > e.X) {
          mode = open(e.X + 1, e.Y) ? Mode::Horizontal : Mode::Done;
        } else if (blocked(bx, by)) {
          detour(0, dy, 1, 0);  // right first, then left
        } else {
          mode = Mode::Done;
        }
      }
    }
    if (attackTile(e.X, e.Y)) mode = Mode::Done;
  }

  // 5. Finish.
  if (attackTile(e.X, e.Y)) {
    s.ChoiceFlag = 1;
    s.MoveFromX = tx;
    s.MoveFromY = ty;
  }
  return result;
}

}  // namespace rules
