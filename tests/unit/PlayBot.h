// A player bot for headless play-throughs: it plays the game through mouse
// events only, reading the game's fields to decide where to click, the way
// a player reads the screen. Scenes: every page clicked. Save screens: yes.
// Battles: each party unit in slot order moves to where its strongest
// affordable skill hits an enemy, or else towards the nearest enemy; the
// seal-bearer keeps away from enemies; then the turn is ended.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "BattleInvariants.h"

class PlayBot {
 public:
  struct BattleRecord {
    int stage = 0;
    int turns = 0;
    int partyLeft = 0;
    int partyStart = 0;
    std::string levels;  // the party's levels when the battle began
  };

  PlayBot(plat::HeadlessHost& host, TForm1& form) : host_(host), f_(form) {}

  std::vector<BattleRecord> Battles;
  std::string Failure;  // empty while all is well
  int Pages = 0;
  // Called at each save screen before "はい" is clicked (state 50 or 51).
  std::function<void()> OnSaveScreen;

  // Plays until the program ends, something breaks, or maxMs of virtual time pass.
  bool PlayToEnd(uint32_t maxMs) {
    const uint32_t end = host_.Now() + maxMs;
    while (Failure.empty()) {
      if (host_.Finished()) return true;
      if (host_.Now() > end) return Fail("out of time at state " + std::to_string(f_.GameState));
      if (!WaitForInput(end)) continue;
      Act();
    }
    return false;
  }

  // Clicks the title's "読出" and the load screen's "はい".
  void LoadFromTitle() {
    started_ = true;
    Hover(320, 290);
    host_.Click(320, 290);
    Settle();
    if (f_.GameState == 52) ClickAfterHover(30, 210);
  }

  bool Fail(const std::string& why) {
    if (Failure.empty()) Failure = why;
    return false;
  }

 private:
  static bool InBattle(int s) { return (s >= 5 && s <= 15) || s == 30 || s == 31 || s == 40 || s == 42; }
  static bool BattleInput(int s) { return (s >= 5 && s <= 9) || s == 40 || s == 42; }

  bool NeedsInput() const {
    const int s = f_.GameState;
    return s == 2 || s == 50 || s == 51 || s == 52 || BattleInput(s) || (s == 4 && f_.WaitingForClick == 1);
  }

  // Runs the game until it waits for the player, checking the battle rules
  // after every presented frame.
  bool WaitForInput(uint32_t end) {
    host_.RunUntil(
        [this] {
          if (host_.Presents.size() != seenPresents_) {
            seenPresents_ = host_.Presents.size();
            Observe();
          }
          return !Failure.empty() || NeedsInput();
        },
        end > host_.Now() ? end - host_.Now() : 1);
    return !host_.Finished() && Failure.empty() && NeedsInput();
  }

  void Observe() {
    const int s = f_.GameState;
    if (InBattle(s)) {
      const std::string broken = CheckBattleInvariants(f_);
      if (!broken.empty()) Fail("battle " + std::to_string(f_.StageNo) + ": " + broken);
      if (!inBattle_) {
        inBattle_ = true;
        idleTurns_ = 0;
        std::string levels;
        for (int i = 0; i < f_.UnitCount; ++i)
          if (f_.Units[i].Alive && f_.Units[i].Kind < 8)
            levels += (levels.empty() ? "" : " ") + std::to_string(f_.Units[i].Level);
        Battles.push_back({f_.StageNo, 0, 0, f_.PlayerAlive, levels});
      }
      if (s == 31 && lastState_ != 31) {
        ++Battles.back().turns;
        idleTurns_ = attackedThisTurn_ ? 0 : idleTurns_ + 1;
        attackedThisTurn_ = false;
      }
      if (s == 10) attackedThisTurn_ = true;
      Battles.back().partyLeft = f_.PlayerAlive;
    } else if (inBattle_ && s != 99) {
      inBattle_ = false;
      if (s == 2) Fail("lost battle " + std::to_string(Battles.back().stage));
    }
    lastState_ = s;
  }

  // One frame at least, so hover-driven menus see the mouse.
  void Settle() { host_.RunFor(140); }
  void Hover(int x, int y) {
    host_.MoveMouse(x, y);
    Settle();
  }
  void ClickAfterHover(int x, int y) {
    Hover(x, y);
    host_.Click(x, y);
    Settle();
  }
  void RightClick() {
    host_.RightDown();
    host_.RightUp();
    Settle();
  }
  static int TileCentre(int t) { return t * 32 + 16; }

  void Act() {
    const int s = f_.GameState;
    if (s != lastActState_ || s == 4) stuck_ = 0;
    lastActState_ = s;
    if (++stuck_ > 6) {
      // Whatever went wrong, step back to the unit choice and end this unit.
      RightClick();
      if (stuck_ > 20) Fail("stuck in state " + std::to_string(s));
      return;
    }
    switch (s) {
      case 2:
        if (!started_) {
          started_ = true;
          ClickAfterHover(320, 250);  // "開始"
        }
        // The title's own handlers keep state 2 while their sound and fade run.
        if (!host_.RunUntil([this] { return f_.GameState != 2; }, 5000)) {
          std::string why = "back at the title";
          if (!host_.MessageBoxes.empty()) why += ": " + host_.MessageBoxes.back();
          Fail(why);
        }
        return;
      case 4:
        ++Pages;
        host_.Click(380, 420);
        Settle();
        return;
      case 50:
      case 51:
        if (OnSaveScreen) OnSaveScreen();
        ClickAfterHover(30, 210);  // "はい"
        return;
      case 52:
        ClickAfterHover(30, 210);
        return;
      case 5:
        PickUnit();
        return;
      case 6:
        PickDestination();
        return;
      case 7:
        ClickAfterHover(288, plan_.skillSlot >= 0 ? 144 : 176);
        return;
      case 8:
        if (plan_.skillSlot < 0) {
          RightClick();
          return;
        }
        ClickAfterHover(300, (plan_.skillSlot + 3) * 32 + 16);
        return;
      case 9:
        PickTarget();
        return;
      case 40:
        ClickAfterHover(288, 144);  // end the turn
        return;
      case 42:
        ClickAfterHover(288, 208);  // no
        return;
    }
  }

  // ---- battle tactics

  struct Plan {
    int unit = -1;
    int x = 0, y = 0;     // destination
    int skillSlot = -1;   // -1: move only
    int tx = 0, ty = 0;   // tile to click in state 9
  };

  bool Passable(int x, int y) const { return OnMap(x, y) && f_.TerrainGrid[Cell(x, y)] != 255; }
  bool IsEnemyAt(int x, int y) const {
    if (!OnMap(x, y)) return false;
    const int k = f_.KindGrid[Cell(x, y)];
    return k != Nothing && k >= 8;
  }
  bool IsAllyAt(int x, int y, int self) const {
    if (!OnMap(x, y)) return false;
    const int k = f_.KindGrid[Cell(x, y)];
    return k < 8 && f_.UnitGrid[Cell(x, y)] != self;
  }

  // Steps from (x, y) through passable tiles (units do not block).
  std::vector<int> Steps(int x, int y) const {
    std::vector<int> d(GridCells, INT_MAX);
    std::vector<int> q = {Cell(x, y)};
    d[size_t(Cell(x, y))] = 0;
    for (size_t h = 0; h < q.size(); ++h) {
      const int cx = q[h] / MapH, cy = q[h] % MapH;
      const int nx[4] = {cx - 1, cx, cx + 1, cx}, ny[4] = {cy, cy - 1, cy, cy + 1};
      for (int k = 0; k < 4; ++k) {
        if (!Passable(nx[k], ny[k]) || d[size_t(Cell(nx[k], ny[k]))] != INT_MAX) continue;
        d[size_t(Cell(nx[k], ny[k]))] = d[size_t(q[h])] + 1;
        q.push_back(Cell(nx[k], ny[k]));
      }
    }
    return d;
  }

  int Damage(int u, int t, int slot) const {
    const ADATA& sk = f_.Skills[f_.Units[u].Skill[slot]];
    const double d = double(f_.Units[u].Attack) * sk.Power - double(f_.Units[t].Defence);
    const int dmg = std::clamp(int(d), 1, 999);
    return dmg >= f_.Units[t].Hp ? dmg + 40 : dmg;  // a defeat is worth more
  }

  // Best use of `slot` by unit u standing at (px, py): score and click tile.
  int ScoreSkill(int u, int slot, int px, int py, int& tx, int& ty) const {
    const ADATA& sk = f_.Skills[f_.Units[u].Skill[slot]];
    const int R = sk.Range;
    int best = 0;
    auto unitAt = [&](int x, int y) { return OnMap(x, y) ? f_.UnitGrid[Cell(x, y)] : Nothing; };
    const int dx[4] = {-1, 0, 1, 0}, dy[4] = {0, -1, 0, 1};
    switch (sk.Reach) {
      case 0: {
        const auto d = Steps(px, py);
        for (int c = 0; c < GridCells; ++c)
          if (d[size_t(c)] >= 1 && d[size_t(c)] <= R && IsEnemyAt(c / MapH, c % MapH)) {
            const int v = Damage(u, f_.UnitGrid[c], slot);
            if (v > best) best = v, tx = c / MapH, ty = c % MapH;
          }
        break;
      }
      case 2:
      case 5:
        for (int k = 0; k < 4; ++k)
          for (int i = 1; i <= R; ++i) {
            const int x = px + dx[k] * i, y = py + dy[k] * i;
            if (!Passable(x, y)) break;
            if (IsEnemyAt(x, y)) {
              const int v = Damage(u, unitAt(x, y), slot);
              if (v > best) best = v, tx = x, ty = y;
            }
            if (sk.Reach == 5 && unitAt(x, y) != Nothing && unitAt(x, y) != u) break;
          }
        break;
      case 1:
        for (int k = 0; k < 4; ++k) {
          int v = 0;
          bool ally = false;
          for (int i = 1; i <= R; ++i) {
            const int x = px + dx[k] * i, y = py + dy[k] * i;
            if (!OnMap(x, y)) break;
            if (IsEnemyAt(x, y)) v += Damage(u, unitAt(x, y), slot);
            if (IsAllyAt(x, y, u)) ally = true;
          }
          if (!ally && v > best && Passable(px + dx[k], py + dy[k])) best = v, tx = px + dx[k], ty = py + dy[k];
        }
        break;
      case 3: {
        const int ex[4] = {-1, 1, -1, 1}, ey[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
          for (int i = 1; i <= R; ++i) {
            const int x = px + ex[k] * i, y = py + ey[k] * i;
            if (!Passable(x, y)) break;
            if (IsEnemyAt(x, y)) {
              const int v = Damage(u, unitAt(x, y), slot);
              if (v > best) best = v, tx = x, ty = y;
            }
            if (unitAt(x, y) != Nothing && unitAt(x, y) != u) break;
          }
        break;
      }
      case 4:
      case 6: {
        int v = 0;
        bool ally = false;
        const auto d = Steps(px, py);
        for (int c = 0; c < GridCells; ++c) {
          const int x = c / MapH, y = c % MapH;
          const bool in = sk.Reach == 4 ? (std::abs(x - px) <= 1 && std::abs(y - py) <= 1 && Passable(x, y))
                                        : (d[size_t(c)] >= 1 && d[size_t(c)] <= R);
          if (!in) continue;
          if (IsEnemyAt(x, y)) v += Damage(u, f_.UnitGrid[c], slot);
          if (IsAllyAt(x, y, u)) ally = true;
        }
        if (!ally && v > best) best = v, tx = px, ty = py;
        break;
      }
      default:
        break;
    }
    return best;
  }

  void PickUnit() {
    for (int i = 0; i < f_.UnitCount; ++i) {
      const PDATA& u = f_.Units[i];
      if (u.Alive && u.Kind < 8 && !u.Acted) {
        plan_ = Plan{};
        plan_.unit = i;
        ClickAfterHover(TileCentre(u.X), TileCentre(u.Y));
        if (log_ && f_.GameState == 5)
          std::fprintf(stderr, "stage %d: unit %d at (%d,%d) not taken (current %d, tile %d,%d)\n", f_.StageNo, i, u.X,
                       u.Y, f_.CurrentUnit, f_.CursorTileX, f_.CursorTileY);
        return;
      }
    }
    RightClick();  // everyone has acted: the battle menu
  }

  // Damage the enemies could deal to unit u on each tile in their next
  // phase: each enemy's movement (cheapest costs within its Move, not
  // through party units) widened by its skill's reach.
  std::vector<int> Threat(int u) const {
    std::vector<int> threat(GridCells, 0);
    for (int e = 0; e < f_.UnitCount; ++e) {
      const PDATA& en = f_.Units[e];
      if (!en.Alive || en.Kind < 8) continue;
      const ADATA& sk = f_.Skills[en.Skill[0]];
      std::vector<int> cost(GridCells, INT_MAX);
      std::vector<int> open = {Cell(en.X, en.Y)};
      cost[size_t(Cell(en.X, en.Y))] = 0;
      while (!open.empty()) {  // small map: a simple relaxation loop is enough
        std::vector<int> next;
        for (int c : open) {
          const int cx = c / MapH, cy = c % MapH;
          const int nx[4] = {cx - 1, cx, cx + 1, cx}, ny[4] = {cy, cy - 1, cy, cy + 1};
          for (int k = 0; k < 4; ++k) {
            if (!OnMap(nx[k], ny[k])) continue;
            const int n = Cell(nx[k], ny[k]);
            const int kind = f_.KindGrid[n];
            if (kind != Nothing && kind < 8) continue;
            const int nc = cost[size_t(c)] + f_.TerrainGrid[n];
            if (nc > en.Move || nc >= cost[size_t(n)]) continue;
            cost[size_t(n)] = nc;
            next.push_back(n);
          }
        }
        open.swap(next);
      }
      std::vector<char> hit(GridCells, 0);
      const int R = sk.Reach == 2 ? sk.Range : (sk.Reach == 0 ? sk.Range : 0);
      for (int c = 0; c < GridCells; ++c) {
        if (cost[size_t(c)] == INT_MAX) continue;
        if (sk.Reach == 2 && c != Cell(en.X, en.Y)) continue;  // a burst is used where it stands
        const auto d = Steps(c / MapH, c % MapH);
        for (int t = 0; t < GridCells; ++t)
          if (d[size_t(t)] >= 1 && d[size_t(t)] <= R) hit[size_t(t)] = 1;
      }
      const double dmg = double(en.Attack) * sk.Power - double(f_.Units[u].Defence);
      for (int t = 0; t < GridCells; ++t)
        if (hit[size_t(t)]) threat[size_t(t)] += std::clamp(int(dmg), 1, 999);
    }
    return threat;
  }

  void PickDestination() {
    const int u = f_.CurrentUnit;
    const PDATA& me = f_.Units[u];
    plan_ = Plan{};
    plan_.unit = u;
    plan_.x = me.X, plan_.y = me.Y;
    std::vector<std::vector<int>> fromEnemy;
    for (int i = 0; i < f_.UnitCount; ++i)
      if (f_.Units[i].Alive && f_.Units[i].Kind >= 8) fromEnemy.push_back(Steps(f_.Units[i].X, f_.Units[i].Y));
    // When the enemies will not come, stop waiting for them.
    const bool bold = idleTurns_ >= 2;
    std::vector<int> threat = Threat(u);
    if (bold) std::fill(threat.begin(), threat.end(), 0);
    const bool canFight = HasAnySkill(u);
    // An attack is worth its damage less the danger of where it is made from;
    // without an attack, the safest tile wins, then the one nearest the enemy
    // (or, for a unit that cannot fight, the farthest).
    double bestAttack = 0;
    long bestMove = LONG_MIN;
    int mx = me.X, my = me.Y;
    for (int c = 0; c < GridCells; ++c) {
      if (f_.ReachGrid[c] != 1) continue;
      const int x = c / MapH, y = c % MapH;
      int nearest = 999;
      for (const auto& d : fromEnemy) nearest = std::min(nearest, d[size_t(c)] == INT_MAX ? 999 : d[size_t(c)]);
      const int danger = threat[size_t(c)];
      const bool deadly = danger >= me.Hp;
      if (canFight)
        for (int s = 0; s < me.SkillCount && s < 4; ++s) {
          if (!Affordable(u, s)) continue;
          int tx = 0, ty = 0;
          const int v = ScoreSkill(u, s, x, y, tx, ty);
          if (v <= 0) continue;
          const double worth = v - danger - (deadly ? 80 : 0);
          if (worth > bestAttack) {
            bestAttack = worth;
            plan_.x = x, plan_.y = y, plan_.skillSlot = s, plan_.tx = tx, plan_.ty = ty;
          }
        }
      const long moveScore = -long(danger) * 1000 + (canFight ? -nearest : nearest);
      if (moveScore > bestMove) bestMove = moveScore, mx = x, my = y;
    }
    if (plan_.skillSlot < 0) plan_.x = mx, plan_.y = my;
    if (log_)
      std::fprintf(stderr, "stage %d unit %d (%s hp %d sp %d) (%d,%d) -> (%d,%d) slot %d target (%d,%d) worth %.0f\n",
                   f_.StageNo, u, plat::FromSjis(me.Name).c_str(), me.Hp, me.Sp, me.X, me.Y, plan_.x, plan_.y,
                   plan_.skillSlot, plan_.tx, plan_.ty, bestAttack);
    host_.MoveMouse(TileCentre(plan_.x), TileCentre(plan_.y));
    Settle();
    host_.Click(TileCentre(plan_.x), TileCentre(plan_.y));
    Settle();
  }

  bool Affordable(int u, int s) const {
    const ADATA& sk = f_.Skills[f_.Units[u].Skill[s]];
    return sk.Power > 0 && f_.Units[u].Sp - sk.Cost >= 0;
  }
  bool HasAnySkill(int u) const {
    for (int s = 0; s < f_.Units[u].SkillCount && s < 4; ++s)
      if (f_.Skills[f_.Units[u].Skill[s]].Power > 0) return true;
    return false;
  }

  void PickTarget() {
    if (f_.ReachGrid[Cell(plan_.tx, plan_.ty)] != 1 || ++targetTries_ > 2) {
      // The reach differs from the plan: give up this skill, end the unit's action.
      targetTries_ = 0;
      plan_.skillSlot = -1;
      RightClick();  // 9 -> 8
      return;
    }
    ClickAfterHover(TileCentre(plan_.tx), TileCentre(plan_.ty));
    if (f_.GameState != 9) targetTries_ = 0;
  }

  plat::HeadlessHost& host_;
  TForm1& f_;
  Plan plan_;
  size_t seenPresents_ = 0;
  bool inBattle_ = false;
  bool started_ = false;
  int lastState_ = 0;
  int lastActState_ = 0;
  int stuck_ = 0;
  int targetTries_ = 0;
  int idleTurns_ = 0;
  bool attackedThisTurn_ = false;
  bool log_ = std::getenv("VELMORA_BOT_LOG") != nullptr;
};
