// The careful player's play against an enemy who never moves and strikes
// every party unit within his burst's steps each enemy phase (the Mist
// King): nothing heals in a battle, so every phase a unit spends in the
// burst costs it hit points for good, and the battle is a sum of the blows
// the party can land before it falls.
//
//  - Skill points first go to blows from outside the burst: a straight line
//    that passes walls, the lance's diagonals, anything that reaches him
//    from a tile his burst cannot walk to. Units with such a skill walk
//    (outside the burst) to a free tile it strikes from; two shooters never
//    take tiles on each other's lines.
//  - Without such a blow left, a unit goes in: it strikes with its
//    strongest blow from as far off as that blow allows, and it steps into
//    the burst only where it can strike in the same turn, or, if it cannot
//    reach such a tile from outside, one phase before it can.
//  - A unit whose blows are scratches, or who cannot fight, keeps out.
//
// KingPlay::Applies says whether the battle is such a one; Next gives the
// action of the next unit to act.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "battle/BattleState.h"
#include "battle/Flood.h"
#include "rules/Rules.h"

// The searches and the damage both players of the bot weigh their moves
// with: the game's own (battle/Flood.h, rules/Damage.cpp).
namespace bot {

// A search's distances, INT_MAX where nothing leads.
inline std::vector<int> Found(const int (&d)[GridCells]) {
  std::vector<int> out(d, d + GridCells);
  for (int& v : out)
    if (v == flood::Unreached) v = INT_MAX;
  return out;
}

// Steps from (x, y) through passable tiles (units do not block).
inline std::vector<int> Steps(const BattleState& s, int x, int y) {
  int d[GridCells];
  flood::StepDistances(
      x, y, GridCells, [&s](int c) { return s.TerrainGrid[c] != 255; }, d);
  return Found(d);
}

// What skill `skillId` of unit a deals to unit t.
inline int Damage(const BattleState& s, int a, int t, int skillId) {
  return rules::DamageValue(s.Units[a], s.Skills[skillId], s.Units[t]);
}

}  // namespace bot

struct KingAction {
  int unit = -1;
  int x = 0, y = 0;    // destination
  int slot = -1;       // -1: move only
  int tx = 0, ty = 0;  // the tile to click for the skill
};

class KingPlay {
 public:
  explicit KingPlay(const BattleState& s) : s_(s) {}

  // The only enemy left never moves and his skill is a burst.
  bool Applies() const { return King() >= 0; }

  // The action of the unit that should act next, unit -1 when all have acted.
  KingAction Next() const {
    const int k = King();
    if (k < 0) return {};
    Field f = Survey(k);
    const Shooters shooters = Goals(f);
    KingAction best;
    int bestRank = INT_MIN;
    for (int u = 0; u < s_.UnitCount; ++u) {
      const PDATA& me = s_.Units[u];
      if (!me.Alive || me.Kind >= 8 || me.Acted) continue;
      int rank = 0;
      const KingAction a = For(f, u, shooters, rank);
      if (std::getenv("VELMORA_KING_LOG"))
        std::fprintf(stderr, "king: unit %d at (%d,%d) goal %d rank %d -> (%d,%d) slot %d\n", u, me.X, me.Y,
                     shooters.goal[size_t(u)], rank, a.x, a.y, a.slot);
      if (rank > bestRank) bestRank = rank, best = a;
    }
    return best;
  }

  // Unit u's action (the same as Next would give it).
  KingAction For(int u) const {
    const int k = King();
    if (k < 0) return {};
    Field f = Survey(k);
    int rank = 0;
    return For(f, u, Goals(f), rank);
  }

 private:
  static constexpr int kScratch = 3;  // a blow of this much or less is not worth a burst
  static constexpr int kFar = 2000;   // a walk's budget over any number of turns

  struct Field {
    int king = -1, kx = 0, ky = 0;
    int burstRange = 0;
    std::vector<int> fromKing;  // steps from the King through passable tiles
  };

  bool Passable(int x, int y) const { return OnMap(x, y) && s_.TerrainGrid[Cell(x, y)] != 255; }
  int UnitAt(int x, int y) const { return OnMap(x, y) ? s_.UnitGrid[Cell(x, y)] : Nothing; }

  int King() const {
    int king = -1;
    for (int i = 0; i < s_.UnitCount; ++i) {
      const PDATA& e = s_.Units[i];
      if (!e.Alive || e.Kind < 8) continue;
      if (king >= 0 || e.Move != 0 || e.Skill[0] < 0 || e.Skill[0] >= 50 || s_.Skills[e.Skill[0]].Reach != 2) return -1;
      king = i;
    }
    return king;
  }

  Field Survey(int k) const {
    Field f;
    f.king = k;
    f.kx = s_.Units[k].X, f.ky = s_.Units[k].Y;
    f.burstRange = s_.Skills[s_.Units[k].Skill[0]].Range;
    f.fromKing = Steps(f.kx, f.ky);
    return f;
  }

  bool InBurst(const Field& f, int c) const {
    const int d = f.fromKing[size_t(c)];
    return d >= 1 && d <= f.burstRange;
  }

  std::vector<int> Steps(int x, int y) const { return bot::Steps(s_, x, y); }

  // Cheapest entry costs from (x, y) up to `budget`; with `blocked` the
  // other units stand in the way (a move this turn), otherwise only the
  // enemies do (a walk over several turns, as the allies will step aside).
  std::vector<int> Costs(int x, int y, int self, int budget, bool blocked) const {
    int d[GridCells];
    flood::CheapestCosts(
        x, y, budget, [this](int c) { return s_.TerrainGrid[c]; },
        [&](int c) {
          const int who = s_.UnitGrid[c];
          if (who != Nothing && who != self && (blocked || s_.Units[who].Kind >= 8)) return false;
          return s_.TerrainGrid[c] != 255;
        },
        d);
    return bot::Found(d);
  }

  int Damage(int a, int t, int skillId) const { return bot::Damage(s_, a, t, skillId); }

  // Another unit than u (who stands on (px, py) instead of his own tile)
  // on tile (x, y).
  int OtherAt(int u, int x, int y, int px, int py) const {
    if (x == px && y == py) return u;
    const int w = UnitAt(x, y);
    return w == u ? Nothing : w;
  }

  // An ally of unit u (standing on (px, py)) on (x, y), where `allies`
  // counts them.
  bool AllyOn(const Field& f, int u, int x, int y, int px, int py, bool allies) const {
    const int w = OtherAt(u, x, y, px, py);
    return allies && w != Nothing && w != u && w != f.king;
  }

  // Hits for a straight or diagonal line (shapes 1, 2, 3, 5).
  bool LineHits(const Field& f, int u, const ADATA& sk, int px, int py, bool allies, std::vector<int>* path) const {
    const int R = sk.Range, dx = f.kx - px, dy = f.ky - py;
    const bool diagonal = sk.Reach == 3;
    if (diagonal ? (std::abs(dx) != std::abs(dy) || dx == 0) : ((dx != 0) == (dy != 0))) return false;
    const int n = std::max(std::abs(dx), std::abs(dy));
    if (n > R) return false;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    if (!Passable(px + sx, py + sy)) return false;
    // A line of shape 1 strikes everyone on its tiles, walls or not; the
    // others end at a wall, and shapes 3 and 5 at their first unit too.
    const int last = sk.Reach == 1 ? R : n;
    for (int i = 1; i <= last; ++i) {
      const int x = px + sx * i, y = py + sy * i;
      if (!OnMap(x, y)) break;
      if (path && i != n) path->push_back(Cell(x, y));
      if (i < n && sk.Reach != 1 && !Passable(x, y)) return false;
      if (i < n && (sk.Reach == 3 || sk.Reach == 5) && OtherAt(u, x, y, px, py) != Nothing) return false;
      if (i != n && AllyOn(f, u, x, y, px, py, allies)) return false;
    }
    return true;
  }

  // Hits for the burst around the unit (shape 4) and the area within its
  // range (shape 6).
  bool AreaHits(const Field& f, int u, const ADATA& sk, int px, int py, bool allies) const {
    if (sk.Reach == 4) {
      if (std::abs(f.kx - px) > 1 || std::abs(f.ky - py) > 1) return false;
      for (int y = py - 1; y <= py + 1; ++y)
        for (int x = px - 1; x <= px + 1; ++x)
          if ((x != px || y != py) && AllyOn(f, u, x, y, px, py, allies)) return false;
      return true;
    }
    const auto d = Steps(px, py);
    const int k = d[size_t(Cell(f.kx, f.ky))];
    if (k < 1 || k > sk.Range) return false;
    for (int c = 0; c < GridCells; ++c)
      if (d[size_t(c)] <= sk.Range && AllyOn(f, u, c / MapH, c % MapH, px, py, allies)) return false;
    return true;
  }

  // Whether unit u on (px, py) hits the King with skill slot `slot` and no
  // ally; `path` gets the tiles the blow passes or covers (for keeping other
  // shooters off them). `allies` false: the allies are left out.
  bool Hits(const Field& f, int u, int slot, int px, int py, bool allies, std::vector<int>* path = nullptr) const {
    const ADATA& sk = s_.Skills[s_.Units[u].Skill[slot]];
    if (path) path->clear();
    switch (sk.Reach) {
      case 0: {
        const auto d = Steps(px, py);
        const int k = d[size_t(Cell(f.kx, f.ky))];
        return k >= 1 && k <= sk.Range;
      }
      case 1:
      case 2:
      case 5:
      case 3: return LineHits(f, u, sk, px, py, allies, path);
      case 4:
      case 6: return AreaHits(f, u, sk, px, py, allies);
      default: return false;
    }
  }

  bool Affordable(int u, int slot) const {
    const PDATA& me = s_.Units[u];
    const int id = me.Skill[slot];
    return id >= 0 && id < 50 && s_.Skills[id].Power > 0 && me.Sp >= s_.Skills[id].Cost;
  }
  int Slots(int u) const { return std::min(4, s_.Units[u].SkillCount); }

  // The best blow on the King unit u can pay for, from anywhere.
  int BestBlow(const Field& f, int u) const {
    int best = 0;
    for (int s = 0; s < Slots(u); ++s)
      if (Affordable(u, s)) best = std::max(best, Damage(u, f.king, s_.Units[u].Skill[s]));
    return best;
  }

  // The blows unit u's skill points pay for with skill `slot`.
  int Shots(int u, int slot) const {
    const int cost = s_.Skills[s_.Units[u].Skill[slot]].Cost;
    return cost > 0 ? s_.Units[u].Sp / cost : 20;
  }

  // The best skill to strike with from tile c outside the burst: the one
  // whose blows that the unit's skill points pay for deal the most. Returns
  // that sum (0 if none), with the skill's slot and the tiles its blow passes.
  int OutsideBlow(const Field& f, int u, int c, bool allies, int* slot = nullptr,
                  std::vector<int>* path = nullptr) const {
    if (InBurst(f, c) || c == Cell(f.kx, f.ky) || !Passable(c / MapH, c % MapH)) return 0;
    int best = 0;
    for (int s = 0; s < Slots(u); ++s) {
      if (!Affordable(u, s)) continue;
      std::vector<int> p;
      if (!Hits(f, u, s, c / MapH, c % MapH, allies, &p)) continue;
      const int d = Damage(u, f.king, s_.Units[u].Skill[s]);
      if (d <= kScratch || d * Shots(u, s) <= best) continue;
      best = d * Shots(u, s);
      if (slot) *slot = s;
      if (path) *path = p;
    }
    return best;
  }

  // The skill slot whose blows from outside the burst are worth most
  // somewhere on the map, -1 if none.
  int OutsideSkill(const Field& f, int u) const {
    int best = 0, slot = -1;
    for (int c = 0; c < GridCells; ++c) {
      int s = -1;
      const int worth = OutsideBlow(f, u, c, false, &s);
      if (worth > best) best = worth, slot = s;
    }
    return slot;
  }

  // What unit u's blows from inside deal with `sp` skill points: as many as
  // its hit points outlast bursts (the last one struck before it falls),
  // each the strongest it can still pay for.
  int Inside(const Field& f, int u, int sp) const {
    const PDATA& me = s_.Units[u];
    const int burst = Damage(f.king, u, s_.Units[f.king].Skill[0]);
    int blows = burst <= 2 ? 40 : (me.Hp + burst - 1) / burst;
    // From outside, a unit whose skills do not reach him within one move
    // of the burst's edge spends a burst on the way in.
    bool reaches = InBurst(f, Cell(me.X, me.Y));
    for (int s = 0; s < Slots(u); ++s) {
      const ADATA& sk = s_.Skills[me.Skill[s]];
      if (sk.Power > 0 && sk.Cost <= sp && Damage(u, f.king, me.Skill[s]) > kScratch &&
          sk.Range + me.Move > f.burstRange)
        reaches = true;
    }
    if (!reaches) --blows;
    int sum = 0;
    for (int b = 0; b < blows; ++b) {
      int best = 0, cost = 0;
      for (int s = 0; s < Slots(u); ++s) {
        const ADATA& sk = s_.Skills[me.Skill[s]];
        if (sk.Power <= 0 || sk.Cost > sp) continue;
        const int d = Damage(u, f.king, me.Skill[s]);
        if (d > best) best = d, cost = sk.Cost;
      }
      if (best <= kScratch) break;
      sum += best, sp -= cost;
    }
    return sum;
  }

  // Whether unit u should strike from outside now rather than keep its
  // skill points for the blows it will strike inside: some number of blows
  // from outside, then the rest inside, deals most with at least one.
  bool Shoots(const Field& f, int u) const {
    const int slot = OutsideSkill(f, u);
    if (slot < 0) return false;
    const PDATA& me = s_.Units[u];
    const int d = Damage(u, f.king, me.Skill[slot]), cost = s_.Skills[me.Skill[slot]].Cost;
    int best = Inside(f, u, me.Sp), shots = 0;
    for (int n = 1; n <= Shots(u, slot); ++n) {
      const int sum = n * d + Inside(f, u, me.Sp - n * cost);
      if (sum >= best) best = sum, shots = n;  // a blow from outside costs no hit points
    }
    return shots > 0;
  }

  // Each shooter's tile to strike from outside the burst: the strongest
  // shooters choose first, each the nearest tile that no earlier choice's
  // line crosses and whose line crosses none of them. -1: none.
  struct Shooters {
    std::vector<int> goal = std::vector<int>(30, -1);
    std::vector<std::vector<int>> line = std::vector<std::vector<int>>(30);  // tiles each goal's blow passes
    // Whether tile c is another shooter's goal or on its line.
    bool Crosses(int u, int c) const {
      for (size_t w = 0; w < goal.size(); ++w)
        if (int(w) != u && goal[w] >= 0 &&
            (goal[w] == c || std::find(line[w].begin(), line[w].end(), c) != line[w].end()))
          return true;
      return false;
    }
  };
  Shooters Goals(const Field& f) const {
    Shooters out;
    std::vector<int>& goal = out.goal;
    std::vector<int> order;
    for (int u = 0; u < s_.UnitCount; ++u)
      if (s_.Units[u].Alive && s_.Units[u].Kind < 8 && Shoots(f, u)) order.push_back(u);
    std::vector<int> best(30, 0);
    for (int u : order)
      for (int c = 0; c < GridCells; ++c) best[size_t(u)] = std::max(best[size_t(u)], OutsideBlow(f, u, c, false));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return best[size_t(a)] > best[size_t(b)]; });
    std::vector<int> taken;  // chosen tiles
    std::vector<std::vector<int>> lines;
    for (int u : order) {
      if (best[size_t(u)] <= 0) continue;
      const PDATA& me = s_.Units[u];
      const auto walk = Costs(me.X, me.Y, u, kFar, false);
      // The tile worth most: the damage of the blows the unit's skill points
      // pay for there, less a little for the way to it, and much less for a
      // tile that is the only way on to others.
      int pick = -1;
      long pickValue = LONG_MIN;
      std::vector<int> pickPath;
      for (int c = 0; c < GridCells; ++c) {
        if (walk[size_t(c)] == INT_MAX) continue;
        const int who = s_.UnitGrid[c];
        if (who != Nothing && who != u && s_.Units[who].Acted) continue;  // stays there this turn
        std::vector<int> path;
        const int worth = OutsideBlow(f, u, c, false, nullptr, &path);
        if (worth <= 0) continue;
        bool clash = std::find(taken.begin(), taken.end(), c) != taken.end();
        for (size_t i = 0; i < taken.size() && !clash; ++i)
          clash = std::find(path.begin(), path.end(), taken[i]) != path.end() ||
                  std::find(lines[i].begin(), lines[i].end(), c) != lines[i].end();
        if (clash) continue;
        const long value = worth - 5L * walk[size_t(c)] - (Cut(c) ? 1000 : 0);
        if (value > pickValue) pick = c, pickValue = value, pickPath = path;
      }
      if (pick < 0) continue;
      goal[size_t(u)] = pick;
      out.line[size_t(u)] = pickPath;
      taken.push_back(pick);
      lines.push_back(pickPath);
    }
    return out;
  }

  // Whether a unit standing on c cuts the passable tiles in two.
  bool Cut(int c) const {
    auto count = [&](int skip) {
      int start = -1;
      for (int t = 0; t < GridCells && start < 0; ++t)
        if (t != skip && Passable(t / MapH, t % MapH)) start = t;
      std::vector<char> seen(GridCells, 0);
      std::vector<int> q = {start};
      seen[size_t(start)] = 1;
      for (size_t h = 0; h < q.size(); ++h) {
        const int cx = q[h] / MapH, cy = q[h] % MapH;
        const int nx[4] = {cx - 1, cx, cx + 1, cx}, ny[4] = {cy, cy - 1, cy, cy + 1};
        for (int i = 0; i < 4; ++i) {
          if (!Passable(nx[i], ny[i])) continue;
          const int n = Cell(nx[i], ny[i]);
          if (n == skip || seen[size_t(n)]) continue;
          seen[size_t(n)] = 1;
          q.push_back(n);
        }
      }
      return int(q.size());
    };
    return count(c) < count(-1) - 1;
  }

  // The tiles from which unit u can strike the King with some skill it can
  // pay for (allies left out: they will have moved); with `outside` false
  // only those within the burst.
  std::vector<char> StrikeTiles(const Field& f, int u, bool outside) const {
    std::vector<char> out(GridCells, 0);
    for (int c = 0; c < GridCells; ++c) {
      if (!Passable(c / MapH, c % MapH) || c == Cell(f.kx, f.ky) || (!outside && !InBurst(f, c))) continue;
      for (int s = 0; s < Slots(u) && !out[size_t(c)]; ++s)
        if (Affordable(u, s) && Damage(u, f.king, s_.Units[u].Skill[s]) > kScratch &&
            Hits(f, u, s, c / MapH, c % MapH, false))
          out[size_t(c)] = 1;
    }
    return out;
  }

  // Whether some tile in `tiles` lies within one move of unit u from c.
  bool OneMoveFrom(int u, int c, const std::vector<char>& tiles) const {
    const auto cost = Costs(c / MapH, c % MapH, u, s_.Units[u].Move, false);
    for (int t = 0; t < GridCells; ++t)
      if (tiles[size_t(t)] && cost[size_t(t)] != INT_MAX) return true;
    return false;
  }

  // 1. A blow from outside the burst this turn: true with it in `a`.
  bool BlowFromOutside(const Field& f, int u, const Shooters& shooters, const std::vector<int>& move, KingAction& a,
                       int& rank) const {
    const int goal = shooters.goal[size_t(u)];
    int bestOut = 0, bestCost = INT_MAX;
    for (int c = 0; c < GridCells; ++c) {
      if (move[size_t(c)] == INT_MAX || shooters.Crosses(u, c)) continue;
      int slot = -1;
      const int d = OutsideBlow(f, u, c, true, &slot);
      if (d <= 0) continue;
      // The strongest blow; of equal ones the shooter's own tile, then the cheaper move.
      const int cost = c == goal ? -1 : move[size_t(c)];
      if (d > bestOut || (d == bestOut && cost < bestCost)) {
        bestOut = d, bestCost = cost;
        a.x = c / MapH, a.y = c % MapH, a.slot = slot;
      }
    }
    if (a.slot < 0) return false;
    Aim(f, a);
    rank = 3000 + bestOut;
    return true;
  }

  // From outside, a weaker blow struck now is passed over for the
  // strongest one next turn, from a free tile one move from a wait
  // outside the burst: true with that wait in `a`.
  bool WaitForBest(const Field& f, int u, const std::vector<int>& move, KingAction& a) const {
    const PDATA& me = s_.Units[u];
    std::vector<char> best(GridCells, 0);
    for (int c = 0; c < GridCells; ++c) {
      if (!InBurst(f, c) || s_.UnitGrid[c] != Nothing) continue;
      for (int s = 0; s < Slots(u); ++s)
        if (Affordable(u, s) && Damage(u, f.king, me.Skill[s]) == BestBlow(f, u) &&
            Hits(f, u, s, c / MapH, c % MapH, false))
          best[size_t(c)] = 1;
    }
    for (int c = 0; c < GridCells; ++c)
      if (move[size_t(c)] != INT_MAX && !InBurst(f, c) && OneMoveFrom(u, c, best)) {
        a.x = c / MapH, a.y = c % MapH;
        return true;
      }
    return false;
  }

  // 3. A blow from inside: the strongest, from as far from the King as it
  // allows (the near tiles stay free for the short blows); or the wait for
  // the strongest. True with it in `a`; false with `a` as it was.
  bool BlowFromInside(const Field& f, int u, const Shooters& shooters, const std::vector<int>& move, bool shoots,
                      KingAction& a, int& rank) const {
    const PDATA& me = s_.Units[u];
    int bestIn = 0, bestFar = INT_MIN;
    for (int c = 0; c < GridCells; ++c) {
      // Blows from outside are the shooters' (1.): a unit keeping its
      // skill points for inside strikes only there.
      if (move[size_t(c)] == INT_MAX || (!InBurst(f, c) && !shoots)) continue;
      for (int s = 0; s < Slots(u); ++s) {
        if (!Affordable(u, s) || !Hits(f, u, s, c / MapH, c % MapH, true)) continue;
        const int d = Damage(u, f.king, me.Skill[s]);
        // Off the shooters' lines where the blow allows.
        const int far = f.fromKing[size_t(c)] - (shooters.Crosses(u, c) ? 100 : 0);
        if (d > bestIn || (d == bestIn && far > bestFar))
          bestIn = d, bestFar = far, a.x = c / MapH, a.y = c % MapH, a.slot = s;
      }
    }
    if (a.slot >= 0 && bestIn < BestBlow(f, u) && !InBurst(f, Cell(me.X, me.Y)) && WaitForBest(f, u, move, a)) {
      a.slot = -1;
      rank = 1000;
      return true;
    }
    if (a.slot >= 0 && bestIn > kScratch) {
      Aim(f, a);
      rank = 2000 + bestIn;
      return true;
    }
    a.slot = -1, a.x = me.X, a.y = me.Y;
    return false;
  }

  // How good a wait on c is with no blow this turn (see NoBlow).
  long WaitKey(const Field& f, int u, int c, const std::vector<int>& move, bool fighter,
               const std::vector<char>& strike, const std::vector<int>& toStrike) const {
    const PDATA& me = s_.Units[u];
    const bool in = InBurst(f, c);
    if (!fighter) {
      // Out of the burst and out of the others' way.
      int crowd = 0;
      for (int k = 0; k < 4; ++k) {
        const int w = UnitAt(c / MapH + (k == 0) - (k == 1), c % MapH + (k == 2) - (k == 3));
        crowd += w != Nothing && w != u;
      }
      return in ? -1000000 + f.fromKing[size_t(c)] : -move[size_t(c)] - 10 * crowd;
    }
    if (!in)
      return OneMoveFrom(u, c, strike) ? 500000 - toStrike[size_t(c)] * 100 - move[size_t(c)]
                                       : 100000 - std::min(toStrike[size_t(c)], 9999) * 10 - move[size_t(c)];
    const int burst = Damage(f.king, u, s_.Units[f.king].Skill[0]);
    return me.Hp > burst && toStrike[size_t(c)] <= me.Move ? 200000 - toStrike[size_t(c)] * 100 - move[size_t(c)]
                                                           : -1000000 + f.fromKing[size_t(c)];
  }

  // 4. No blow this turn: wait outside the burst where one move leads to
  // a blow, else step in once, if the unit outlives a burst, where the
  // next move leads to one; a unit that cannot fight keeps out.
  void NoBlow(const Field& f, int u, const std::vector<int>& move, bool fighter, bool shoots, KingAction& a,
              int& rank) const {
    const auto strike = fighter ? StrikeTiles(f, u, shoots) : std::vector<char>(GridCells, 0);
    std::vector<int> toStrike(GridCells, INT_MAX);
    if (fighter) {
      // Costs to the nearest strike tile, walking back from all of them.
      for (int t = 0; t < GridCells; ++t) {
        if (!strike[size_t(t)]) continue;
        const auto back = Costs(t / MapH, t % MapH, u, kFar, false);
        for (int c = 0; c < GridCells; ++c) toStrike[size_t(c)] = std::min(toStrike[size_t(c)], back[size_t(c)]);
      }
    }
    int pick = -1;
    long pickKey = LONG_MIN;
    for (int c = 0; c < GridCells; ++c) {
      if (move[size_t(c)] == INT_MAX) continue;
      const long key = WaitKey(f, u, c, move, fighter, strike, toStrike);
      if (key > pickKey) pickKey = key, pick = c;
    }
    // Stepping in pays only when no wait outside leads to a blow.
    if (pick >= 0) a.x = pick / MapH, a.y = pick % MapH;
    rank = fighter ? 1000 : 0;
  }

  KingAction For(const Field& f, int u, const Shooters& shooters, int& rank) const {
    const int goal = shooters.goal[size_t(u)];
    const PDATA& me = s_.Units[u];
    KingAction a;
    a.unit = u, a.x = me.X, a.y = me.Y;
    const auto move = Costs(me.X, me.Y, u, me.Move, true);
    const int here = Cell(me.X, me.Y);
    const bool shoots = Shoots(f, u);
    if (shoots && BlowFromOutside(f, u, shooters, move, a, rank)) return a;

    // 2. On the way to a tile to shoot from: outside the burst, nearest to it.
    if (goal >= 0) {
      const auto back = Costs(goal / MapH, goal % MapH, u, kFar, false);
      int pick = here, pickCost = back[size_t(here)];
      for (int c = 0; c < GridCells; ++c)
        if (move[size_t(c)] != INT_MAX && !InBurst(f, c) && back[size_t(c)] < pickCost)
          pick = c, pickCost = back[size_t(c)];
      a.x = pick / MapH, a.y = pick % MapH;
      rank = 1500;
      return a;
    }

    const bool fighter = BestBlow(f, u) > kScratch;
    if (fighter && BlowFromInside(f, u, shooters, move, shoots, a, rank)) return a;
    NoBlow(f, u, move, fighter, shoots, a, rank);
    return a;
  }

  // The tile to click for the skill of action a: the King, the first tile
  // of a line, or the user's own tile for the shapes around the user.
  void Aim(const Field& f, KingAction& a) const {
    const ADATA& sk = s_.Skills[s_.Units[a.unit].Skill[a.slot]];
    a.tx = f.kx, a.ty = f.ky;
    if (sk.Reach == 1) {
      a.tx = a.x + ((f.kx > a.x) - (f.kx < a.x));
      a.ty = a.y + ((f.ky > a.y) - (f.ky < a.y));
    } else if (sk.Reach == 4 || sk.Reach == 6) {
      a.tx = a.x, a.ty = a.y;
    }
  }

  const BattleState& s_;
};
