// The play bot's tactics: what it reads off the battle to weigh an action
// (movement costs, the skills' reach and worth, the enemies' reach, the
// danger on a tile) and the weights it weighs them with, in one place. It
// reads the battle through F(): the game's, or a copy a turn is played out
// on (see PlayBotForesight.h).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/Unit1.h"
#include "PlayBotKing.h"

namespace bot {

// The weights of the careful players' tactics.
struct Weights {
  // What a hit point the enemies could take one phase later counts.
  double exposure = 0.3;
  // Candidates of each kind (blows, moves) played out with foresight.
  size_t foresight = 14;
  // A defeat is handed to a less experienced unit only while what it
  // risks stays well below what the defeat is worth.
  double shareAbove = 150.0;
  // What a point of experience counts.
  double experience = 0.3;
  // What a skill point spent on another enemy counts while one that the
  // free blow barely scratches is still standing (0.5 otherwise).
  double saveSp = 3.0;
  // How much more a wary unit weighs its risk.
  double wary = 2.5;
  // Turns of a battle played out ahead at most.
  int horizon = 40;
  // What a blow counts before what it achieves and risks: any blow
  // before a move.
  double blow = 100;
  // What a party unit falling counts.
  double fall = 1000;
  // What a hit point the enemies could take counts on a blow, before the
  // unit's wounds add to it; and when the enemies will not come (also
  // for a unit moving up beside allies who fight).
  double risk = 0.6;
  double boldRisk = 0.2;
  // What a hit point the enemies could take counts on a tile where the
  // unit waits, before its wounds add to it.
  double waitRisk = 2.0;
  // What a hit point the enemies could take counts for the one who cannot
  // fight, or for a unit one blow would finish, keeping away.
  double keepAway = 10.0;
  // What a step from the enemies counts for a unit moving up beside
  // allies who fight.
  double moveUp = 4.0;
  // What a skill point spent counts.
  double sp = 0.5;
};

}  // namespace bot

class PlayBotTactics {
 public:
  explicit PlayBotTactics(const BattleState& battle) : view_(&battle) {}

 protected:
  static constexpr bot::Weights kWeights{};

  // ---- battle tactics
  //
  // Each time a unit is to be picked, every party unit that has not acted
  // is weighed: for each tile it can move to and each skill it can pay
  // for, what the skill would do from there (damage, defeats) against what
  // the enemies could do to it there in their next phase. The best such
  // action is taken first, so a unit that can finish an enemy acts before
  // the others. Without an attack, a unit keeps out of the enemies' reach,
  // as near to them as that allows, and lets them come; a wounded unit
  // stays farther back; the one who cannot fight keeps away from all.
  // The careful player weighs a skill point at six times its usual weight
  // on a blow that defeats no one while an enemy its free blow barely
  // scratches is alive: only the costly skills hurt that one (the wolf of
  // battle 9, the knight and the caster of battle 10), and a party that
  // has spent its points on the others has nothing left for it. A unit
  // marked wary for the turn (see "the battle thought through") weighs its
  // risk kWeights.wary times as much and never moves up to the fighting; one marked
  // to guard strikes only for a defeat.

  struct Plan {
    int unit = -1;
    int x = 0, y = 0;    // destination
    int skillSlot = -1;  // -1: move only
    int tx = 0, ty = 0;  // tile to click in state 9
    double score = -1e18;
    bool defeats = false;  // the skill would defeat an enemy
  };

  bool Passable(int x, int y) const { return OnMap(x, y) && F().TerrainGrid[Cell(x, y)] != 255; }
  bool IsEnemyAt(int x, int y) const {
    if (!OnMap(x, y)) return false;
    const int k = F().KindGrid[Cell(x, y)];
    return k != Nothing && k >= 8;
  }
  bool IsAllyAt(int x, int y, int self) const {
    if (!OnMap(x, y)) return false;
    const int k = F().KindGrid[Cell(x, y)];
    return k < 8 && F().UnitGrid[Cell(x, y)] != self;
  }
  int UnitAt(int x, int y) const { return OnMap(x, y) ? F().UnitGrid[Cell(x, y)] : Nothing; }

  // Steps from (x, y) through passable tiles (units do not block).
  std::vector<int> Steps(int x, int y) const { return bot::Steps(F(), x, y); }

  // Cheapest entry costs from unit u's tile within its Move, through tiles
  // `open` allows: what the movement marks show when the unit is picked.
  std::vector<int> MoveCosts(int u, const std::function<bool(int)>& open, int phases = 1) const {
    const PDATA& me = F().Units[u];
    const int budget = me.Move * phases;
    std::vector<int> cost(GridCells, INT_MAX);
    std::vector<int> todo = {Cell(me.X, me.Y)};
    cost[size_t(Cell(me.X, me.Y))] = 0;
    while (!todo.empty()) {
      std::vector<int> next;
      for (int c : todo) {
        const int cx = c / MapH, cy = c % MapH;
        const int nx[4] = {cx - 1, cx, cx + 1, cx}, ny[4] = {cy, cy - 1, cy, cy + 1};
        for (int k = 0; k < 4; ++k) {
          if (!OnMap(nx[k], ny[k])) continue;
          const int n = Cell(nx[k], ny[k]);
          if (!open(n)) continue;
          const int nc = cost[size_t(c)] + F().TerrainGrid[n];
          if (nc > budget || nc >= cost[size_t(n)]) continue;
          cost[size_t(n)] = nc;
          next.push_back(n);
        }
      }
      todo.swap(next);
    }
    return cost;
  }

  int RawDamage(int a, int t, int skillId) const { return bot::Damage(F(), a, t, skillId); }

  // What a hit on enemy t is worth: the hit points taken off, and much more
  // for a defeat (the enemy will hit no one again), most for a dangerous one.
  // Experience counts too: the party grows by it, most where it is spent
  // on units behind the others.
  double HitWorth(int u, int t, int skillId) const {
    const int dmg = RawDamage(u, t, skillId);
    const PDATA& en = F().Units[t];
    const bool defeat = dmg >= en.Hp;
    const double exp = double(en.Exp * en.Level) * F().Skills[skillId].Power / std::max(1, int(F().Units[u].Level)) *
                       (defeat ? 1.0 : 0.4);
    const double grow = std::min(exp, 200.0) * kWeights.experience;
    if (!defeat) return dmg + grow;
    return en.Hp + 60 + 0.5 * en.Attack + grow;
  }

  // How far a unit has come: its level, then its experience.
  int Seniority(int u) const { return F().Units[u].Level * 100 + F().Units[u].Exp; }

  struct Use {
    double worth = 0;
    int tx = 0, ty = 0;
    std::vector<int> defeated;  // enemies this use would defeat
  };

  // One skill aimed from one tile: what is weighed, and the best use so far.
  struct Aim {
    int u = 0, id = 0, px = 0, py = 0;
    bool plain = false;
    Use best;
  };

  double AimWorth(const Aim& a, int t) const { return a.plain ? 1000.0 - F().Units[t].Hp : HitWorth(a.u, t, a.id); }

  // One unit hit.
  void AimSingle(Aim& a, int x, int y) const {
    const int t = UnitAt(x, y);
    const double v = AimWorth(a, t);
    if (v > a.best.worth) {
      a.best.worth = v, a.best.tx = x, a.best.ty = y;
      a.best.defeated.clear();
      if (RawDamage(a.u, t, a.id) >= F().Units[t].Hp) a.best.defeated.push_back(t);
    }
  }

  // Several units hit at once: allies must not be among them.
  void AimGroup(Aim& a, const std::vector<int>& hit, int x, int y) const {
    double v = 0;
    std::vector<int> dead;
    for (int t : hit) {
      if (F().Units[t].Kind < 8) return;
      v = a.plain ? std::max(v, AimWorth(a, t)) : v + AimWorth(a, t);
      if (RawDamage(a.u, t, a.id) >= F().Units[t].Hp) dead.push_back(t);
    }
    if (v > a.best.worth) a.best.worth = v, a.best.tx = x, a.best.ty = y, a.best.defeated = dead;
  }

  // Any enemy within R steps.
  void AimSteps(Aim& a, int R) const {
    const auto d = Steps(a.px, a.py);
    for (int c = 0; c < GridCells; ++c)
      if (d[size_t(c)] >= 1 && d[size_t(c)] <= R && IsEnemyAt(c / MapH, c % MapH)) AimSingle(a, c / MapH, c % MapH);
  }

  // Along the four straight lines (dx, dy) or the diagonals, up to R tiles
  // and not through walls; `blocked`: a unit on the way stops the line.
  void AimLines(Aim& a, const int (&dx)[4], const int (&dy)[4], int R, bool blocked) const {
    for (int k = 0; k < 4; ++k)
      for (int i = 1; i <= R; ++i) {
        const int x = a.px + dx[k] * i, y = a.py + dy[k] * i;
        if (!Passable(x, y)) break;
        if (IsEnemyAt(x, y)) AimSingle(a, x, y);
        if (blocked && UnitAt(x, y) != Nothing && UnitAt(x, y) != a.u) break;
      }
  }

  // The line is aimed through its first tile and hits every unit on it up
  // to its length.
  void AimPierce(Aim& a, int R) const {
    const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
    for (int k = 0; k < 4; ++k) {
      if (!Passable(a.px + dx[k], a.py + dy[k])) continue;
      std::vector<int> hit;
      for (int i = 1; i <= R; ++i) {
        const int x = a.px + dx[k] * i, y = a.py + dy[k] * i;
        if (!OnMap(x, y)) break;
        if (UnitAt(x, y) != Nothing && UnitAt(x, y) != a.u) hit.push_back(UnitAt(x, y));
      }
      if (!hit.empty()) AimGroup(a, hit, a.px + dx[k], a.py + dy[k]);
    }
  }

  // Everyone around the unit (`around`), or everyone within R steps.
  void AimArea(Aim& a, bool around, int R) const {
    std::vector<int> hit;
    const auto d = Steps(a.px, a.py);
    for (int c = 0; c < GridCells; ++c) {
      const int x = c / MapH, y = c % MapH;
      const bool in =
          around ? (std::abs(x - a.px) <= 1 && std::abs(y - a.py) <= 1) : (d[size_t(c)] >= 1 && d[size_t(c)] <= R);
      if (in && UnitAt(x, y) != Nothing && UnitAt(x, y) != a.u) hit.push_back(UnitAt(x, y));
    }
    if (!hit.empty()) AimGroup(a, hit, a.px, a.py);
  }

  // The best use of `slot` by unit u standing at (px, py). The plain
  // player's best is the one that strikes the weakest enemy.
  Use ScoreSkill(int u, int slot, int px, int py, bool plain = false) const {
    const int id = F().Units[u].Skill[slot];
    const ADATA& sk = F().Skills[id];
    const int R = sk.Range;
    Aim a{u, id, px, py, plain, {}};
    const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
    const int ex[4] = {-1, 1, -1, 1}, ey[4] = {-1, -1, 1, 1};
    switch (sk.Reach) {
      case 0: AimSteps(a, R); break;
      case 2:
      case 5: AimLines(a, dx, dy, R, sk.Reach == 5); break;
      case 1: AimPierce(a, R); break;
      case 3: AimLines(a, ex, ey, R, true); break;
      case 4:
      case 6: AimArea(a, sk.Reach == 4, R); break;
      default: break;
    }
    return a.best;
  }

  // For each living enemy, the tiles it could hit in its next phase: its
  // movement (cheapest costs within its Move, not through party units)
  // widened by its skill's reach; a burst only from where it stands.
  struct Reachable {
    int enemy;
    std::vector<char> hit;
  };
  std::vector<Reachable> EnemyReach(int phases = 1) const {
    std::vector<Reachable> out;
    for (int e = 0; e < F().UnitCount; ++e) {
      const PDATA& en = F().Units[e];
      if (!en.Alive || en.Kind < 8) continue;
      const ADATA& sk = F().Skills[en.Skill[0]];
      const auto cost = MoveCosts(
          e,
          [this](int n) {
            const int kind = F().KindGrid[n];
            return kind == Nothing || kind >= 8;
          },
          phases);
      // Many sources at once: every tile it may stand on, then R steps on.
      std::vector<int> d(GridCells, INT_MAX);
      std::vector<int> q;
      for (int c = 0; c < GridCells; ++c)
        if (cost[size_t(c)] != INT_MAX && (sk.Reach != 2 || c == Cell(en.X, en.Y))) d[size_t(c)] = 0, q.push_back(c);
      for (size_t h = 0; h < q.size(); ++h) {
        const int cx = q[h] / MapH, cy = q[h] % MapH;
        if (d[size_t(q[h])] >= sk.Range) continue;
        const int nx[4] = {cx - 1, cx, cx + 1, cx}, ny[4] = {cy, cy - 1, cy, cy + 1};
        for (int k = 0; k < 4; ++k) {
          if (!Passable(nx[k], ny[k]) || d[size_t(Cell(nx[k], ny[k]))] != INT_MAX) continue;
          d[size_t(Cell(nx[k], ny[k]))] = d[size_t(q[h])] + 1;
          q.push_back(Cell(nx[k], ny[k]));
        }
      }
      Reachable r{e, std::vector<char>(GridCells, 0)};
      const bool attacks = sk.Reach == 0 || sk.Reach == 1 || sk.Reach == 2;
      for (int c = 0; c < GridCells; ++c)
        if (attacks && d[size_t(c)] != INT_MAX && (sk.Reach != 2 || d[size_t(c)] >= 1)) r.hit[size_t(c)] = 1;
      out.push_back(std::move(r));
    }
    return out;
  }

  // Damage the enemies could deal to unit u on tile c, leaving out those
  // the action itself defeats.
  int Danger(int u, int c, const std::vector<Reachable>& reach, const std::vector<int>& gone) const {
    int sum = 0;
    for (const auto& r : reach) {
      if (!r.hit[size_t(c)]) continue;
      if (std::find(gone.begin(), gone.end(), r.enemy) != gone.end()) continue;
      sum += RawDamage(r.enemy, u, F().Units[r.enemy].Skill[0]);
    }
    return sum;
  }

  bool Affordable(int u, int s) const {
    const ADATA& sk = F().Skills[F().Units[u].Skill[s]];
    return sk.Power > 0 && F().Units[u].Sp - sk.Cost >= 0;
  }
  bool HasAnySkill(int u) const {
    for (int s = 0; s < F().Units[u].SkillCount && s < 4; ++s)
      if (F().Skills[F().Units[u].Skill[s]].Power > 0) return true;
    return false;
  }

  // The plain player's action for unit u, from what the map shows now.
  Plan PlainPlan(int u) const {
    const PDATA& me = F().Units[u];
    const auto cost = MoveCosts(u, [this](int n) { return F().KindGrid[n] == Nothing; });
    std::vector<std::vector<int>> fromEnemy, fromAlly;
    for (int i = 0; i < F().UnitCount; ++i) {
      const PDATA& o = F().Units[i];
      if (!o.Alive || i == u) continue;
      (o.Kind >= 8 ? fromEnemy : fromAlly).push_back(Steps(o.X, o.Y));
    }
    auto nearest = [](const std::vector<std::vector<int>>& from, int c) {
      int n = 99;
      for (const auto& d : from) n = std::min(n, d[size_t(c)] == INT_MAX ? 99 : d[size_t(c)]);
      return n;
    };
    Plan plan;
    plan.unit = u, plan.x = me.X, plan.y = me.Y;
    const bool retreat = !HasAnySkill(u) || me.Hp < me.HpMax / 4;
    double bestKey = -1e18;
    for (int c = 0; c < GridCells; ++c) {
      if (cost[size_t(c)] == INT_MAX) continue;
      const int x = c / MapH, y = c % MapH;
      const int enemy = nearest(fromEnemy, c);
      if (retreat) {
        // Back to the others, away from the enemies.
        const double key = std::min(enemy, 8) - nearest(fromAlly, c) - 0.01 * cost[size_t(c)];
        if (key > bestKey) bestKey = key, plan.x = x, plan.y = y;
        continue;
      }
      for (int s = 0; s < me.SkillCount && s < 4; ++s) {
        if (!Affordable(u, s)) continue;
        const Use use = ScoreSkill(u, s, x, y, true);
        if (use.worth <= 0) continue;
        // The weakest enemy first, then the strongest skill, then the
        // tile farthest from the enemies.
        const double key = 1e6 + use.worth * 1000 + F().Skills[me.Skill[s]].Power * 100 + std::min(enemy, 20);
        if (key > bestKey) {
          bestKey = key, plan.x = x, plan.y = y, plan.skillSlot = s, plan.tx = use.tx, plan.ty = use.ty;
          plan.defeats = !use.defeated.empty();
        }
      }
      if (bestKey < 1e6) {
        const double key = -enemy - 0.01 * cost[size_t(c)];
        if (key > bestKey) bestKey = key, plan.x = x, plan.y = y;
      }
    }
    plan.score = bestKey;
    return plan;
  }

  // The battle the tactics read: the game's, or the copy a turn is played
  // out on.
  const BattleState* view_;
  const BattleState& F() const { return *view_; }
};
