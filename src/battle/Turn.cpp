// The battle turn controller: one call per frame in every battle state.
// BattleFrame redraws the whole battle screen into BackBuffer (map, marks,
// cursor, panel, units, menus, banners, result numbers) and advances the
// timed phases: turn banners, result numbers, defeat display, level-up
// message and the enemy phase, enemy by enemy.
//
// BattleFrame only dispatches: each state, or group of states, has a step of
// its own, and each step keeps what moves the battle on (Advance..., Hover...,
// RemoveDefeated, here) apart from what draws it (Draw..., battle/Draw.cpp).
// Their order within the frame is fixed: a state change made before the
// units are drawn (the enemy phase, removing the defeated) shows in this
// frame; one made after them (the result numbers, the banners) shows from
// the next.
#include <algorithm>

#include "app/Unit1.h"
#include "battle/Draw.h"
#include "battle/Layout.h"

using namespace layout;
using namespace turn;

namespace {

// Frames of the timed states.
constexpr int kDefeatFrames = 15;  // the defeat display, then the units leave
constexpr int kResultFrames = 10;  // the result numbers

// The tile a client point counts as for the menus: clamped into the map.
void MenuTile(int px, int py, int& cx, int& cy) {
  cx = std::clamp(px / kTile, 0, MapW - 1);
  cy = std::clamp(py / kTile, 0, MapH - 1);
}

bool PickingTiles(int state) {
  return state == gs::PickUnit || state == gs::PickDestination || state == gs::PickTarget;
}

// The pointer now: the tile under it (kept for the clicks) and the view.
View ReadPointer(TForm1& f) {
  int px = 0, py = 0;
  f.GetClientMouse(px, py);
  f.CursorTileX = px / kTile;
  f.CursorTileY = py / kTile;
  View v{f.GameState, 0, 0, true};
  MenuTile(px, py, v.cx, v.cy);
  if (PickingTiles(v.state)) v.onMap = px >= 0 && px < kMapPixelW && py >= 0 && py < kMapPixelH;
  return v;
}

// ---- state changes -------------------------------------------------------

// The menu entry under the pointer becomes HoverItem, and ChoiceFlag says
// whether there is one; Nothing when the pointer is on none.
void HoverMenu(TForm1& f, const MenuEntry* e, int n, const View& v) {
  f.ChoiceFlag = 0;
  for (int i = 0; i < n; ++i)
    if (Hot(e[i], v.cx, v.cy)) {
      f.HoverItem = e[i].item;
      f.ChoiceFlag = 1;
    }
  if (f.ChoiceFlag == 0) f.HoverItem = Nothing;
}

// As HoverMenu, over the listed rows of the skill list.
void HoverSkill(TForm1& f, const View& v) {
  f.ChoiceFlag = 0;
  for (int i = 0; i < 4; ++i)
    if (f.SkillListed(f.CurrentUnit, i) && SkillRowHot(i, v.cx, v.cy)) {
      f.HoverItem = i;
      f.ChoiceFlag = 1;
    }
  if (f.ChoiceFlag == 0) f.HoverItem = Nothing;
}

// The result numbers drawn this frame rise, as long as their digit does.
void RiseResultNumbers(TForm1& f) {
  const int t = f.PhaseTimer;
  const int hits = std::clamp(f.HitCount, 0, 16);
  for (int i = 0; i < hits; ++i) {
    const int n = std::min<int>(int(f.HitText[i].size()), 3);
    for (int j = 0; j < n && t >= 2 * j; ++j)
      if (t <= kRiseUntil[j]) f.HitDigitY[3 - n + j][i] -= kDigitRise;
  }
}

// The party unit's action is over: it is marked done and the party picks again.
void EndPartyAction(TForm1& f) {
  if (ValidSlot(f.CurrentUnit)) f.Units[f.CurrentUnit].Acted = 1;
  f.GameState = gs::PickUnit;
}

// The acting enemy is done: the enemy phase goes on with the next one.
void EndEnemyAction(TForm1& f) {
  if (ValidSlot(f.ActingEnemy)) f.Units[f.ActingEnemy].Acted = 1;
  ++f.ActingEnemy;
  f.PhaseTimer = -1;
  f.GameState = gs::EnemyPhase;
}

// After the result numbers: the defeats, the level-up message, or the next
// unit's turn.
void AdvanceResults(TForm1& f, int state) {
  f.PhaseTimer += 1;
  if (f.PhaseTimer <= kResultFrames) return;
  if (f.DefeatedCount > 0) {
    f.PhaseTimer = 0;
    f.GameState = state == gs::PartyResults ? gs::PartyDefeats : gs::EnemyDefeats;
  } else if (state == gs::EnemyResults) {
    EndEnemyAction(f);
  } else if (f.LevelUpFlag == 1) {
    f.PhaseTimer = 0;
    f.GameState = gs::LevelUpMessage;
  } else {
    EndPartyAction(f);
  }
}

// Takes every defeated unit off the map, all of them first so the map is
// consistent whatever follows. Returns which side ran out first: 1 the
// party, 2 the enemies, 0 neither.
int RemoveDefeated(TForm1& f) {
  int ended = 0;
  const int n = std::clamp(f.DefeatedCount, 0, 16);
  for (int k = 0; k < n; ++k) {
    const int i = f.DefeatedUnit[k];
    if (!ValidSlot(i) || f.Units[i].Alive == 0) continue;
    PDATA& d = f.Units[i];
    int& alive = d.Kind < 8 ? f.PlayerAlive : f.EnemyAlive;
    if (--alive == 0 && ended == 0) ended = d.Kind < 8 ? 1 : 2;
    d.Alive = 0;
    if (OnMap(d.X, d.Y)) {
      f.KindGrid[Cell(d.X, d.Y)] = Nothing;
      f.UnitGrid[Cell(d.X, d.Y)] = Nothing;
    }
    d.X = Nothing;
    d.Y = Nothing;
  }
  return ended;
}

// Once the defeat display has been shown: the defeated leave and the battle
// ends, or goes on with the level-up message or the next unit. False when
// the battle is over.
bool AdvanceDefeats(TForm1& f, int state) {
  if (f.PhaseTimer >= kDefeatFrames) {
    const int ended = RemoveDefeated(f);
    if (ended != 0) {
      f.GameState = gs::Busy;
      if (ended == 1)
        f.Defeat();
      else
        f.Victory();
      return false;
    }
    if (state == gs::EnemyDefeats) {
      EndEnemyAction(f);
    } else if (f.LevelUpFlag == 1) {
      f.PhaseTimer = -1;
      f.GameState = gs::LevelUpMessage;
    } else {
      EndPartyAction(f);
    }
  }
  ++f.PhaseTimer;
  return true;
}

void AdvanceLevelUp(TForm1& f) {
  if (f.PhaseTimer >= kLevelUpFrames + (f.Options.LevelUpGains ? kLevelGainFrames : 0)) EndPartyAction(f);
  ++f.PhaseTimer;
}

// What an enemy-phase frame shows of the acting enemy.
enum class EnemyShow { Nothing, Acting, ActingAfterScene };

// The next living enemy from ActingEnemy on starts its action; when none is
// left the enemy phase is over and the party's banner follows.
EnemyShow StartNextEnemy(TForm1& f) {
  int e = std::max(f.ActingEnemy, 0);
  while (e < 30 && !(f.Units[e].Alive != 0 && f.Units[e].Kind >= 8)) ++e;
  f.ActingEnemy = e;
  if (e >= 30) {
    f.ResetActed();
    f.Host.SetCursor(plat::crArrow);
    f.PhaseTimer = kBannerStartX;
    f.GameState = gs::PartyBanner;
    return EnemyShow::Nothing;
  }
  f.MoveReach(e);
  f.PhaseTimer = 1;
  return EnemyShow::Acting;
}

// The enemy phase, enemy by enemy: frame 0 finds the next enemy and its move
// reach, frames 1-6 show it, frame 7 decides and moves it, frame 8 attacks
// (the scene and the result numbers follow) or ends its action.
EnemyShow AdvanceEnemyPhase(TForm1& f) {
  const int t = f.PhaseTimer;
  const bool acting = ValidSlot(f.ActingEnemy);
  if (t == 0) return StartNextEnemy(f);
  if (t >= 1 && t <= 6 && acting) {
    ++f.PhaseTimer;
    return EnemyShow::Acting;
  }
  if (t == 7 && acting) {
    f.EnemyDecision();
    ++f.PhaseTimer;
    return EnemyShow::Acting;
  }
  if (t == 8 && acting) {
    if (f.ChoiceFlag == 1) {
      f.ResolveEnemyAction(f.ActingEnemy, f.MoveFromX, f.MoveFromY);
      f.PhaseTimer = 0;
      f.GameState = gs::EnemyResults;
      return EnemyShow::ActingAfterScene;
    }
    f.Units[f.ActingEnemy].Acted = 1;
    ++f.ActingEnemy;
    f.PhaseTimer = 0;
    return EnemyShow::Nothing;
  }
  ++f.PhaseTimer;
  return EnemyShow::Nothing;
}

// The banner slides left; once past its end the phase it announces begins.
void AdvanceBanner(TForm1& f, int state) {
  f.PhaseTimer -= kBannerStep;
  if (f.PhaseTimer >= kBannerEndX) return;
  if (state == gs::PartyBanner) {
    f.GameState = gs::PickUnit;
    f.KeepPartyPhase();
  } else {
    f.PhaseTimer = 0;
    f.GameState = gs::EnemyPhase;
  }
}

// ---- one step per state --------------------------------------------------

// Choosing a unit: the unit under the pointer becomes the current one (the
// click picks it) and shows its status.
void PickUnitStep(TForm1& f, const View& v) {
  const int hovered = v.onMap ? f.UnitGrid[Cell(v.cx, v.cy)] : Nothing;
  if (hovered != Nothing) f.CurrentUnit = hovered;
  if (v.onMap) DrawPiece(f, v.cx, v.cy, kCursorFrameX, kCursorFrameY);
  DrawPanel(f);
  if (hovered != Nothing) f.ShowUnitStatus(f.CurrentUnit);
  DrawUnits(f, v);
}

// Choosing the destination: the move marks and the unit under the pointer.
// The panel keeps the unit's status from the last gs::PickUnit frame.
void PickDestinationStep(TForm1& f, const View& v) {
  f.ChoiceFlag = 0;
  DrawReachMarks(f, 1, kMoveMarkX, kMoveMarkY);
  DrawTileCursor(f, v, kCursorMoveX, kCursorMoveY);
  DrawUnits(f, v);
}

// Choosing the target: the skill's reach, what it would strike from the
// pointer's tile, and the status of the unit under the pointer.
void PickTargetStep(TForm1& f, const View& v) {
  DrawReachMarks(f, 1, kRangeMarkX, kRangeMarkY);
  const int flag = DrawTargetPreview(f, v);
  if (flag >= 0) f.ChoiceFlag = uint8_t(flag);
  DrawPanel(f);
  if (v.onMap && f.UnitGrid[Cell(v.cx, v.cy)] != Nothing) f.ShowUnitStatus(f.UnitGrid[Cell(v.cx, v.cy)]);
  DrawUnits(f, v);
}

// The action menu, the skill list, the battle menu and the title question:
// the entry under the pointer is hovered, then the menu is drawn over the map.
void MenuStep(TForm1& f, const View& v) {
  switch (v.state) {
    case gs::ActionMenu: HoverMenu(f, kActionMenu, 2, v); break;
    case gs::SkillList: HoverSkill(f, v); break;
    case gs::BattleMenu: HoverMenu(f, kBattleMenu, 3, v); break;
    default: HoverMenu(f, kTitleQuestion, 2, v); break;
  }
  DrawPanel(f);
  if (v.state == gs::ActionMenu || v.state == gs::SkillList) f.ShowUnitStatus(f.CurrentUnit);
  DrawUnits(f, v);
  switch (v.state) {
    case gs::ActionMenu: DrawMenu(f, kActionMenu, 2, v); break;
    case gs::SkillList: DrawSkillList(f, v); break;
    case gs::BattleMenu: DrawMenu(f, kBattleMenu, 3, v); break;
    default:
      plat::BitBlt(f.BackBuffer, kQuestionX, kQuestionY, kQuestionW, kQuestionH, *f.SelectSheet, kQuestionSheetX,
                   kQuestionSheetY);
      DrawMenu(f, kTitleQuestion, 2, v);
      break;
  }
}

// The result numbers of the last action, over the units.
void ResultsStep(TForm1& f, const View& v) {
  DrawPanel(f);
  DrawUnits(f, v);
  DrawResultNumbers(f);
  RiseResultNumbers(f);
  AdvanceResults(f, v.state);
}

// The defeat display; the defeated are gone from the units drawn in the
// frame they leave. False when the battle ended in this frame.
bool DefeatsStep(TForm1& f, const View& v) {
  DrawDefeatPanel(f);
  if (!AdvanceDefeats(f, v.state)) return false;  // nothing more of the battle is drawn
  DrawUnits(f, v);
  return true;
}

void LevelUpStep(TForm1& f, const View& v) {
  DrawLevelUp(f);
  AdvanceLevelUp(f);
  DrawUnits(f, v);
}

// The enemy phase: it advances first, so the units drawn stand where this
// frame's decision moved them.
void EnemyPhaseStep(TForm1& f, const View& v) {
  const EnemyShow show = AdvanceEnemyPhase(f);
  if (show == EnemyShow::ActingAfterScene) DrawMapPicture(f);  // the scene drew over it
  if (show != EnemyShow::Nothing) DrawActingEnemy(f);
  DrawUnits(f, v);
}

void BannerStep(TForm1& f, const View& v) {
  DrawMapPicture(f);
  DrawPanel(f);
  DrawUnits(f, v);
  DrawBanner(f, v.state);
  AdvanceBanner(f, v.state);
}

bool BattlePicturesLoaded(const TForm1& f) {
  return f.MapPicture && f.UnitSprites && f.UnitSpritesMask && f.SelectSheet && f.DigitSheet && f.DigitSheetMask &&
         f.TurnBanner && f.TurnBannerMask;
}

bool ShowsTacticalLine(int state) {
  return state == gs::PickUnit || state == gs::PickDestination || state == gs::SkillList || state == gs::PickTarget;
}

}  // namespace

bool TForm1::SkillListed(int unit, int slot) const {
  if (unit < 0 || unit >= 30 || slot < 0 || slot >= 4 || slot >= Units[unit].SkillCount) return false;
  // A slot whose skill has no name (a unit that does not fight) is an empty
  // row: neither drawn nor chosen.
  const int id = Units[unit].Skill[slot];
  return id >= 0 && id < 50 && !Skills[id].Name.empty();
}

int TForm1::BattleMenuItemAt(int x, int y) {
  int cx = 0, cy = 0;
  MenuTile(x, y, cx, cy);
  auto entryAt = [&](const MenuEntry* e, int n) {
    for (int i = 0; i < n; ++i)
      if (Hot(e[i], cx, cy)) return e[i].item;
    return Nothing;
  };
  switch (GameState) {
    case gs::ActionMenu: return entryAt(kActionMenu, 2);
    case gs::BattleMenu: return entryAt(kBattleMenu, 3);
    case gs::TitleQuestion: return entryAt(kTitleQuestion, 2);
    case gs::SkillList:
      for (int i = 0; i < 4; ++i)
        if (SkillListed(CurrentUnit, i) && SkillRowHot(i, cx, cy)) return i;
      return Nothing;
    default: return Nothing;
  }
}

void TForm1::ResetActed() {
  for (PDATA& u : Units)
    if (u.Kind >= 8 || GameState == gs::BattleMenu) u.Acted = 0;
}

void TForm1::BattleFrame() {
  if (!BattlePicturesLoaded(*this)) return;  // nothing to draw before a battle has been set up
  OfferEndOfTurn();
  const View v = ReadPointer(*this);
  DrawMap(*this, v.state);
  switch (v.state) {
    case gs::PickUnit: PickUnitStep(*this, v); break;
    case gs::PickDestination: PickDestinationStep(*this, v); break;
    case gs::PickTarget: PickTargetStep(*this, v); break;
    case gs::ActionMenu:
    case gs::SkillList:
    case gs::BattleMenu:
    case gs::TitleQuestion: MenuStep(*this, v); break;
    case gs::PartyResults:
    case gs::EnemyResults: ResultsStep(*this, v); break;
    case gs::PartyDefeats:
    case gs::EnemyDefeats:
      if (!DefeatsStep(*this, v)) return;  // the battle is over
      break;
    case gs::LevelUpMessage: LevelUpStep(*this, v); break;
    case gs::EnemyPhase: EnemyPhaseStep(*this, v); break;
    case gs::PartyBanner:
    case gs::EnemyBanner: BannerStep(*this, v); break;
    default: DrawUnits(*this, v); break;
  }
  DrawGuides(*this, v.state);
  if (ShowsTacticalLine(v.state)) DrawTacticalLine(v.state, v.cx, v.cy, v.onMap);
  DrawRewindBanner();
  if (++SpriteFrame >= kSpriteCycle) SpriteFrame = 0;
}
