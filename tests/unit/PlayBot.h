// A player bot for headless play-throughs: it plays the game through mouse
// events only, reading the game's fields to decide where to click, the way
// a player reads the screen. Scenes: every page clicked. Save screens: yes.
// Battles: each party unit in slot order moves to where its strongest
// affordable skill hits an enemy, or else towards the nearest enemy; the
// seal-bearer keeps away from enemies; then the turn is ended.
#pragma once

#include <algorithm>
#include <climits>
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
        Battles.push_back({f_.StageNo, 0, 0, f_.PlayerAlive});
      }
      if (s == 31 && lastState_ != 31) ++Battles.back().turns;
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
        if (started_) {
          Fail("back at the title");
          return;
        }
        started_ = true;
        ClickAfterHover(320, 250);  // "開始"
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
        return;
      }
    }
    RightClick();  // everyone has acted: the battle menu
  }

  void PickDestination() {
    const int u = f_.CurrentUnit;
    const PDATA& me = f_.Units[u];
    int bestScore = -1, bx = me.X, by = me.Y;
    plan_ = Plan{};
    plan_.unit = u;
    // Where the enemies are, as step distances from each of them.
    std::vector<std::vector<int>> fromEnemy;
    for (int i = 0; i < f_.UnitCount; ++i)
      if (f_.Units[i].Alive && f_.Units[i].Kind >= 8) fromEnemy.push_back(Steps(f_.Units[i].X, f_.Units[i].Y));
    const bool canFight = HasAnySkill(u);
    int bestApproach = INT_MAX, bestSafety = -1;
    for (int c = 0; c < GridCells; ++c) {
      if (f_.ReachGrid[c] != 1) continue;
      const int x = c / MapH, y = c % MapH;
      int nearest = INT_MAX;
      for (const auto& d : fromEnemy) nearest = std::min(nearest, d[size_t(c)]);
      if (!canFight) {
        if (nearest > bestSafety) bestSafety = nearest, bx = x, by = y;
        continue;
      }
      for (int s = 0; s < me.SkillCount && s < 4; ++s) {
        if (!Affordable(u, s)) continue;
        int tx = 0, ty = 0;
        const int v = ScoreSkill(u, s, x, y, tx, ty);
        if (v > bestScore) {
          bestScore = v;
          plan_.x = x, plan_.y = y, plan_.skillSlot = v > 0 ? s : -1, plan_.tx = tx, plan_.ty = ty;
        }
      }
      if (bestScore <= 0 && nearest < bestApproach) bestApproach = nearest, bx = x, by = y;
    }
    if (bestScore <= 0) plan_.x = bx, plan_.y = by, plan_.skillSlot = -1;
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
};
