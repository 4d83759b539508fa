// A player bot for headless play-throughs: it plays the game through mouse
// events only, reading the game's fields to decide where to click, the way
// a player reads the screen (positions, hit points, statistics in the
// status panel, movement and skill marks). Scenes: every page clicked. Save
// screens: yes. Battles: the unit with the best action goes first (see
// "battle tactics" below); the one who cannot fight keeps away; the turn
// is ended when all have acted. The most promising actions are weighed by
// playing the enemies' next phase out on a copy of the battle with the
// game's own enemy decision, as a player who has watched the enemies knows
// what they will do. The party shares its experience: a defeat goes to the
// least experienced unit that can make it. While an enemy stands that a
// unit's free blow barely scratches (under a tenth of its hit points),
// that unit keeps its skill points for it: on the others it spends them
// sparingly, freely only for a defeat. Before each turn it plays the rest
// of the battle out on a copy the same way, and where that ends in a
// defeat or a unit lost it tries this turn more warily, or with those who
// would fall acting last, and plays the way that ends best ("the battle
// thought through" below). A battle with no one left who can fight, or no
// blow struck for 30 turns, is given up from the battle menu. Two other
// players can be chosen (`Mode`): a plain one, who looks no further than
// the present map, and a careless one. A fourth, the honest one, plays as
// a person could: it weighs its actions as the careful one does from what
// the screen shows (the danger zone, the damage forecasts), with no copy
// of the battle and so no knowledge of which target each enemy will
// choose; it retries a lost battle (up to kMaxTries times, each in another
// way; then it goes back to the save kept before an earlier battle), and
// when a unit fell in the enemies' phase it takes that turn back once and
// plays it again with the fallen more wary.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "platform/headless/HeadlessHost.h"
#include "BattleInvariants.h"
#include "PlayBotForesight.h"
#include "PlayBotKing.h"

class PlayBot : protected PlayBotForesight {
 public:
  struct BattleRecord {
    int stage = 0;
    int turns = 0;
    int partyLeft = 0;
    int partyStart = 0;
    std::string levels;  // the party's levels when the battle began
    int lowest = 100;    // the lowest share of its hit points (%) a party unit came down to; 0: one fell
    int attempt = 1;     // 1 the first try of this battle, 2 its first retry...
    int rewinds = 0;     // turns taken back
    int result = 0;      // 0 not over, 1 won, 2 lost
  };

  PlayBot(plat::HeadlessHost& host, TForm1& form) : PlayBotForesight(form), host_(host), f_(form) {}

  std::vector<BattleRecord> Battles;
  std::string Failure;  // empty while all is well
  // Times the careful player's turn, thought through on a copy of the
  // battle, went otherwise in the game itself.
  int Unforeseen = 0;
  int Pages = 0;
  int ChapterBacks = 0;  // the honest player's returns to an earlier battle's save
  // Called at each save screen before "はい" is clicked (state 50 or 51).
  std::function<void()> OnSaveScreen;
  // Called on each story page shown, before it is clicked on.
  std::function<void()> OnPage;
  // Called as each party phase begins, before the first unit is picked.
  std::function<void()> OnPartyPhase;
  enum class Style {
    // Foresight of the enemies' next phase; defeats shared out.
    Sharing,
    // No foresight: each unit strikes the weakest enemy it can reach with
    // its strongest skill it can pay for, else walks at the nearest enemy;
    // below a quarter of its hit points it falls back to its allies.
    Plain,
    // Every unit goes for the nearest enemy and strikes the first one it
    // can reach with its first skill, with no thought for which blow is
    // best or what the enemies do next.
    Careless,
    // As the sharing player, from the screen alone: no copy of the battle.
    // Retries lost battles and takes back a turn that cost a unit.
    Honest,
  };
  Style Mode = Style::Sharing;
  // The style named by its word ("sharing", "plain", "careless"); Sharing
  // for anything else.
  static Style StyleNamed(const std::string& word) {
    return word == "plain"      ? Style::Plain
           : word == "careless" ? Style::Careless
           : word == "honest"   ? Style::Honest
                                : Style::Sharing;
  }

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
    if (f_.GameState == gs::LoadScreen) ClickAfterHover(30, 210);
  }

  bool Fail(const std::string& why) {
    if (Failure.empty()) Failure = why;
    return false;
  }

 private:
  static bool InBattle(int s) {
    return (s >= gs::PickUnit && s <= gs::EnemyDefeats) || s == gs::PartyBanner || s == gs::EnemyBanner ||
           s == gs::BattleMenu || s == gs::TitleQuestion;
  }
  static bool BattleInput(int s) {
    return (s >= gs::PickUnit && s <= gs::PickTarget) || s == gs::BattleMenu || s == gs::TitleQuestion ||
           s == gs::RetryChoice;
  }
  // The players who share their defeats and weigh the enemies' reach.
  bool Shares() const { return Mode == Style::Sharing || Mode == Style::Honest; }

  bool NeedsInput() const {
    const int s = f_.GameState;
    return s == gs::Title || s == gs::SaveBeforeBattle || s == gs::SaveBeforeStory || s == gs::LoadScreen ||
           BattleInput(s) || (s == gs::Story && f_.WaitingForClick == 1);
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
      ObserveBattle(s);
    } else if (inBattle_ && s != gs::Busy) {
      inBattle_ = false;
      Battles.back().result = s == gs::Title || s == gs::RetryChoice ? 2 : 1;
      if (s == gs::Title && !leaving_) Fail("lost battle " + std::to_string(Battles.back().stage));
    }
    lastState_ = s;
  }

  // A frame of a battle: its rules checked, its record kept.
  void ObserveBattle(int s) {
    const std::string broken = CheckBattleInvariants(f_);
    if (!broken.empty()) Fail("battle " + std::to_string(f_.StageNo) + ": " + broken);
    if (!inBattle_) BattleBegins();
    const bool entered = lastState_ != s;
    if (s == gs::PartyBanner && entered) turn_ = Turn{}, turnStart_ = true;  // each turn is looked at afresh
    if (s == gs::PartyBanner && entered) partyPhaseStarts_ = true;
    if ((s == gs::PartyBanner || s == gs::EnemyBanner) && entered && log_) LogPhase(s);
    if (s == gs::EnemyBanner && entered) {
      ++Battles.back().turns;
      idleTurns_ = attackedThisTurn_ ? 0 : idleTurns_ + 1;
      attackedThisTurn_ = false;
      staleTurns_ = f_.EnemyAlive == staleEnemies_ ? staleTurns_ + 1 : 0;
      staleEnemies_ = f_.EnemyAlive;
    }
    if (s == gs::PartyResults) attackedThisTurn_ = true;
    Battles.back().partyLeft = f_.PlayerAlive;
    for (int i = 0; i < f_.UnitCount; ++i) {
      const PDATA& u = f_.Units[i];
      if (u.Kind >= 8 || u.HpMax <= 0) continue;
      Battles.back().lowest = std::min(Battles.back().lowest, u.Alive ? std::max(0, u.Hp * 100 / u.HpMax) : 0);
    }
  }

  // The first frame of a battle (or of a try of it): a new record.
  void BattleBegins() {
    inBattle_ = true;
    idleTurns_ = 0;
    future_ = Future{}, futureTurn_ = 0;
    std::string levels;  // by roster row: "row:level"
    for (int k = 0; k < 8; ++k)
      for (int i = 0; i < f_.UnitCount; ++i)
        if (f_.Units[i].Alive && f_.Units[i].Kind == k)
          levels += (levels.empty() ? "" : " ") + std::to_string(k) + ":" + std::to_string(f_.Units[i].Level);
    Battles.push_back({f_.StageNo, 0, 0, f_.PlayerAlive, levels});
    Battles.back().attempt = ++attempts_[size_t(std::clamp(f_.StageNo, 0, 99))];
    ++visitTries_[size_t(std::clamp(f_.StageNo, 0, 99))];
    phaseParty_.clear(), rewoundFrom_.clear(), wary_ = 0;
    staleTurns_ = 0, staleEnemies_ = f_.EnemyAlive;
    if (!log_) return;
    for (int i = 0; i < f_.UnitCount; ++i) {
      const PDATA& u = f_.Units[i];
      std::fprintf(stderr, "stage %d slot %d %s kind %d L%d hp %d sp %d atk %d def %d move %d at (%d,%d)\n", f_.StageNo,
                   i, plat::FromSjis(u.Name).c_str(), u.Kind, u.Level, u.Hp, u.Sp, u.Attack, u.Defence, u.Move, u.X,
                   u.Y);
    }
  }

  // Where everyone stands as a phase begins.
  void LogPhase(int s) const {
    std::string line = "stage " + std::to_string(f_.StageNo) + (s == gs::PartyBanner ? " party" : " enemies") +
                       " turn " + std::to_string(Battles.back().turns + 1);
    for (int i = 0; i < f_.UnitCount; ++i) {
      const PDATA& u = f_.Units[i];
      if (!u.Alive) continue;
      line += " " + std::to_string(i) + (u.Kind >= 8 ? "e" : "p") + std::to_string(u.Kind) + "@" + std::to_string(u.X) +
              "," + std::to_string(u.Y) + ":" + std::to_string(u.Hp);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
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
    // A click still on its way would land on whatever this one opens.
    if (host_.PendingEvents() != 0) {
      host_.RunUntil([this] { return host_.PendingEvents() == 0; }, 3000);
      Settle();
      return;
    }
    const int s = f_.GameState;
    // The honest player plays with the ways back on, as a person would.
    if (Mode == Style::Honest) f_.Options.Rewind = f_.Options.RetryAfterDefeat = f_.Options.ChapterSaves = true;
    if (s == gs::PickUnit && partyPhaseStarts_) {
      partyPhaseStarts_ = false;
      if (OnPartyPhase) OnPartyPhase();
    }
    if (s != lastActState_ || s == gs::Story) stuck_ = 0;
    lastActState_ = s;
    if (++stuck_ > 6) {
      // Whatever went wrong, step back to the unit choice and end this unit.
      RightClick();
      if (stuck_ > 20) Fail("stuck in state " + std::to_string(s));
      return;
    }
    switch (s) {
      case gs::Title: AtTitle(); return;
      case gs::Story:
        ++Pages;
        if (OnPage) OnPage();
        host_.Click(380, 420);
        Settle();
        return;
      case gs::SaveBeforeBattle:
      case gs::SaveBeforeStory:
        if (OnSaveScreen) OnSaveScreen();
        ClickAfterHover(30, 210);  // "はい"
        return;
      case gs::LoadScreen: ClickAfterHover(30, 210); return;
      case gs::PickUnit: PickUnit(); return;
      case gs::PickDestination: PickDestination(); return;
      case gs::ActionMenu: ClickAfterHover(288, plan_.skillSlot >= 0 ? 144 : 176); return;
      case gs::SkillList: PickSkill(); return;
      case gs::PickTarget: PickTarget(); return;
      case gs::BattleMenu:
        // End the turn; or, with no one left who can fight, back to the title.
        ClickAfterHover(288, giveUp_ ? 208 : 144);
        return;
      case gs::TitleQuestion:
        ClickAfterHover(288, giveUp_ ? 176 : 208);  // yes : no
        return;
      case gs::RetryChoice: AnswerRetry(); return;
    }
  }

  // The battle lost: again from its start, or given up for good. (The
  // question may come before a frame of it has been looked at.)
  void AnswerRetry() {
    if (inBattle_) inBattle_ = false, Battles.back().result = 2;
    if (Battles.empty() || TriesThisVisit() >= kMaxTries) {
      if (GoBack()) ClickAfterHover(130, 210);  // タイトルへ
      return;
    }
    ClickAfterHover(30, 210);  // もう一度
  }

  // At the title: a save to load, a lost battle, or the game to start.
  void AtTitle() {
    if (backTo_ > 0) {
      LoadChapterSave();
      return;
    }
    if (inBattle_ || (started_ && !Battles.empty() && InBattle(lastState_))) {
      Fail("lost battle " + std::to_string(Battles.back().stage));
      return;
    }
    if (!started_) {
      started_ = true;
      ClickAfterHover(320, 250);  // "開始"
    }
    // The title's own handlers keep state 2 while their sound and fade run.
    if (!host_.RunUntil([this] { return f_.GameState != gs::Title; }, 5000)) {
      std::string why = "back at the title";
      if (!host_.MessageBoxes.empty()) why += ": " + host_.MessageBoxes.back();
      Fail(why);
    }
  }

  // The skill list: the planned skill, or back for a move only.
  void PickSkill() {
    if (plan_.skillSlot < 0) {
      RightClick();
      return;
    }
    ClickAfterHover(300, (plan_.skillSlot + 3) * 32 + 16);
    if (log_ && f_.GameState == gs::PickTarget && f_.ChosenSlot != plan_.skillSlot)
      std::fprintf(stderr, "slot %d chosen for %d, hover %d state %d\n", f_.ChosenSlot, plan_.skillSlot, f_.HoverItem,
                   f_.GameState);
  }

  // How unit u weighs its actions this time (see BestPlan).
  struct Stance {
    int u = 0;
    double health = 0;      // its share of its hit points
    bool canFight = false;  // it has a skill that strikes
    bool wary = false;      // the turn thought through found it falling
    bool guard = false;     // strikes only for a defeat
    bool bold = false;      // the enemies will not come: only a tile where it could fall is avoided
    bool careless = false;  // the careless player
    bool charge = false;    // everyone who can fight goes in at once
    bool fragile = false;   // one blow of an enemy that waits would finish it
    bool saveSp = false;    // its skill points are kept for an enemy its free blow barely scratches
    double care = 1;        // how much it weighs its risk
  };

  // An enemy unit u's free blow barely scratches: its skill points are
  // what will bring that one down, so they are not spent on the others.
  bool IsWall(int u, int t) const {
    return t != Nothing && F().Units[t].Kind >= 8 && RawDamage(u, t, F().Units[u].Skill[0]) * 10 < F().Units[t].HpMax;
  }

  Stance StanceOf(int u, const std::vector<Reachable>& reach) const {
    const PDATA& me = F().Units[u];
    Stance st;
    st.u = u;
    st.canFight = HasAnySkill(u);
    st.health = double(me.Hp) / std::max(1, int(me.HpMax));
    // When the enemies will not come, stop waiting for them: only a tile
    // where the unit could fall is still avoided.
    // A unit the turn thought through found falling weighs its risk more.
    st.wary = ((wary_ >> u) & 1) != 0;
    st.guard = ((guard_ >> u) & 1) != 0;
    // The honest player tries a lost battle again in another way: weighing
    // its risk more, or less, on each try.
    const int attempt = std::clamp(TriesThisVisit(), 1, kMaxTries);
    st.care = (st.wary ? kWeights.wary : 1.0) * (Mode == Style::Honest ? kTryCare[size_t(attempt - 1)] : 1.0);
    st.bold = idleTurns_ >= 2 && !st.wary;
    // Still nothing after some turns of that: everyone who can fight goes
    // in at once, which is how an enemy that waits is beaten.
    st.careless = Mode == Style::Careless;
    st.charge = st.careless || (st.canFight && idleTurns_ >= 6) || TryWay() == Way::Charge;
    // One blow of an enemy that waits would finish this unit: it stays out
    // of the way of those who can stand there.
    for (const auto& r : reach)
      if (RawDamage(r.enemy, u, F().Units[r.enemy].Skill[0]) >= me.Hp) st.fragile = true;
    bool wallAlive = false;
    for (int e = 0; e < F().UnitCount; ++e)
      if (F().Units[e].Alive && IsWall(u, e)) wallAlive = true;
    st.saveSp = Shares() && st.canFight && wallAlive;
    return st;
  }

  // A candidate's score from what it achieves and what it costs the party
  // in the enemies' next phase (`loss`; `falls`: this unit among the fallen).
  double AttackScore(const Stance& st, const Plan& p, double worth, double loss, bool falls) const {
    const bot::Weights& w = kWeights;
    if (st.careless) return w.blow;  // any blow will do
    if (st.charge) return w.blow + worth;
    const double risk = falls ? w.fall * st.care : loss * st.care * (st.bold ? w.boldRisk : w.risk + (1 - st.health));
    const bool spare = st.saveSp && !IsWall(st.u, UnitAt(p.tx, p.ty)) && !p.defeats;
    return w.blow + worth - risk - F().Skills[F().Units[st.u].Skill[p.skillSlot]].Cost * (spare ? w.saveSp : w.sp);
  }
  double MoveScore(const Stance& st, int nearest, double loss, bool falls) const {
    const bot::Weights& w = kWeights;
    if (st.charge) return -double(nearest);
    if (!st.canFight) return -loss * w.keepAway + nearest;
    if (st.bold && st.fragile) return -loss * w.keepAway + nearest * 0.5;
    if (st.bold) return (falls ? -w.fall : -loss * w.boldRisk) - nearest;
    // Allies are already fighting: a healthy unit moves up beside them
    // rather than leave them to fight alone.
    if (Shares() && attackedThisTurn_ && st.health >= 0.5 && !st.fragile && !st.wary)
      return (falls ? -w.fall : -loss * w.boldRisk) - nearest * w.moveUp;
    // Falling where it waits is as bad as falling where it strikes.
    return (falls ? -w.fall : 0) - loss * st.care * (w.waitRisk + 2 * (1 - st.health)) -
           nearest * (st.health < 0.4 ? -0.5 : 1.0);
  }

  struct Candidate {
    Plan plan;
    double worth = 0;
    int nearest = 0;
    std::vector<int> defeated;
    // What the enemies could deal here one phase later: a tile that many
    // of them can reach soon is a poor place to be caught in.
    int exposure = 0;
  };

  // Every blow unit u can strike from tile c, weighed by the quick estimate.
  void AddAttacks(const Stance& st, int c, const std::vector<Reachable>& reach, const std::vector<Reachable>& reach2,
                  std::vector<Candidate>& attacks) const {
    const int u = st.u, x = c / MapH, y = c % MapH;
    const PDATA& me = F().Units[u];
    for (int s = 0; s < (st.careless ? 1 : me.SkillCount) && s < 4; ++s) {
      if (!Affordable(u, s)) continue;
      const Use use = ScoreSkill(u, s, x, y);
      if (use.worth <= 0 || (st.guard && use.defeated.empty())) continue;
      Candidate k{{u, x, y, s, use.tx, use.ty}, use.worth, 0, use.defeated};
      const int left = Danger(u, c, reach, use.defeated);
      k.exposure = Danger(u, c, reach2, use.defeated) - left;
      k.plan.defeats = !use.defeated.empty();
      k.plan.score = AttackScore(st, k.plan, use.worth, left, left >= me.Hp);
      attacks.push_back(std::move(k));
    }
  }

  // The best action of unit u: every tile it can move to and every skill
  // it can pay for are weighed first by a quick estimate of the enemies'
  // reach; the most promising few are then played out with foresight.
  // `defeat`, if given, gets the best of those that defeat an enemy.
  Plan BestPlan(int u, const std::vector<Reachable>& reach, const std::vector<Reachable>& reach2,
                Plan* defeat = nullptr) {
    const PDATA& me = F().Units[u];
    const auto cost = MoveCosts(u, [this](int n) { return F().KindGrid[n] == Nothing; });
    std::vector<std::vector<int>> fromEnemy;
    fromEnemy.reserve(reach.size());
    for (const auto& r : reach) fromEnemy.push_back(Steps(F().Units[r.enemy].X, F().Units[r.enemy].Y));
    const Stance st = StanceOf(u, reach);
    std::vector<Candidate> attacks, moves;
    const std::vector<int> none;
    for (int c = 0; c < GridCells; ++c) {
      if (cost[size_t(c)] == INT_MAX) continue;
      if (st.canFight) AddAttacks(st, c, reach, reach2, attacks);
      int nearest = 999;
      for (const auto& d : fromEnemy) nearest = std::min(nearest, d[size_t(c)] == INT_MAX ? 999 : d[size_t(c)]);
      const int danger = Danger(u, c, reach, none);
      Candidate k{{u, c / MapH, c % MapH, -1, 0, 0}, 0, nearest, {}};
      k.exposure = Danger(u, c, reach2, none) - danger;
      k.plan.score = MoveScore(st, nearest, danger, danger >= me.Hp);
      moves.push_back(std::move(k));
    }
    Plan plan;
    plan.unit = u;
    for (auto* list : {&attacks, &moves}) WeighWithForesight(st, *list, plan, defeat);
    return plan;
  }

  // The most promising candidates of a list played out with foresight (not
  // by the honest player, who has no copy, nor in a charge); the best into
  // `plan`, the best defeat into `defeat`.
  void WeighWithForesight(const Stance& st, std::vector<Candidate>& list, Plan& plan, Plan* defeat) {
    auto byScore = [](const Candidate& a, const Candidate& b) { return a.plan.score > b.plan.score; };
    std::sort(list.begin(), list.end(), byScore);
    const bool foresight = !st.charge && Mode != Style::Honest;
    if (foresight && list.size() > kWeights.foresight) list.resize(kWeights.foresight);
    for (Candidate& k : list) {
      if (foresight) {
        const Outlook o = EnemyPhase(st.u, k.plan.x, k.plan.y, k.defeated);
        k.plan.score = k.plan.skillSlot >= 0 ? AttackScore(st, k.plan, k.worth, o.loss, o.moverFalls)
                                             : MoveScore(st, k.nearest, o.loss, o.moverFalls);
      }
      const double score = k.plan.score - (st.charge ? 0 : k.exposure * kWeights.exposure);
      if (score > plan.score) plan = k.plan, plan.score = score;
      if (defeat && k.plan.defeats && score > defeat->score) *defeat = k.plan, defeat->score = score;
    }
  }

  // The next action of the turn as the units are weighed one at a time:
  // the best action of every unit that has not acted, a defeat handed to
  // the least experienced unit that can make it safely. Units in `holdLast_`
  // act only when no one else is left.
  Plan ChooseNext() {
    const auto reach = EnemyReach();
    const auto reach2 = EnemyReach(2);
    Plan best, share;
    for (int pass = 0; pass < 2 && best.unit < 0; ++pass)
      for (int i = 0; i < F().UnitCount; ++i) {
        const PDATA& u = F().Units[i];
        if (!u.Alive || u.Kind >= 8 || u.Acted || (((holdLast_ >> i) & 1) != 0) == (pass == 0)) continue;
        Plan defeat;
        Plan p = BestPlan(i, reach, reach2, &defeat);
        // Of those who can make a defeat safely, the least experienced takes it.
        if (Shares() && defeat.unit >= 0 && defeat.score > kWeights.shareAbove &&
            (share.unit < 0 || Seniority(i) < Seniority(share.unit)))
          share = defeat;
        // Units that can attack go first; among movers the farthest forward first.
        if (best.unit < 0 || p.score > best.score) best = p;
      }
    if (share.unit >= 0) best = share;
    return best;
  }

  // ---- the battle thought through
  //
  // Before each turn the careful player plays the rest of the battle out on
  // a copy of it: every turn's actions chosen one at a time as above, every
  // enemy phase the game's own, as a player who has watched the enemies
  // knows what they will do. Foreseen a victory with no one lost, the turn
  // is played as foreseen, and the next one needs no new look while the
  // battle goes the way it was foreseen. Otherwise this turn is also played
  // out in other ways (everyone weighing risk more, with or without
  // striking only for a defeat; those who would fall acting last, weighing
  // risk more, or both), each followed by the usual play, and the way that
  // ends best is taken: a victory first, then the fewer fallen, then the
  // sooner. The game is the same on the copy (the battle's state and its
  // random generator are all it reads), so a turn goes as foreseen unless
  // the game itself differs from its copy; `Unforeseen` counts such turns.
  struct Turn {
    std::vector<Plan> steps;
    std::vector<std::vector<int>> before;  // the units as each step begins
    size_t next = 0;
  };

  Plan NextOfTurn() {
    if (turn_.next < turn_.steps.size() && Snapshot(f_) != turn_.before[turn_.next]) {
      ++Unforeseen;
      if (log_) {
        const auto a = Snapshot(f_), &b = turn_.before[turn_.next];
        std::string d;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
          if (a[i] != b[i])
            d += " unit " + std::to_string(i / 12) + " field " + std::to_string(i % 12) + ": " + std::to_string(b[i]) +
                 " is " + std::to_string(a[i]);
        std::fprintf(stderr, "stage %d not as foreseen:%s\n", f_.StageNo, d.c_str());
      }
      turn_ = Turn{};
    }
    if (turn_.next >= turn_.steps.size()) PlanTurn();
    if (turn_.next >= turn_.steps.size()) return Plan{};
    return turn_.steps[turn_.next++];
  }

  void PlanTurn() {
    // The battle goes on as foreseen at the last turn's start, to a
    // victory with no one lost: this turn is the one played out then.
    const auto now = Snapshot(f_);
    const bool foreseen = futureTurn_ + 1 < future_.turns.size();
    if (turnStart_ && foreseen && future_.starts[futureTurn_ + 1] != now) ++Unforeseen;  // the enemies' phase
    turnStart_ = false;
    if (future_.won && future_.fallen == 0 && futureTurn_ + 1 < future_.turns.size() &&
        future_.starts[futureTurn_ + 1] == now) {
      turn_ = future_.turns[++futureTurn_];
      return;
    }
    Future best = RollOut(0, 0, 0);
    if (!(best.won && best.fallen == 0) && !best.turns.empty() && !best.turns[0].steps.empty()) {
      uint32_t party = 0;
      for (int i = 0; i < f_.UnitCount; ++i)
        if (f_.Units[i].Alive && f_.Units[i].Kind < 8 && !f_.Units[i].Acted) party |= 1u << i;
      const uint32_t fallen = best.fallenMask & party;
      std::vector<std::array<uint32_t, 3>> variants = {{0, party, party}, {0, party, 0}};
      if (fallen != 0) {
        variants.push_back({fallen, 0, 0});
        variants.push_back({0, fallen, 0});
        variants.push_back({fallen, fallen, 0});
        variants.push_back({0, fallen, fallen});
      }
      const double plain = best.value;
      for (const auto& v : variants) {
        Future t = RollOut(v[0], v[1], v[2]);
        if (log_)
          std::fprintf(stderr, "stage %d variant hold %x wary %x guard %x: %.0f (%s, %d fall) against %.0f\n",
                       f_.StageNo, v[0], v[1], v[2], t.value, t.won ? "won" : "lost", t.fallen, plain);
        if (t.value > best.value) best = std::move(t);
      }
    }
    future_ = std::move(best);
    futureTurn_ = 0;
    turn_ = future_.turns.empty() ? Turn{} : future_.turns[0];
  }

  // The rest of the battle played out on the copy, for at most kWeights.horizon
  // turns; the ways of playing this turn (see ChooseNext and BestPlan)
  // apply to it only.
  struct Future {
    std::vector<Turn> turns;
    std::vector<std::vector<int>> starts;  // the units as each turn begins
    bool won = false;
    int fallen = 0;           // fighters that fall on the way
    uint32_t fallenMask = 0;  // party units that fall, one bit a slot
    double value = 0;
  };
  // The party units on s that can fight.
  int Fighters(const BattleState& s) const {
    int n = 0;
    for (int i = 0; i < s.UnitCount; ++i)
      if (s.Units[i].Alive && s.Units[i].Kind < 8 && HasAnySkill(i)) ++n;
    return n;
  }

  // The party's phase on the copy s: each action chosen as in the game
  // and played on s.
  Turn PlayPartyPhase(TForm1& s) {
    Turn t;
    for (int step = 0; step < 30; ++step) {
      const Plan p = ChooseNext();
      if (p.unit < 0) break;
      t.before.push_back(Snapshot(s));
      t.steps.push_back(p);
      if (Apply(s, p)) attackedThisTurn_ = true;
    }
    return t;
  }

  Future RollOut(uint32_t hold, uint32_t wary, uint32_t guard) {
    TForm1& s = *sim_;
    static_cast<BattleState&>(s) = static_cast<const BattleState&>(f_);
    s.Random = f_.Random;
    s.AnimationOn = 0;
    const bool attacked0 = attackedThisTurn_;
    const int idle0 = idleTurns_;
    view_ = &s;
    Future fu;
    const int fighters0 = Fighters(s);
    int fighters = fighters0;
    for (int k = 0; k < kWeights.horizon; ++k) {
      holdLast_ = k == 0 ? hold : 0, wary_ = k == 0 ? wary : 0, guard_ = k == 0 ? guard : 0;
      if (k > 0) attackedThisTurn_ = false;
      fu.starts.push_back(Snapshot(s));
      fu.turns.push_back(PlayPartyPhase(s));
      bool enemies = false;
      for (int i = 0; i < s.UnitCount; ++i) enemies = enemies || (s.Units[i].Alive && s.Units[i].Kind >= 8);
      if (!enemies) {
        fu.won = true;
        break;
      }
      fu.fallenMask |= PlayEnemies(s, -1).fallen;
      for (int i = 0; i < s.UnitCount; ++i) s.Units[i].Acted = 0;
      fighters = Fighters(s);
      idleTurns_ = attackedThisTurn_ ? 0 : idleTurns_ + 1;
      if (fighters == 0 || idleTurns_ >= 30) break;
    }
    fu.fallen = fighters0 - fighters;
    // A victory first, then the fewer fallen, then the sooner.
    fu.value = (fu.won ? 1e6 : 0) - 1000.0 * fu.fallen - 10.0 * double(fu.turns.size());
    for (int i = 0; i < s.UnitCount; ++i)
      if (s.Units[i].Alive && s.Units[i].Kind < 8)
        fu.value += 100.0 * s.Units[i].Hp / std::max(1, int(s.Units[i].HpMax));
    view_ = &f_;
    holdLast_ = 0, wary_ = 0, guard_ = 0;
    attackedThisTurn_ = attacked0;
    idleTurns_ = idle0;
    return fu;
  }

  void PickUnit() {
    // Many turns without a blow struck: this battle is not going anywhere.
    bool fighter = false;
    for (int i = 0; i < f_.UnitCount; ++i)
      if (f_.Units[i].Alive && f_.Units[i].Kind < 8 && HasAnySkill(i)) fighter = true;
    giveUp_ = !fighter || idleTurns_ >= 30;
    // Blows that bring no enemy down for many turns: the honest player
    // sees it is getting nowhere, and tries the battle again.
    if (Mode == Style::Honest && staleTurns_ >= kStaleTurns) giveUp_ = true;
    if (giveUp_ && Mode == Style::Honest) {
      BackToTheStart();
      return;
    }
    if (giveUp_) {
      RightClick();  // the battle menu
      return;
    }
    if (Mode == Style::Honest && TakeBackTheTurn()) return;
    Plan best;
    if (Shares() && king_.Applies()) {
      best = KingPlan(king_.Next());  // the last battle: see PlayBotKing.h
    } else if (Mode == Style::Plain || TryWay() == Way::Plain) {
      // The units in their order on the map, each as it comes.
      for (int i = 0; i < f_.UnitCount && best.unit < 0; ++i)
        if (f_.Units[i].Alive && f_.Units[i].Kind < 8 && !f_.Units[i].Acted) best = PlainPlan(i);
    } else if (Mode == Style::Sharing) {
      best = NextOfTurn();
    } else {
      best = ChooseNext();
    }
    if (best.unit < 0) {
      RightClick();  // everyone has acted: the battle menu
      return;
    }
    plan_ = best;
    const PDATA& u = f_.Units[best.unit];
    ClickAfterHover(TileCentre(u.X), TileCentre(u.Y));
    if (log_ && f_.GameState == gs::PickUnit)
      std::fprintf(stderr, "stage %d: unit %d at (%d,%d) not taken (current %d, tile %d,%d)\n", f_.StageNo, best.unit,
                   u.X, u.Y, f_.CurrentUnit, f_.CursorTileX, f_.CursorTileY);
  }

  // The honest player at the start of its turn: when a unit fell in the
  // enemies' phase and this turn's start was not yet taken back, the turn
  // before is played again (one Backspace: nothing is done in this turn
  // yet, so it goes back to the one before), the fallen weighing their
  // risk more. The turn is the one
  // the game's banner counts.
  bool TakeBackTheTurn() {
    uint32_t party = 0;
    for (int i = 0; i < f_.UnitCount; ++i)
      if (f_.Units[i].Alive && f_.Units[i].Kind < 8) party |= 1u << i;
    const int turn = f_.History.turn;
    bool fresh = true;
    for (int i = 0; i < f_.UnitCount; ++i)
      if (f_.Units[i].Kind < 8 && f_.Units[i].Alive && f_.Units[i].Acted) fresh = false;
    if (!fresh || phaseParty_.count(turn) != 0) return false;
    const auto before = phaseParty_.find(turn - 1);
    const uint32_t fell = before == phaseParty_.end() ? 0 : before->second & ~party;
    if (fell == 0 || rewoundFrom_.count(turn - 1) != 0) {
      phaseParty_[turn] = party;
      if (rewoundFrom_.count(turn) == 0) wary_ = 0;
      return false;
    }
    rewoundFrom_.insert(turn - 1);
    wary_ = fell;
    for (int press = 0; press < 2 && f_.History.turn == turn; ++press) {
      host_.KeyDown(plat::Key::Rewind);
      host_.KeyUp(plat::Key::Rewind);
      Settle();
    }
    if (f_.History.turn != turn - 1) return Fail("the turn was not taken back");
    ++Battles.back().rewinds;
    Battles.back().turns = std::max(0, Battles.back().turns - 1);
    // Everything from the turn taken back on is to be looked at afresh
    // (the party as that turn began is kept before its entry goes).
    const uint32_t partyThen = before->second;
    for (auto it = phaseParty_.begin(); it != phaseParty_.end();)
      it = it->first >= turn - 1 ? phaseParty_.erase(it) : ++it;
    phaseParty_[turn - 1] = partyThen;
    return true;
  }

  // How the honest player plays this try of a battle: as the careful
  // player weighs risk (more or less of it, kTryCare), everyone going in
  // at once, or the plain player's way.
  enum class Way { Weighed, Charge, Plain };
  Way TryWay() const {
    if (Mode != Style::Honest || Battles.empty()) return Way::Weighed;
    return kTryWays[size_t(std::clamp(TriesThisVisit(), 1, kMaxTries) - 1)];
  }

  // The honest player gives a battle up by taking it back to its start,
  // turn by turn, and tries it again: a lost try as a defeat is.
  void BackToTheStart() {
    giveUp_ = false;
    if (TriesThisVisit() >= kMaxTries) {
      if (!GoBack()) return;
      // To the title by the battle menu's question, to load from there.
      Battles.back().result = 2;
      leaving_ = giveUp_ = true;
      RightClick();
      return;
    }
    for (int press = 0; press < 400 && f_.GameState == gs::PickUnit; ++press) {
      host_.KeyDown(plat::Key::Rewind);
      host_.KeyUp(plat::Key::Rewind);
      Settle();
      bool fresh = true;
      for (int i = 0; i < f_.UnitCount; ++i)
        if (f_.Units[i].Kind < 8 && f_.Units[i].Acted) fresh = false;
      if (f_.History.turn == 1 && fresh) break;
    }
    if (f_.History.turn != 1) {
      Fail("the battle was not taken back to its start");
      return;
    }
    Battles.back().result = 2;
    BattleRecord again = Battles.back();
    again.attempt = ++attempts_[size_t(std::clamp(f_.StageNo, 0, 99))];
    ++visitTries_[size_t(std::clamp(f_.StageNo, 0, 99))];
    again.turns = again.rewinds = again.result = 0;
    again.lowest = 100;
    again.partyLeft = f_.PlayerAlive;
    Battles.push_back(again);
    phaseParty_.clear(), rewoundFrom_.clear(), wary_ = 0;
    idleTurns_ = staleTurns_ = 0;
    attackedThisTurn_ = false;
  }

  int TriesThisVisit() const { return visitTries_[size_t(std::clamp(f_.StageNo, 0, 99))]; }

  // Lost on every try: the honest player goes back to the save kept
  // before an earlier battle (one battle further back each time, at most
  // kMaxBacks times from one battle) and plays on from there. False, with
  // the game given up, when there is none left to go back to.
  bool GoBack() {
    const int stage = std::clamp(Battles.back().stage, 0, 99);
    const int target = stage - 1 - backs_[size_t(stage)];
    if (backs_[size_t(stage)] >= kMaxBacks || target < 1 || !plat::FileExists(f_.ChapterSavePath(target))) {
      Fail("lost battle " + std::to_string(stage) + " " + std::to_string(kMaxTries) + " times");
      return false;
    }
    ++backs_[size_t(stage)];
    ++ChapterBacks;
    visitTries_[size_t(stage)] = 0;
    backTo_ = target;
    return true;
  }

  // The title's "読出", then the load screen's entry of battle backTo_.
  void LoadChapterSave() {
    const int target = backTo_;
    backTo_ = 0;
    leaving_ = false;
    ClickAfterHover(320, 290);
    host_.RunUntil([this] { return f_.GameState == gs::LoadScreen; }, 5000);  // after the title's sound
    if (f_.GameState != gs::LoadScreen) return void(Fail("no load screen"));
    const auto& list = f_.LoadList.chapters;
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.battle == target; });
    const auto spots = f_.LoadChoiceSpots();
    const size_t at = size_t(it - list.begin()) + (f_.LoadList.suspend ? 1 : 0);
    if (it == list.end() || at >= spots.size()) return void(Fail("no save before battle " + std::to_string(target)));
    ClickAfterHover(spots[at].first, spots[at].second);
    if (f_.GameState == gs::LoadScreen) Fail("the save before battle " + std::to_string(target) + " was not loaded");
  }

  static Plan KingPlan(const KingAction& a) {
    Plan p;
    p.unit = a.unit, p.x = a.x, p.y = a.y, p.skillSlot = a.slot, p.tx = a.tx, p.ty = a.ty;
    return p;
  }

  void PickDestination() {
    targetTries_ = 0;
    const int u = f_.CurrentUnit;
    const PDATA& me = f_.Units[u];
    if (plan_.unit != u || f_.ReachGrid[Cell(plan_.x, plan_.y)] != 1) {
      plan_ = Shares() && king_.Applies()                      ? KingPlan(king_.For(u))
              : Mode == Style::Plain || TryWay() == Way::Plain ? PlainPlan(u)
                                                               : BestPlan(u, EnemyReach(), EnemyReach(2));
      if (f_.ReachGrid[Cell(plan_.x, plan_.y)] != 1) plan_.x = me.X, plan_.y = me.Y, plan_.skillSlot = -1;
    }
    if (log_)
      std::fprintf(stderr,
                   "stage %d unit %d (%s hp %d/%d sp %d L%d) (%d,%d) -> (%d,%d) slot %d target (%d,%d) score %.0f\n",
                   f_.StageNo, u, plat::FromSjis(me.Name).c_str(), me.Hp, me.HpMax, me.Sp, me.Level, me.X, me.Y,
                   plan_.x, plan_.y, plan_.skillSlot, plan_.tx, plan_.ty, plan_.score);
    host_.MoveMouse(TileCentre(plan_.x), TileCentre(plan_.y));
    Settle();
    host_.Click(TileCentre(plan_.x), TileCentre(plan_.y));
    Settle();
  }

  void PickTarget() {
    if (f_.ReachGrid[Cell(plan_.tx, plan_.ty)] != 1 || ++targetTries_ > 2) {
      // The reach differs from the plan: give up this skill, end the unit's action.
      if (log_)
        std::fprintf(stderr, "stage %d: target (%d,%d) of unit %d at (%d,%d) slot %d not marked\n", f_.StageNo,
                     plan_.tx, plan_.ty, f_.CurrentUnit, f_.Units[f_.CurrentUnit].X, f_.Units[f_.CurrentUnit].Y,
                     f_.ChosenSlot);
      targetTries_ = 0;
      plan_.skillSlot = -1;
      RightClick();  // 9 -> 8
      return;
    }
    ClickAfterHover(TileCentre(plan_.tx), TileCentre(plan_.ty));
    // The battle scene holds the game for a while before the state moves on.
    host_.RunUntil([this] { return f_.GameState != gs::PickTarget; }, 3000);
    if (f_.GameState != gs::PickTarget) targetTries_ = 0;
  }

  plat::HeadlessHost& host_;
  TForm1& f_;
  KingPlay king_{f_};
  plat::HeadlessHost simHost_;  // never started either: the copy a turn is thought through on
  std::unique_ptr<TForm1> sim_ = std::make_unique<TForm1>(simHost_);
  Turn turn_;
  Future future_;           // the rest of the battle as foreseen when this turn began
  bool turnStart_ = false;  // no action taken yet this turn
  size_t futureTurn_ = 0;
  uint32_t holdLast_ = 0, wary_ = 0, guard_ = 0;  // see PlanTurn
  // The honest player: tries of each battle, the party standing as each
  // turn began, and the turns taken back (see TakeBackTheTurn).
  std::array<int, 100> attempts_{}, visitTries_{}, backs_{};
  int backTo_ = 0;        // the battle whose save is to be loaded from the title
  bool leaving_ = false;  // leaving a lost battle for the title, to load from there
  static constexpr int kMaxBacks = 3;
  std::map<int, uint32_t> phaseParty_;
  std::set<int> rewoundFrom_;
  static constexpr int kMaxTries = 10;
  static constexpr int kStaleTurns = 40;  // turns with no enemy fallen before a try is given up
  int staleTurns_ = 0, staleEnemies_ = 0;
  static constexpr double kTryCare[kMaxTries] = {1.0, 1.8, 0.6, 2.5, 1.0, 1.0, 3.0, 1.0, 0.4, 1.0};
  static constexpr Way kTryWays[kMaxTries] = {Way::Weighed, Way::Weighed, Way::Weighed, Way::Weighed, Way::Plain,
                                              Way::Charge,  Way::Weighed, Way::Plain,   Way::Weighed, Way::Charge};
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
  bool partyPhaseStarts_ = false;  // OnPartyPhase is still to be called
  bool giveUp_ = false;
  bool log_ = std::getenv("VELMORA_BOT_LOG") != nullptr;
};
