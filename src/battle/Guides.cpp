// What the battle screen tells a player beyond the designed game, each an
// option: the battle's goal (at its start and in the battle menu, with the
// skill command greyed for a unit that has no skill to use), a hit-point
// bar under every unit, the turn's end offered once every party unit has
// acted, and the gains of a level after its message.
#include <algorithm>
#include <string>

#include "battle/Draw.h"

using namespace layout;

namespace {

std::string WinText(const TForm1& f) { return f.Text("勝利条件：敵をすべて倒す"); }
std::string LoseText(const TForm1& f) { return f.Text("敗北条件：味方がすべて倒れる"); }

// The goal's strip across the map under the party's banner.
constexpr int kGoalStripY = kBannerY + kBannerH + 6;
constexpr int kGoalStripH = 26;
constexpr plat::TColor kGoalStrip = plat::RGB(16, 20, 36);

// The hit-point bar: along the tile's bottom, inside its edges.
constexpr int kBarInset = 3;
constexpr int kBarH = 3;
constexpr plat::TColor kBarEmpty = plat::RGB(24, 24, 24);
constexpr plat::TColor kBarWell = plat::RGB(64, 216, 72);
constexpr plat::TColor kBarHurt = plat::RGB(240, 200, 40);
constexpr plat::TColor kBarLow = plat::RGB(232, 48, 40);
// The mark on a unit down to a quarter: a small red square, white-edged,
// in the tile's top right corner.
constexpr int kMarkSize = 7;

// Each channel brought to grey and halved: an entry that cannot be chosen.
void Greyed(Bitmap& b, int l, int t, int w, int h) {
  for (int y = std::max(t, 0); y < std::min(t + h, b.Height()); ++y)
    for (int x = std::max(l, 0); x < std::min(l + w, b.Width()); ++x) {
      const plat::TColor c = b.Pixel(x, y);
      const int grey = (int((c >> 16) & 255) + int((c >> 8) & 255) + int(c & 255)) / 6 + 40;
      b.SetPixel(x, y, plat::RGB(grey, grey, grey));
    }
}

// The first party banner of a battle: its goal under it.
void DrawGoalStrip(TForm1& f) {
  Bitmap& b = f.BackBuffer;
  b.FillRect(0, kGoalStripY, kScreenW, kGoalStripY + kGoalStripH, kGoalStrip);
  const std::string line = WinText(f) + f.Text("　　") + LoseText(f);
  b.TextOut((kScreenW - b.TextWidth(line)) / 2, kGoalStripY + (kGoalStripH - b.TextHeight(line)) / 2, line);
}

}  // namespace

bool TForm1::HasUsableSkill(int unit) const {
  for (int slot = 0; slot < 4; ++slot)
    if (SkillListed(unit, slot)) return true;
  return false;
}

bool TForm1::SkillCommandGreyed() const {
  return Options.GoalLine && CurrentUnit >= 0 && CurrentUnit < 30 && !HasUsableSkill(CurrentUnit);
}

bool TForm1::HurtLow(const PDATA& u) { return u.Hp <= u.HpMax / 4; }

plat::TColor TForm1::HitPointColour(const PDATA& u) {
  if (HurtLow(u)) return kBarLow;
  return u.Hp * 2 <= u.HpMax ? kBarHurt : kBarWell;
}

namespace turn {

void DrawHitPointBar(TForm1& f, const PDATA& u, int tx, int ty) {
  if (!f.Options.HitPointBars || u.HpMax <= 0) return;
  Bitmap& b = f.BackBuffer;
  const int l = tx * kTile + kBarInset, r = (tx + 1) * kTile - kBarInset;
  const int bottom = (ty + 1) * kTile - 1, top = bottom - kBarH;
  const int hp = std::clamp(u.Hp, 0, u.HpMax);
  // At least a pixel for a unit still standing.
  const int filled = hp == 0 ? 0 : std::max(1, (r - l) * hp / u.HpMax);
  b.FillRect(l, top, r, bottom, kBarEmpty);
  b.FillRect(l, top, l + filled, bottom, TForm1::HitPointColour(u));
  if (!TForm1::HurtLow(u)) return;
  const int mr = (tx + 1) * kTile - 1, mt = ty * kTile + 1;
  b.FillRect(mr - kMarkSize, mt, mr, mt + kMarkSize, plat::clWhite);
  b.FillRect(mr - kMarkSize + 1, mt + 1, mr - 1, mt + kMarkSize - 1, kBarLow);
}

void DrawGuides(TForm1& f, int state) {
  if (f.Options.GoalLine && state == gs::PartyBanner && f.GoalAtStart) DrawGoalStrip(f);
  if (f.GameState != gs::PartyBanner) f.GoalAtStart = false;  // the first banner is over
  if (!f.Options.GoalLine) return;
  if (state == gs::BattleMenu) {
    Bitmap& b = f.BackBuffer;
    b.TextOut(kPanelTextX, kPanelTextY, WinText(f));
    b.TextOut(kPanelTextX, kPanelTextY + b.TextHeight(WinText(f)) + kPanelLineGap, LoseText(f));
  }
  if (state == gs::ActionMenu && f.SkillCommandGreyed()) {
    const MenuEntry& e = kActionMenu[0];
    plat::BitBlt(f.BackBuffer, kMenuX, e.row * kTile, kMenuW, kMenuH, *f.SelectSheet, e.sx, e.sy);
    Greyed(f.BackBuffer, kMenuX, e.row * kTile, kMenuW, kMenuH);
  }
}

}  // namespace turn

bool TForm1::AllPartyActed() const {
  bool any = false;
  for (int i = 0; i < std::clamp(UnitCount, 0, 30); ++i) {
    const PDATA& u = Units[i];
    if (u.Alive == 0 || u.Kind >= 8) continue;
    if (u.Acted != 1) return false;
    any = true;
  }
  return any;
}

void TForm1::OfferEndOfTurn() {
  if (Options.EndTurn == 0 || GameState != gs::PickUnit) return;
  if (!AllPartyActed()) {
    EndTurnOffered = false;  // a new turn: the next time all have acted, offered again
    return;
  }
  if (EndTurnOffered) return;  // declined once this turn
  EndTurnOffered = true;
  if (Options.EndTurn == 2) {
    EndPartyTurn();
    return;
  }
  // The battle menu with "手番終了" lit: Enter or a click ends the turn,
  // Escape or the right button goes back to the map.
  GameState = gs::BattleMenu;
  HoverItem = Nothing;
  constexpr int column = (kMenuFirstColumn + kMenuLastColumn) / 2;
  PlaceKeyPointer(column * kTile + kTile / 2, turn::kBattleMenu[0].row * kTile + kTile / 2);
}

void TForm1::DrawEndTurnLine() {
  const std::string line = Text("全員が行動しました。手番を終了しますか？");
  if (Options.EndTurn != 1 || !EndTurnOffered) return;
  Bitmap& b = BackBuffer;
  const int row = b.TextHeight(line) + kPanelLineGap;
  b.Canvas.FontColor = plat::clAqua;
  b.TextOut(kPanelTextX, kPanelTextY + 2 * row, line);
  b.Canvas.FontColor = plat::clWhite;
}

void TForm1::DrawLevelGains() {
  const std::string hp = Text("体力+"), sp = Text("　技力+"), attack = Text("　攻撃+"), defence = Text("　防御+");
  const std::string line = hp + std::to_string(LevelGain[0]) + sp + std::to_string(LevelGain[1]) + attack +
                           std::to_string(LevelGain[2]) + defence + std::to_string(LevelGain[3]);
  Bitmap& b = BackBuffer;
  const int row = b.TextHeight(line) + kPanelLineGap;
  b.Canvas.FontColor = plat::clAqua;
  b.TextOut(kPanelTextX, kPanelTextY + 2 * row, line);
  b.Canvas.FontColor = plat::clWhite;
}

int TForm1::SkillPowerPercent(int id) const { return id >= 0 && id < 50 ? int(Skills[id].Power * 100.0 + 0.5) : 0; }

std::string TForm1::SkillPowerText(int id) const {
  if (id < 0 || id >= 50) return std::string();
  return Text("威力") + std::to_string(SkillPowerPercent(id)) + Text("　射程") + std::to_string(Skills[id].Range);
}

namespace turn {

void DrawSkillPower(TForm1& f, int id, int y) {
  if (!f.Options.SkillPower) return;
  const std::string text = f.SkillPowerText(id);
  f.BackBuffer.TextOut(kSkillCostX - kSkillPowerGap - f.BackBuffer.TextWidth(text), y, text);
}

}  // namespace turn

namespace turn {

void OutlineReach(TForm1& f, int value) {
  if (!f.Options.MarkOutlines) return;
  Bitmap& b = f.BackBuffer;
  auto marked = [&](int x, int y) { return OnMap(x, y) && f.ReachGrid[Cell(x, y)] == value; };
  // Along each side that borders an unmarked tile: a dark line on the edge
  // and a light one inside it, so one of them stands out on any ground.
  for (int x = 0; x < MapW; ++x)
    for (int y = 0; y < MapH; ++y) {
      if (!marked(x, y)) continue;
      const int l = x * kTile, t = y * kTile, r = l + kTile, btm = t + kTile;
      if (!marked(x - 1, y))
        b.FillRect(l, t, l + 1, btm, kOutlineDark), b.FillRect(l + 1, t, l + 2, btm, kOutlineLight);
      if (!marked(x + 1, y))
        b.FillRect(r - 1, t, r, btm, kOutlineDark), b.FillRect(r - 2, t, r - 1, btm, kOutlineLight);
      if (!marked(x, y - 1)) b.FillRect(l, t, r, t + 1, kOutlineDark), b.FillRect(l, t + 1, r, t + 2, kOutlineLight);
      if (!marked(x, y + 1))
        b.FillRect(l, btm - 1, r, btm, kOutlineDark), b.FillRect(l, btm - 2, r, btm - 1, kOutlineLight);
    }
}

}  // namespace turn
