// The unit status panel: face, name and statistics of one unit slot, drawn
// over the panel frame at the bottom of the battle screen.
#include "app/Unit1.h"
#include "battle/Layout.h"

namespace {

struct StatusLabels {
  std::string open, close, hp, attack, move, sp, defence, exp, level, slash;
};

StatusLabels Labels(const TForm1& f) {
  return {f.Text("【"),     f.Text("】"),     f.Text("体力  "), f.Text("攻撃  "), f.Text("移動  "),
          f.Text("技力  "), f.Text("防御  "), "EXP.  ",         "LEVEL  ",        " / "};
}

std::string Pad(int v, int width) { return TForm1::ZeroPad(std::to_string(v), width); }

}  // namespace

void TForm1::ShowUnitStatus(int slot) {
  if (slot < 0 || slot >= 30) return;
  const PDATA& u = Units[slot];
  const StatusLabels L = Labels(*this);
  Bitmap& c = BackBuffer;

  // The hurt face once Hp is down to a quarter of HpMax.
  using namespace layout;
  const int faceX = u.Hp > u.HpMax / 4 ? 0 : kFaceSize;
  plat::BitBlt(c, kPanelFaceX, kPanelFaceY, kFaceSize, kFaceSize, FaceSheet, faceX, u.Kind * kFaceSize);

  int x = kPanelTextX, y = kPanelTextY;
  c.TextOut(x, y, L.open + u.Name + L.close);
  y += c.TextHeight(u.Name) + kPanelLineGap;

  std::string t = L.hp + Pad(u.Hp, 3) + L.slash + Pad(u.HpMax, 3);
  c.TextOut(x, y, t);
  x += c.TextWidth(t) + kPanelEntryGap;
  t = L.attack + Pad(u.Attack, 3);
  c.TextOut(x, y, t);
  x += c.TextWidth(t) + kPanelEntryGap;
  t = L.move + std::to_string(u.Move);
  c.TextOut(x, y, t);
  y += c.TextHeight(t) + kPanelLineGap;
  x = kPanelTextX;

  t = L.sp + Pad(u.Sp, 3) + L.slash + Pad(u.SpMax, 3);
  c.TextOut(x, y, t);
  x += c.TextWidth(t) + kPanelEntryGap;
  t = L.defence + Pad(u.Defence, 3);
  c.TextOut(x, y, t);
  y += c.TextHeight(t) + kPanelLineGap;

  // Experience sits under the defence entry; only the party has it.
  if (u.Kind < 8) c.TextOut(x, y, L.exp + Pad(u.Exp, 3));
  c.TextOut(kPanelTextX, y, L.level + Pad(u.Level, 2));
}
