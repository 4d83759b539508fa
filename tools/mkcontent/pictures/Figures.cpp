// Defender pictures lc/bdNN.lc: the unit of each kind as it stands in the
// battle scene, 240x240, keyed, drawn from the same painted face as the
// story and battle faces, with the weapon it fights with.
#include <cstdio>

#include "Pictures.h"

namespace art {
namespace {

// Draws a 240x240 keyed picture for each of eighteen kind indexes and saves them as bd00 to bd17.
// BuildFigures fills the bitmap with the key colour, paints the weapon and then the face through
// one Painter, resolves that into the bitmap and outlines the result. The index picks the weapon
// from kGear and the face through FaceOfKind, so the table order must stay in step with the kinds.
enum class Gear { None, Sword, Lance, Staff, Bow, Club, GreatBlade, LanternStaff, Spear };

const Gear kGear[18] = {Gear::Sword,      Gear::Sword,        Gear::Lance, Gear::Staff, Gear::Bow,   Gear::None,
                        Gear::GreatBlade, Gear::LanternStaff, Gear::Club,  Gear::Sword, Gear::Lance, Gear::Bow,
                        Gear::None,       Gear::Spear,        Gear::Staff, Gear::None,  Gear::None,  Gear::None};

// Weapons in the 100x100 face box, behind the figure.
void PaintGear(Painter& p, Gear g, bool mist) {
  // From kind 8 on the mist colours apply. The sword and great-blade guards, the club and the
  // lantern staff keep fixed colours.
  const TColor blade = mist ? pal::HazeLight : pal::White, bladeDark = mist ? pal::Slate : pal::Stone;
  const TColor wood = mist ? pal::Night : pal::EarthDark;
  switch (g) {
    case Gear::None: break;
    case Gear::Sword:
      p.Line(94, 2, 86, 70, 6.5, Paint::Lit(blade, bladeDark, 80, 2, 100, 70));
      p.Line(78, 70, 95, 73, 4, pal::AmberDark);
      p.Line(86, 73, 85, 90, 4, wood);
      break;
    case Gear::GreatBlade:
      p.Line(96, -4, 86, 72, 11, Paint::Lit(blade, bladeDark, 80, 0, 102, 72));
      p.Line(76, 72, 97, 76, 5, pal::Gold);
      p.Line(86, 76, 85, 94, 5, wood);
      break;
    case Gear::Lance:
    case Gear::Spear:
      p.Line(90, 0, 66, 100, 4, wood);
      p.Poly({{91, -6}, {96, 14}, {86, 12}}, Paint::Lit(blade, bladeDark, 86, -6, 96, 14));
      if (g == Gear::Lance) p.Poly({{84, 24}, {96, 28}, {92, 38}, {80, 34}}, mist ? pal::Sickly : pal::Amber);
      break;
    case Gear::Staff:
      p.Line(86, 6, 80, 100, 4, wood);
      p.Ellipse(86, 6, 6, 6, mist ? pal::Sickly : pal::Violet);
      p.Ellipse(85, 5, 2.5, 2.5, pal::White);
      break;
    case Gear::LanternStaff:
      p.Line(88, 16, 82, 100, 4, pal::AmberDark);
      p.Rect(80, 2, 96, 18, pal::Ink);
      p.Rect(82, 4, 94, 16, Paint::Lit(pal::FireLight, pal::Amber, 82, 4, 94, 16));
      break;
    case Gear::Bow:
      p.Arc(70, 50, 34, 4, -1.1, 1.1, wood);
      // The string joins the ends of the arc: cos 1.1 is 0.4536 and sin 1.1 is 0.8912, so it
      // stands at x 85.4 from y 19.7 to 80.3. A change to the arc's angle needs new factors here.
      p.Line(70 + 34 * 0.4536, 50 - 34 * 0.8912, 70 + 34 * 0.4536, 50 + 34 * 0.8912, 1, pal::Parchment);
      break;
    case Gear::Club:
      p.Line(84, 14, 72, 96, 6, pal::EarthDark);
      p.Ellipse(84, 16, 9, 13, Paint::Lit(pal::EarthLight, pal::EarthDark, 76, 4, 92, 28));
      break;
  }
}

}  // namespace

void BuildFigures(Out& out) {
  for (int k = 0; k < 18; ++k) {
    Bitmap b(240, 240);
    Fill(b, kKey);
    Painter p(240, 240, 2);
    const bool big = k == 12 || k == 15 || k == 16 || k == 17;
    p.scale = big ? 2.2 : 1.95;
    // At scale 1.95 the face box is 195 pixels wide, so centring gives 22.5 and the shift makes it
    // 16.5, leaving room for the weapon on the right. The big kinds carry no gear and stay centred
    // at 10.
    p.ox = (240 - 100 * p.scale) / 2 - (big ? 0 : 6);
    p.oy = big ? 20 : 44;
    PaintGear(p, kGear[k], k >= 8);
    PaintFace(p, FaceOfKind(k), Expr::Resolve);
    p.ResolveHard(b, 0, 0);
    OutlineKeyed(b, 0, 0, 240, 240, pal::NightDeep);
    OutlineKeyed(b, 0, 0, 240, 240, pal::Night);
    char name[16];
    std::snprintf(name, sizeof name, "bd%02d", k);
    out.Save(name, b, true);
  }
}

}  // namespace art
