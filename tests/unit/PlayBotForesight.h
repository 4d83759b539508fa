// The play bot's foresight: the enemies' next phase played out on a copy
// of the battle with the game's own enemy decision, and a party action
// played on a copy as the game would play it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "PlayBotTactics.h"

class PlayBotForesight : protected PlayBotTactics {
 public:
  explicit PlayBotForesight(const BattleState& battle) : PlayBotTactics(battle) {}

 protected:
  // ---- foresight
  //
  // The enemies' next phase played out on a copy of the battle with the
  // game's own enemy decision, as a player who has watched the enemies
  // knows what each of them will do: unit `mover` (if any) on (x, y) and
  // the enemies in `gone` defeated first. Returns what the party would
  // lose: the hit points taken, and much more for each unit that falls.
  struct Outlook {
    double loss = 0;
    bool moverFalls = false;
    uint32_t fallen = 0;  // party units that fall, one bit a slot
  };
  Outlook EnemyPhase(int mover, int x, int y, const std::vector<int>& gone) {
    TForm1& s = *shadow_;
    s.AnimationOn = 0;
    s.UnitCount = F().UnitCount;
    for (int i = 0; i < 30; ++i) s.Units[i] = F().Units[i];
    if (!shadowSkills_) {  // the skill table never changes after start-up
      for (int i = 0; i < 50; ++i) s.Skills[i] = F().Skills[i];
      shadowSkills_ = true;
    }
    std::copy(std::begin(F().TerrainGrid), std::end(F().TerrainGrid), std::begin(s.TerrainGrid));
    std::copy(std::begin(F().KindGrid), std::end(F().KindGrid), std::begin(s.KindGrid));
    std::copy(std::begin(F().UnitGrid), std::end(F().UnitGrid), std::begin(s.UnitGrid));
    if (mover >= 0) Place(s, mover, x, y);
    for (int t : gone) Lift(s, t), s.Units[t].Alive = 0;
    return PlayEnemies(s, mover);
  }

  // The enemies' phase played on s itself, enemy by enemy as the game does.
  Outlook PlayEnemies(TForm1& s, int mover) const {
    int hp0[30];
    bool alive0[30];
    for (int i = 0; i < 30; ++i) hp0[i] = s.Units[i].Hp, alive0[i] = s.Units[i].Alive != 0;
    for (int e = 0; e < s.UnitCount; ++e) {
      if (!s.Units[e].Alive || s.Units[e].Kind < 8) continue;
      s.ActingEnemy = e;
      s.MoveReach(e);
      s.EnemyDecision();
      if (s.ChoiceFlag != 1) continue;
      s.ResolveEnemyAction(e, s.MoveFromX, s.MoveFromY);
      for (int k = 0; k < s.DefeatedCount; ++k) Lift(s, s.DefeatedUnit[k]), s.Units[s.DefeatedUnit[k]].Alive = 0;
    }
    Outlook o;
    for (int i = 0; i < s.UnitCount; ++i) {
      const PDATA& u = s.Units[i];
      if (u.Kind >= 8 || !alive0[i]) continue;
      o.loss += hp0[i] - std::max(0, int(u.Hp));
      if (u.Alive) continue;
      o.loss += !HasAnySkill(i) ? 30.0 : 60 + 0.5 * u.HpMax;
      o.fallen |= 1u << i;
      if (i == mover) o.moverFalls = true;
    }
    return o;
  }

  // Unit i off the map's grids (it keeps its place); and onto (x, y).
  static void Lift(BattleState& s, int i) {
    const PDATA& u = s.Units[i];
    if (OnMap(u.X, u.Y) && s.UnitGrid[Cell(u.X, u.Y)] == i)
      s.KindGrid[Cell(u.X, u.Y)] = Nothing, s.UnitGrid[Cell(u.X, u.Y)] = Nothing;
  }
  static void Place(BattleState& s, int i, int x, int y) {
    Lift(s, i);
    PDATA& u = s.Units[i];
    u.X = x, u.Y = y;
    s.KindGrid[Cell(x, y)] = uint8_t(u.Kind);
    s.UnitGrid[Cell(x, y)] = uint8_t(i);
  }

  // What the comparison of the game with its copy looks at.
  std::vector<int> Snapshot(const BattleState& s) const {
    std::vector<int> v;
    for (int i = 0; i < s.UnitCount; ++i) {
      const PDATA& u = s.Units[i];
      v.insert(v.end(), {u.Alive, u.Alive ? u.X : 0, u.Alive ? u.Y : 0, u.Hp, u.Sp, u.Acted, u.Level, u.Exp, u.HpMax,
                         u.Attack, u.Defence, u.Move});
    }
    return v;
  }

  // Plays action p on the copy s as the game would: the move, the skill
  // with the game's own resolution, the defeated taken off the map.
  // True when the skill struck someone.
  bool Apply(TForm1& s, const Plan& p) {
    Place(s, p.unit, p.x, p.y);
    s.Units[p.unit].Acted = 1;
    if (p.skillSlot < 0) return false;
    s.CurrentUnit = p.unit, s.ChosenSlot = p.skillSlot, s.CursorTileX = p.tx, s.CursorTileY = p.ty;
    s.SkillReach(p.unit, p.skillSlot);  // an area skill strikes what its marks cover
    s.ResolvePlayerAction();
    if (s.HitCount == 0) return false;
    for (int k = 0; k < std::min(int(s.DefeatedCount), 16); ++k) {
      PDATA& d = s.Units[s.DefeatedUnit[k]];
      if (!d.Alive) continue;
      --(d.Kind < 8 ? s.PlayerAlive : s.EnemyAlive);
      Lift(s, s.DefeatedUnit[k]);
      d.Alive = 0;
      d.X = d.Y = Nothing;
    }
    return true;
  }

 private:
  plat::HeadlessHost shadowHost_;  // never started: the copy below only computes
  std::unique_ptr<TForm1> shadow_ = std::make_unique<TForm1>(shadowHost_);
  bool shadowSkills_ = false;  // the copy has the skill table
};
