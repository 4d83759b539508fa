// The danger zone: every tile where some enemy's next turn could strike a
// party unit, worked out from where everyone stands. For each tile a party
// unit may stand on, a unit that every enemy would rather strike than any
// other is put there, and each enemy plays its turn with the rules the
// enemy phase itself uses (its move reach, its decision, the units its
// skill strikes): the tile is in the zone when some enemy's turn strikes
// that unit. The turns are played on a copy; the battle is not touched.
// The zone is worked out again only when the battle it was made from has
// changed (a move, a defeat, a new phase), not in every frame.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>

#include "app/Unit1.h"
#include "battle/Layout.h"
#include "rules/Rules.h"

namespace {

bool IsEnemy(const PDATA& u) { return u.Alive != 0 && u.Kind >= 8 && OnMap(u.X, u.Y); }

// The slot for the unit put on tile c: the party unit standing there, else
// a free one; -1 when all thirty are taken.
int ProbeSlot(const BattleState& s, int c) {
  if (s.UnitGrid[c] != Nothing) return s.UnitGrid[c];
  for (int i = 0; i < 30; ++i)
    if (s.Units[i].Alive == 0) return i;
  return -1;
}

// Whether enemy e's turn, played on s (a copy of `from`), strikes the unit
// put on tile c. s is left as it was.
bool Strikes(BattleState& s, const BattleState& from, int e, int c) {
  const int p = ProbeSlot(s, c);
  if (p < 0) return false;
  PDATA& u = s.Units[p];
  const PDATA saved = u;
  const int savedCount = s.UnitCount;
  // The highest priority draws the aim; a single hit point that is not yet
  // weak is never outdone by a weaker unit.
  u.Alive = 1;
  if (u.Kind >= 8) u.Kind = 0;
  u.X = c / MapH;
  u.Y = c % MapH;
  u.Hp = u.HpMax = 1;
  u.TargetPriority = INT_MAX;
  s.KindGrid[c] = u.Kind;
  s.UnitGrid[c] = p;
  s.UnitCount = std::max(s.UnitCount, p + 1);
  s.ActingEnemy = e;
  rules::MoveReach(s, e);
  rules::EnemyDecision(s);
  bool struck = false;
  if (s.ChoiceFlag == 1) {
    int hits[16];
    const int n = rules::EnemyHits(s, e, s.MoveFromX, s.MoveFromY, hits);
    struck = std::find(hits, hits + std::max(n, 0), p) != hits + std::max(n, 0);
  }
  u = saved;
  s.UnitCount = savedCount;
  s.Units[e].X = from.Units[e].X;
  s.Units[e].Y = from.Units[e].Y;
  std::copy(from.KindGrid, from.KindGrid + GridCells, s.KindGrid);
  std::copy(from.UnitGrid, from.UnitGrid + GridCells, s.UnitGrid);
  return struck;
}

// The tiles within r steps of enemy e's movement reach (units out of the
// way): no turn of it strikes farther.
void NearReach(BattleState& s, int e, int r, bool out[GridCells]) {
  rules::MoveReach(s, e);
  std::fill(out, out + GridCells, false);
  for (int m = 0; m < GridCells; ++m) {
    if (s.ReachGrid[m] != 1) continue;
    const int mx = m / MapH, my = m % MapH;
    for (int c = 0; c < GridCells; ++c)
      if (std::abs(c / MapH - mx) + std::abs(c % MapH - my) <= r) out[c] = true;
  }
}

}  // namespace

void TForm1::ComputeDangerZone() {
  std::fill(DangerGrid, DangerGrid + GridCells, 0);
  const auto copy = std::make_unique<BattleState>(static_cast<const BattleState&>(*this));
  BattleState& s = *copy;
  for (int e = 0; e < 30; ++e) {
    if (!IsEnemy(Units[e])) continue;
    bool near[GridCells];
    NearReach(s, e, std::max(rules::SkillOf(s, Units[e], 0).Range, 0), near);
    for (int c = 0; c < GridCells; ++c) {
      if (!near[c] || DangerGrid[c] != 0 || TerrainGrid[c] == 255) continue;
      if (KindGrid[c] != Nothing && KindGrid[c] >= 8) continue;  // no party unit can stand there now
      if (Strikes(s, *this, e, c)) DangerGrid[c] = 1;
    }
  }
  DangerMadeFrom = DangerInputs();
}

// What the zone is made from: terrain, and every unit's place, hit points
// and what its turn depends on.
std::vector<int> TForm1::DangerInputs() const {
  std::vector<int> in(TerrainGrid, TerrainGrid + GridCells);
  in.push_back(UnitCount);
  for (const PDATA& u : Units)
    in.insert(in.end(), {u.Alive, u.Kind, u.X, u.Y, u.Hp, u.HpMax, u.Move, u.TargetPriority, u.Skill[0]});
  return in;
}

void TForm1::UpdateDangerZone() {
  if (DangerInputs() != DangerMadeFrom) ComputeDangerZone();
}

void TForm1::TintDangerZone() {
  for (int c = 0; c < GridCells; ++c) {
    if (DangerGrid[c] == 0) continue;
    const int x0 = (c / MapH) * layout::kTile, y0 = (c % MapH) * layout::kTile;
    for (int y = y0; y < y0 + layout::kTile; ++y) {
      uint32_t* row = BackBuffer.Row(y);
      for (int x = x0; x < x0 + layout::kTile; ++x) row[x] = DangerTint(row[x]);
    }
  }
}
