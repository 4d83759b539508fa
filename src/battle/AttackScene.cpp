// Attack resolution: the units a skill hits, the damage of each hit, the
// full-screen battle scene, paying the skill and lowering hit points.
//
// Combat has no randomness: every attack hits and damage depends only on
// the attacker's Attack, the skill's Power and the target's Defence.
#include <string>

#include "app/Unit1.h"
#include "platform/PictureCache.h"

namespace {

constexpr int MaxHits = 16;
// Pixels of battle-scene pictures kept between scenes: the frame, a
// background, the defenders and the last two or three effects (an effect's two
// layers take 4.6 MB).
constexpr size_t kScenePictureBudget = size_t(16) << 20;

// Damage as a number: trunc(Attack * Power - Defence), at least 1, at most 999.
int DamageValue(const PDATA& attacker, const ADATA& skill, const PDATA& target) {
  const double v = double(attacker.Attack) * skill.Power - double(target.Defence);
  // trunc(v) <= 0 exactly when v < 1; the comparison is also false for NaN.
  if (!(v >= 1.0)) return 1;
  if (v >= 1000.0) return 999;
  return int(v);
}

const ADATA& SkillOf(const TForm1& f, const PDATA& u, int slot) {
  static const ADATA none;
  if (slot < 0 || slot > 3) return none;
  const int id = u.Skill[slot];
  return id >= 0 && id < 50 ? f.Skills[id] : none;
}

// Direction from (ux, uy) to (x, y), tested up, left, down, right; false
// when the tile is the user's own.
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

}  // namespace

std::string TForm1::ComputeDamage(int attacker, int target, int slot) {
  const PDATA& a = Units[attacker];
  return std::to_string(DamageValue(a, SkillOf(*this, a, slot), Units[target]));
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
    f.HitDigitX[k][i] = target.X * 32 + 3 + 9 * k;
    f.HitDigitY[k][i] = target.Y * 32 + 15;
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

  plat::BitBlt(BackBuffer, 0, 0, 640, 480, frame, 0, 0);

  // The party's side is always top left, the enemy's bottom right.
  const bool partyAttacks = a.Kind < 8;
  const int topX = 10, topY = 10, bottomX = 530, bottomY = 370;
  const int topTextX = 145, topTextY = 13, bottomTextX = 14, bottomTextY = 373;

  // The reaction follows the hit points before this action's damage.
  const double hp = t.Hp, hpMax = t.HpMax;
  const std::string& reaction = hp > 0.75 * hpMax   ? t.Line[0]
                                : hp > 0.5 * hpMax  ? t.Line[1]
                                : hp > 0.25 * hpMax ? t.Line[2]
                                                    : t.Line[3];

  const int aFaceX = partyAttacks ? topX : bottomX, aFaceY = partyAttacks ? topY : bottomY;
  const int tFaceX = partyAttacks ? bottomX : topX, tFaceY = partyAttacks ? bottomY : topY;
  plat::BitBlt(BackBuffer, aFaceX, aFaceY, 100, 100, FaceSheet, 0, a.Kind * 100);
  plat::BitBlt(BackBuffer, tFaceX, tFaceY, 100, 100, FaceSheet, 100, t.Kind * 100);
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
    plat::BitBlt(BackBuffer, 200, 120, 240, 240, background, 0, 0);
    DrawKeyed(BackBuffer, defender, defenderMask, 200, 120, 240, 240, 0, 0);
    DrawKeyed(BackBuffer, effect, effectMask, 200, 120, 240, 240, 0, f * 240);
    Present();
    Host.SleepUntil(t0 + 66);
  }
  PresentFrame = 0;
}

void TForm1::ResolvePlayerAction() {
  const int u = CurrentUnit;
  const PDATA& user = Units[u];
  const int slot = ChosenSlot;
  const ADATA& skill = SkillOf(*this, user, slot);
  const int ux = user.X, uy = user.Y;
  const int x = CursorTileX, y = CursorTileY;

  HitCount = 0;
  bool sceneForFirstEnemy = false;
  switch (skill.Reach) {
    case 0:
    case 2:
    case 3:
    case 5: {
      if (!OnMap(x, y)) break;
      const int t = UnitGrid[Cell(x, y)];
      if (t < 0 || t >= 30) break;
      if (AnimationOn == 1) BattleScene(u, t, slot);
      RecordHit(*this, u, t, slot);
      break;
    }
    case 1: {
      int dx, dy;
      if (!LineDirection(ux, uy, x, y, dx, dy)) break;
      for (int i = 1; i <= skill.Range; ++i) {
        const int tx = ux + dx * i, ty = uy + dy * i;
        if (!OnMap(tx, ty)) break;
        if (KindGrid[Cell(tx, ty)] != Nothing) RecordHit(*this, u, UnitGrid[Cell(tx, ty)], slot);
      }
      sceneForFirstEnemy = true;
      break;
    }
    case 4:
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          const int tx = ux + dx, ty = uy + dy;
          if (!OnMap(tx, ty) || KindGrid[Cell(tx, ty)] == Nothing) continue;
          const int t = UnitGrid[Cell(tx, ty)];
          if (t != u) RecordHit(*this, u, t, slot);
        }
      sceneForFirstEnemy = true;
      break;
    case 6:
      for (int i = 0; i < UnitCount; ++i) {
        const PDATA& t = Units[i];
        if (t.Alive == 0 || i == u || !OnMap(t.X, t.Y)) continue;
        if (ReachGrid[Cell(t.X, t.Y)] == 2) RecordHit(*this, u, i, slot);
      }
      sceneForFirstEnemy = true;
      break;
    default: break;
  }
  if (sceneForFirstEnemy && AnimationOn == 1) {
    for (int i = 0; i < HitCount; ++i)
      if (Units[HitUnit[i]].Kind >= 8) {
        BattleScene(u, HitUnit[i], slot);
        break;
      }
  }

  // A line aimed along an empty row: nothing is paid, the target is still open.
  if (HitCount == 0) return;

  DefeatedCount = 0;
  LevelUpFlag = 0;
  NewSkillFlag = 0;
  Units[u].Sp -= skill.Cost;
  for (int i = 0; i < HitCount; ++i) {
    const int t = HitUnit[i];
    Units[t].Hp -= HitDamage(*this, i);
    const bool enemy = Units[t].Kind >= 8;
    if (Units[t].Hp < 1) {
      DefeatedUnit[DefeatedCount] = t;
      if (enemy) GainExp(u, t, Outcome::Defeated);
      ++DefeatedCount;
    } else if (enemy) {
      GainExp(u, t, Outcome::Hit);
    }
  }
  PresentFrame = 0;
  PhaseTimer = 0;
  GameState = gs::PartyResults;
}

void TForm1::ResolveEnemyAction(int attacker, int targetX, int targetY) {
  const PDATA& e = Units[attacker];
  const int slot = 0;
  const ADATA& skill = SkillOf(*this, e, slot);
  const int ex = e.X, ey = e.Y;

  HitCount = 0;
  DefeatedCount = 0;
  switch (skill.Reach) {
    case 0: {
      if (!OnMap(targetX, targetY)) break;
      const int t = UnitGrid[Cell(targetX, targetY)];
      if (t < 0 || t >= 30) break;
      if (AnimationOn == 1) BattleScene(attacker, t, slot);
      RecordHit(*this, attacker, t, slot);
      break;
    }
    case 1: {
      int dx, dy;
      if (!LineDirection(ex, ey, targetX, targetY, dx, dy)) break;
      for (int i = 1; i <= skill.Range; ++i) {
        const int tx = ex + dx * i, ty = ey + dy * i;
        if (!OnMap(tx, ty)) continue;
        const int kind = KindGrid[Cell(tx, ty)];
        if (kind == Nothing || kind >= 8) continue;
        const int t = UnitGrid[Cell(tx, ty)];
        if (HitCount == 0 && AnimationOn == 1) BattleScene(attacker, t, slot);
        RecordHit(*this, attacker, t, slot);
      }
      break;
    }
    case 2:
      for (int i = 0; i < UnitCount; ++i) {
        const PDATA& t = Units[i];
        if (t.Alive == 0 || t.Kind >= 8 || !OnMap(t.X, t.Y)) continue;
        if (ReachGrid[Cell(t.X, t.Y)] != 2) continue;
        if (HitCount == 0 && AnimationOn == 1) BattleScene(attacker, i, slot);
        RecordHit(*this, attacker, i, slot);
      }
      break;
    default:
      // The enemy decision never attacks with the other shapes; should one
      // arrive here, it neither hits nor pays.
      return;
  }

  Units[attacker].Sp -= skill.Cost;  // enemies' skill points are not checked
  for (int i = 0; i < HitCount; ++i) {
    const int t = HitUnit[i];
    Units[t].Hp -= HitDamage(*this, i);
    if (Units[t].Hp < 1) DefeatedUnit[DefeatedCount++] = t;
  }
}
