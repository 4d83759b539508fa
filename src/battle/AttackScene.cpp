// Attack resolution: the units a skill hits, the damage of each hit, the
// full-screen battle scene, paying the skill and lowering hit points.
//
// Combat has no randomness: every attack hits and damage depends only on
// the attacker's Attack, the skill's Power and the target's Defence.
#include <string>

#include "app/Unit1.h"
#include "battle/Layout.h"
#include "platform/PictureCache.h"
#include "rules/Rules.h"

namespace {

constexpr int MaxHits = 16;
// Pixels of battle-scene pictures kept between scenes: the frame, a
// background, the defenders and the last two or three effects (an effect's two
// layers take 4.6 MB).
constexpr size_t kScenePictureBudget = size_t(16) << 20;

const ADATA& SkillOf(const TForm1& f, const PDATA& u, int slot) {
  static const ADATA none;
  if (slot < 0 || slot > 3) return none;
  const int id = u.Skill[slot];
  return id >= 0 && id < 50 ? f.Skills[id] : none;
}

}  // namespace

std::string TForm1::ComputeDamage(int attacker, int target, int slot) {
  return std::to_string(rules::Damage(*this, attacker, target, slot));
}

namespace {

// Records a hit on slot t: its damage text and the start of its number's
// three digit columns over its tile. Further hits beyond the sixteen the
// result lists hold are dropped (only a crowded area skill gets there).
bool RecordHit(TForm1& f, int attacker, int t, int slot) {
  if (f.HitCount >= MaxHits) return false;
  const int i = f.HitCount;
  const PDATA& target = f.Units[t];
  f.HitText[i] = f.ComputeDamage(attacker, t, slot);
  for (int k = 0; k < 3; ++k) {
    f.HitDigitX[k][i] = target.X * layout::kTile + layout::kDigitDx + layout::kDigit * k;
    f.HitDigitY[k][i] = target.Y * layout::kTile + layout::kDigitDy;
  }
  f.HitUnit[i] = t;
  f.HitCount = i + 1;
  return true;
}

int HitDamage(const TForm1& f, int i) { return std::stoi(f.HitText[i]); }

}  // namespace

void TForm1::BattleScene(int attacker, int target, int slot) {
  const PDATA& a = Units[attacker];
  const PDATA& t = Units[target];
  const int skillId = slot >= 0 && slot <= 3 ? a.Skill[slot] : 0;
  const ADATA& skill = SkillOf(*this, a, slot);

  // The scene's pictures are kept between scenes and read again only when
  // their files change: a battle shows the same few over and over.
  auto load = [&](const std::string& name, bool keyed) {
    return plat::LoadCachedPicture(ExeDir + "lc\\" + name + ".lc", keyed, plat::clLime, kScenePictureBudget);
  };
  const auto frameArt = load("btl_waku", false);
  const auto backgroundArt = load("btl_bk" + ZeroPad(std::to_string(MapPictureNo), 2), false);
  const auto effectArt = load("ba" + ZeroPad(std::to_string(skillId), 2), true);
  const auto defenderArt = load("bd" + ZeroPad(std::to_string(t.Kind), 2), true);
  const Bitmap& frame = frameArt->picture;
  const Bitmap& background = backgroundArt->picture;
  const Bitmap &effect = effectArt->orLayer, &effectMask = effectArt->andLayer;
  const Bitmap &defender = defenderArt->orLayer, &defenderMask = defenderArt->andLayer;

  plat::BitBlt(BackBuffer, 0, 0, layout::kScreenW, layout::kScreenH, frame, 0, 0);

  // The party's side is always top left, the enemy's bottom right.
  const bool partyAttacks = a.Kind < 8;
  const int topX = layout::kSceneTopFaceX, topY = layout::kSceneTopFaceY;
  const int bottomX = layout::kSceneBottomFaceX, bottomY = layout::kSceneBottomFaceY;
  const int topTextX = layout::kSceneTopTextX, topTextY = layout::kSceneTopTextY;
  const int bottomTextX = layout::kSceneBottomTextX, bottomTextY = layout::kSceneBottomTextY;

  // The reaction follows the hit points before this action's damage.
  const double hp = t.Hp, hpMax = t.HpMax;
  const std::string& reaction = hp > 0.75 * hpMax   ? t.Line[0]
                                : hp > 0.5 * hpMax  ? t.Line[1]
                                : hp > 0.25 * hpMax ? t.Line[2]
                                                    : t.Line[3];

  const int aFaceX = partyAttacks ? topX : bottomX, aFaceY = partyAttacks ? topY : bottomY;
  const int tFaceX = partyAttacks ? bottomX : topX, tFaceY = partyAttacks ? bottomY : topY;
  constexpr int face = layout::kFaceSize;
  plat::BitBlt(BackBuffer, aFaceX, aFaceY, face, face, FaceSheet, 0, a.Kind * face);
  plat::BitBlt(BackBuffer, tFaceX, tFaceY, face, face, FaceSheet, face, t.Kind * face);
  if (partyAttacks) {
    BackBuffer.TextOut(topTextX, topTextY, skill.Shout);
    BackBuffer.TextOut(bottomTextX, bottomTextY, reaction);
  } else {
    BackBuffer.TextOut(bottomTextX, bottomTextY, skill.Shout);
    BackBuffer.TextOut(topTextX, topTextY, reaction);
  }

  // One effect frame every 66 ms; the scene blocks and handles no messages.
  for (int f = 0; f < skill.Frames; ++f) {
    const uint32_t t0 = Host.GetTickCount();
    constexpr int x = layout::kSceneWindowX, y = layout::kSceneWindowY, size = layout::kSceneWindowSize;
    plat::BitBlt(BackBuffer, x, y, size, size, background, 0, 0);
    DrawKeyed(BackBuffer, defender, defenderMask, x, y, size, size, 0, 0);
    DrawKeyed(BackBuffer, effect, effectMask, x, y, size, size, 0, f * size);
    Present();
    Host.SleepUntil(t0 + 66);
  }
  PresentFrame = 0;
}

namespace {

// The hits of a party line skill: every unit on its Range tiles from the
// user towards (x, y), friend or foe. False when (x, y) is the user's own
// tile: no direction, no hits.
bool RecordLineHits(TForm1& f, int u, int slot, int x, int y) {
  const PDATA& user = f.Units[u];
  const ADATA& skill = SkillOf(f, user, slot);
  int dx, dy;
  if (!rules::LineDirection(user.X, user.Y, x, y, dx, dy)) return false;
  for (int i = 1; i <= skill.Range; ++i) {
    const int tx = user.X + dx * i, ty = user.Y + dy * i;
    if (!OnMap(tx, ty)) break;
    if (f.KindGrid[Cell(tx, ty)] != Nothing) RecordHit(f, u, f.UnitGrid[Cell(tx, ty)], slot);
  }
  return true;
}

// The hits of a skill that strikes every unit around its user.
void RecordAroundHits(TForm1& f, int u, int slot) {
  const int ux = f.Units[u].X, uy = f.Units[u].Y;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      const int tx = ux + dx, ty = uy + dy;
      if (!OnMap(tx, ty) || f.KindGrid[Cell(tx, ty)] == Nothing) continue;
      const int t = f.UnitGrid[Cell(tx, ty)];
      if (t != u) RecordHit(f, u, t, slot);
    }
}

// The hits of an area skill: every other unit on its marked area (reach 2).
void RecordAreaHits(TForm1& f, int u, int slot) {
  for (int i = 0; i < f.UnitCount; ++i) {
    const PDATA& t = f.Units[i];
    if (t.Alive == 0 || i == u || !OnMap(t.X, t.Y)) continue;
    if (f.ReachGrid[Cell(t.X, t.Y)] == 2) RecordHit(f, u, i, slot);
  }
}

// The hits of a party skill aimed at (x, y), by its reach shape; a skill
// that strikes one unit shows its scene before the hit is recorded. True
// when the scene, if any, is the first enemy hit's (the shapes that strike
// several units).
bool RecordPartyHits(TForm1& f, int u, int slot, int x, int y) {
  switch (SkillOf(f, f.Units[u], slot).Reach) {
    case 0:
    case 2:
    case 3:
    case 5: {
      if (!OnMap(x, y)) return false;
      const int t = f.UnitGrid[Cell(x, y)];
      if (t < 0 || t >= 30) return false;
      if (f.AnimationOn == 1) f.BattleScene(u, t, slot);
      RecordHit(f, u, t, slot);
      return false;
    }
    case 1: return RecordLineHits(f, u, slot, x, y);
    case 4: RecordAroundHits(f, u, slot); return true;
    case 6: RecordAreaHits(f, u, slot); return true;
    default: return false;
  }
}

// The scene of a skill that struck several units: against the first enemy hit.
void SceneForFirstEnemy(TForm1& f, int u, int slot) {
  for (int i = 0; i < f.HitCount; ++i)
    if (f.Units[f.HitUnit[i]].Kind >= 8) {
      f.BattleScene(u, f.HitUnit[i], slot);
      return;
    }
}

// Pays the skill and lowers the hit points of every unit hit; the fallen
// are listed, and enemies hit or felled bring the user experience.
void ApplyPartyHits(TForm1& f, int u, const ADATA& skill) {
  f.DefeatedCount = 0;
  f.LevelUpFlag = 0;
  f.NewSkillFlag = 0;
  f.Units[u].Sp -= skill.Cost;
  for (int i = 0; i < f.HitCount; ++i) {
    const int t = f.HitUnit[i];
    f.Units[t].Hp -= HitDamage(f, i);
    const bool enemy = f.Units[t].Kind >= 8;
    if (f.Units[t].Hp < 1) {
      f.DefeatedUnit[f.DefeatedCount] = t;
      if (enemy) f.GainExp(u, t, TForm1::Outcome::Defeated);
      ++f.DefeatedCount;
    } else if (enemy) {
      f.GainExp(u, t, TForm1::Outcome::Hit);
    }
  }
}

}  // namespace

void TForm1::ResolvePlayerAction() {
  const int u = CurrentUnit;
  const int slot = ChosenSlot;
  const ADATA& skill = SkillOf(*this, Units[u], slot);

  HitCount = 0;
  if (RecordPartyHits(*this, u, slot, CursorTileX, CursorTileY) && AnimationOn == 1) SceneForFirstEnemy(*this, u, slot);

  // A line aimed along an empty row: nothing is paid, the target is still open.
  if (HitCount == 0) return;

  ApplyPartyHits(*this, u, skill);
  PresentFrame = 0;
  PhaseTimer = 0;
  GameState = gs::PartyResults;
}

// One enemy's turn is decided by the rules library over this battle's state;
// the aim is kept in HoverItem and the last candidate's check in
// ScratchFlag, as the shell's fields have always shown them.
void TForm1::EnemyDecision() {
  const rules::EnemyChoice choice = rules::EnemyDecision(*this);
  HoverItem = choice.Target;
  if (choice.Checked) ScratchFlag = choice.LastAttackable ? 1 : 0;
}

void TForm1::ResolveEnemyAction(int attacker, int targetX, int targetY) {
  const PDATA& e = Units[attacker];
  const int slot = 0;
  const ADATA& skill = SkillOf(*this, e, slot);

  HitCount = 0;
  DefeatedCount = 0;
  int hits[MaxHits];
  const int n = rules::EnemyHits(*this, attacker, targetX, targetY, hits);
  // The enemy decision never attacks with the other shapes; should one
  // arrive here, it neither hits nor pays.
  if (n < 0) return;
  for (int k = 0; k < n; ++k) {
    if (k == 0 && AnimationOn == 1) BattleScene(attacker, hits[k], slot);
    RecordHit(*this, attacker, hits[k], slot);
  }

  Units[attacker].Sp -= skill.Cost;  // enemies' skill points are not checked
  for (int i = 0; i < HitCount; ++i) {
    const int t = HitUnit[i];
    Units[t].Hp -= HitDamage(*this, i);
    if (Units[t].Hp < 1) DefeatedUnit[DefeatedCount++] = t;
  }
}
