// Faces: the story sheet lc/nf.lc (100x100 cells; a row per speaker, four
// expressions) and the battle sheet lc/bf.lc (a row per unit kind; normal
// and hurt). Both come from one painted face per character, so a speaker
// looks the same in story and battle.
#include <cmath>
#include <stdexcept>

#include "Pictures.h"

namespace art {
namespace {

// Picks the shapes in BackHair and FrontHair, which only HumanFace calls. Heads that don't go
// through HumanFace ignore it, so their rows just carry Crop.
enum class Hair { Spiky, Ponytail, Long, Crop, Circlet, Headband, SweptBack, Sage, Bun, Bald, Neat };
// PaintFace chooses the painter by this. HelmOpen and Crown are full human faces with headgear
// laid on top; MistHelm and Hood share MistSoldier, and the rest have a painter each.
enum class Head { Human, MistHelm, Hood, Wolf, Statue, Engine, King, HelmOpen, Crown };

// The rows of kFaces fill this by position, so a field that is moved or inserted here shifts the
// values in every row.
struct FaceDef {
  const char* name;
  Head head;
  Hair hair;
  // skin/skinShade, hair1/hair2 and cloth1/cloth2 are light and dark ends of gradients. Heads
  // without hair reuse the pairs: hair1/hair2 colour the closed helmet and the hood, and on the
  // engine skin/skinShade paint the housing while hair1/hair2 paint the barrel's ring.
  TColor skin, skinShade, hair1, hair2, eye, cloth1, cloth2, backdrop;
  // Only HumanFace reads these. The beard and moustache take their colour from the hair; female
  // adds blushed cheeks, and a tear in Sorrow.
  bool beard, moustache, female;
};

// Rows of the story sheet: 0..7 the party (roster order), 8 the minister,
// 9 the Mist King, 10..18 the enemy kinds 8..16, then the other speakers.
const FaceDef kFaces[] = {
    {"レオン", Head::Human, Hair::Spiky, pal::Skin, pal::SkinShade, 0x8A3B22, 0x5E2614, 0x6B3A1E, 0xA3452C, 0x6E2C1C,
     0x5A2A1E, false, false, false},
    {"リィナ", Head::Human, Hair::Ponytail, pal::Skin, pal::SkinShade, 0x2F6F73, 0x1F4A4E, 0x2E6E6A, 0x2E8A8A, 0x1D5C5E,
     0x1F4548, false, false, true},
    {"ガルド", Head::HelmOpen, Hair::Crop, pal::SkinTan, pal::SkinTanShade, 0x6A4E32, 0x4A3620, 0x3E4A5E, 0x3E6A9E,
     0x284A72, 0x243A58, true, false, false},
    {"セシル", Head::Human, Hair::Circlet, pal::Skin, pal::SkinShade, 0xE0C07A, 0xB08E4C, 0x5A3A8A, pal::Violet,
     pal::VioletDark, 0x3A2852, false, false, true},
    {"ハヤテ", Head::Human, Hair::Headband, pal::SkinTan, pal::SkinTanShade, 0x4A3A28, 0x2E241A, 0x3E5222, 0x5E7A34,
     0x3E5222, 0x2E3E1E, false, false, false},
    {"ミーナ", Head::Human, Hair::Long, pal::Skin, pal::SkinShade, 0xD8B27A, 0xA8844E, 0x3F7FB0, 0x8CC1E6, 0x5A8FB8,
     0x3A5A78, false, false, true},
    {"ヴォルフ", Head::Human, Hair::SweptBack, pal::SkinTan, pal::SkinTanShade, 0xB8B8B8, 0x7E7E7E, 0x4A4A4A, 0x9E2B2B,
     0x661A1D, 0x4A1E20, false, true, false},
    {"オルディス", Head::Human, Hair::Sage, pal::Skin, pal::SkinShade, 0xF4F1E8, 0xC9C2B0, 0x8A6A2A, pal::White,
     pal::Gold, 0x5A4A22, true, true, false},
    {"大臣", Head::Human, Hair::Neat, 0xE6D2BC, 0xC4AA92, 0x2A2A2A, 0x141414, 0x4A2A5A, 0x4A2A5A, 0x2A1836, 0x2A2030,
     false, true, false},
    {"霧の王", Head::King, Hair::Crop, 0xDCE2EA, 0x9AA8BF, 0x3A2E52, 0x241C36, pal::Sickly, 0x3A2E52, 0x241C36,
     0x10141E, false, false, false},
    {"野盗", Head::Human, Hair::Bald, pal::SkinTan, pal::SkinTanShade, 0x4A3A28, 0x2E241A, 0x3A2A1A, pal::Earth,
     pal::EarthDark, 0x3A3026, true, false, false},
    {"傭兵", Head::HelmOpen, Hair::Crop, 0xB9B2A8, 0x8E877D, 0x3A4458, 0x242C3C, pal::Sickly, pal::Haze, pal::Slate,
     0x242C3C, false, false, false},
    {"霧騎兵", Head::MistHelm, Hair::Crop, 0xB9B2A8, 0x8E877D, 0x3A4458, 0x242C3C, pal::Sickly, pal::SlateLight,
     pal::Slate, 0x1E2636, false, false, false},
    {"霧弓兵", Head::Hood, Hair::Crop, 0xB9B2A8, 0x8E877D, 0x3A4458, 0x242C3C, pal::Sickly, pal::SlateLight, pal::Slate,
     0x243026, false, false, false},
    {"影狼", Head::Wolf, Hair::Crop, 0x3B3F57, 0x232638, 0x3B3F57, 0x232638, pal::Sickly, 0x3B3F57, 0x232638, 0x181C2A,
     false, false, false},
    {"霧の重騎士", Head::MistHelm, Hair::Crop, 0x5A6680, 0x3A4458, 0x5A6680, 0x3A4458, pal::Sickly, pal::Slate,
     pal::Night, 0x1A2030, false, false, false},
    {"影術師", Head::Hood, Hair::Crop, 0x8E877D, 0x5F5A52, 0x3A2E52, 0x241C36, pal::Sickly, 0x3A2E52, 0x241C36,
     0x1E1830, false, false, false},
    {"石兵", Head::Statue, Hair::Crop, pal::Stone, pal::StoneDark, pal::Stone, pal::StoneDark, pal::Sickly, pal::Stone,
     pal::StoneDark, 0x2A2E36, false, false, false},
    {"霧砲", Head::Engine, Hair::Crop, pal::EarthDark, 0x3A2C1E, pal::Slate, pal::Night, pal::Sickly, pal::SlateLight,
     pal::Slate, 0x1A1E28, false, false, false},
    {"宿の女将", Head::Human, Hair::Bun, pal::SkinTan, pal::SkinTanShade, 0x5A3A24, 0x3A2616, 0x5A3A24, 0xC98A4A,
     0x8E5A2A, 0x5A3A20, false, false, true},
    {"渡し守", Head::Human, Hair::Bald, pal::SkinTan, pal::SkinTanShade, 0xD8D4CC, 0xA8A49C, 0x4A3A28, pal::River,
     pal::RiverDark, 0x2A4434, true, true, false},
    {"砦の隊長", Head::HelmOpen, Hair::Crop, pal::Skin, pal::SkinShade, 0x3A2A1A, 0x241A10, 0x3A4A5A, 0x8A6A44,
     0x5E4630, 0x3E3020, false, true, false},
    {"国王", Head::Crown, Hair::Neat, pal::Skin, pal::SkinShade, 0xC9C2B0, 0x8E877D, 0x3A4A6A, 0x3A4A8A, 0x242E5A,
     0x2A2A50, true, true, false},
    {"伝令", Head::HelmOpen, Hair::Crop, pal::Skin, pal::SkinShade, 0x6A4E32, 0x4A3620, 0x3A4A5A, pal::Amber,
     pal::AmberDark, 0x4A3A1A, false, false, false},
};
// Counted from the table, 24 at present, so a new row lengthens the story sheet by itself. Add it
// at the end: FaceOfKind relies on the positions of rows 0 to 18.
constexpr int kRows = int(sizeof kFaces / sizeof kFaces[0]);

// Draws both eyes around the height y, back to front. With glow set the expression has no effect,
// because that branch comes first and skips the rest.
void Eyes(Painter& p, const FaceDef& f, Expr e, double y, bool glow) {
  for (int side = -1; side <= 1; side += 2) {
    // The eye centres land at x 39.5 and 60.5.
    const double cx = 50 + side * 10.5;
    if (glow) {
      p.Ellipse(cx, y, 5.5, 3.2, Shade(f.eye, 0.6));
      p.Ellipse(cx, y, 3.8, 2.2, f.eye);
      // The highlight sits left of centre in both eyes instead of being mirrored, so the light
      // seems to come from one side.
      p.Ellipse(cx - 1, y - 0.6, 1.4, 0.9, Shade(f.eye, 1.6));
      continue;
    }
    if (e == Expr::Hurt) {  // squeezed shut
      p.Line(cx - 5, y - 2 - side * 0, cx + 1 * side * 0 + 4, y, 1.8, pal::Night);
      p.Line(cx - 5, y + 2, cx + 4, y, 1.8, pal::Night);
      continue;
    }
    if (e == Expr::Smile) {  // happy arcs
      // Arc angles are in radians with y pointing down, so 3.4 to 6.0, between pi and two pi, is
      // the upper half of the circle. The centre is 2 below the eye line and the radius 5, which
      // puts the top of the arc at y - 3.
      p.Arc(cx, y + 2, 5, 2.0, 3.4, 6.0, pal::Night);
      continue;
    }
    // Half the height of the open eye: wide in Sorrow, narrowed in Resolve, between the two for
    // Calm. The white, the iris and the lash line follow from it.
    const double open = e == Expr::Sorrow ? 4.4 : e == Expr::Resolve ? 3.0 : 3.7;
    // The dark ellipse is slightly larger than the white one drawn over it, and the rim left
    // showing is the eye's outline.
    p.Ellipse(cx, y, 5.6, open + 0.9, pal::Night);
    p.Ellipse(cx, y, 4.8, open, pal::White);
    // The cap on the height keeps the iris from being taller than the white: in Resolve it becomes
    // 3.0 instead of 3.2. The shift by side turns the eyes very slightly outward.
    p.Ellipse(cx + side * 0.3, y + 0.3, 3.0, std::min(open, 3.2), f.eye);
    p.Ellipse(cx + side * 0.3, y + 0.5, 1.5, std::min(open, 1.8), pal::NightDeep);
    p.Ellipse(cx - 1.2, y - 1.2, 1.1, 1.0, 0xFFFFFF);
    p.Line(cx - 5.6, y - open - 0.4, cx + 5.6, y - open - 0.4, 1.6, pal::Night);  // lash line
  }
}

// Each brow is one stroke, and the mood comes from moving its two ends apart. Smaller y is higher:
// with y at 43, Resolve puts the inner end at 46.5 and the outer at 41.5, a frown, while Sorrow
// gives 40 and 44.5, raised in the middle.
void Brows(Painter& p, TColor c, Expr e, double y) {
  for (int side = -1; side <= 1; side += 2) {
    const double inner = 50 + side * 5, outer = 50 + side * 16;
    double yi = y, yo = y;
    if (e == Expr::Resolve) yi += 3.5, yo -= 1.5;
    if (e == Expr::Sorrow) yi -= 3.0, yo += 1.5;
    if (e == Expr::Hurt) yi += 2.5, yo -= 1;
    if (e == Expr::Smile) yi -= 1, yo -= 1;
    p.Line(inner, yi, outer, yo, 2.8, c);
  }
}

void Mouth(Painter& p, Expr e, double y, TColor skinShade) {
  // Taken from the face's own skin shade, so the lips suit pale and tanned faces alike.
  const TColor lip = Shade(skinShade, 0.7);
  switch (e) {
    case Expr::Calm: p.Line(45, y, 55, y, 1.8, lip); break;
    // The centre lies 5 above the mouth line and the radius is 7.5, so the lowest point of the
    // smile is 2.5 below the line. Angles between 0 and pi give the lower half of the circle.
    case Expr::Smile: p.Arc(50, y - 5, 7.5, 2.2, 0.45, 2.7, lip); break;
    case Expr::Resolve:
      // The dark opening goes first, then a white strip across it for clenched teeth. Hurt is
      // built the same way, only wider.
      p.Ellipse(50, y + 0.5, 5.5, 2.6, pal::Night);
      p.Rect(45.5, y - 0.5, 54.5, y + 0.6, pal::White);
      break;
    case Expr::Sorrow:
      p.Ellipse(50, y + 1, 3.2, 3.6, pal::Night);
      p.Ellipse(50, y + 2, 2.2, 1.8, pal::Blood);
      break;
    case Expr::Hurt:
      p.Ellipse(50, y + 1, 6, 3.2, pal::Night);
      p.Rect(44.5, y - 0.2, 55.5, y + 1.2, pal::White);
      break;
  }
}

// The hair that shows behind the head. HumanFace decides whether it goes under or over the body.
// Each shape is painted twice, first darker and about 1.5 larger, which leaves an outline around
// the lit one.
void BackHair(Painter& p, const FaceDef& f) {
  const Paint hp = Paint::Lit(f.hair1, f.hair2, 25, 15, 75, 95);
  // Styles without a case here have nothing behind the head and consist of FrontHair alone.
  switch (f.hair) {
    case Hair::Long:
      p.Ellipse(50, 56, 31, 34, Shade(f.hair2, 0.7));
      p.Ellipse(50, 55, 29.5, 32.5, hp);
      break;
    case Hair::Sage:
      p.Ellipse(50, 58, 30, 40, Shade(f.hair2, 0.8));
      p.Ellipse(50, 56, 28.5, 38, hp);
      break;
    case Hair::Ponytail:
      p.Ellipse(76, 50, 9, 20, Shade(f.hair2, 0.7));
      p.Ellipse(76, 50, 7.5, 18.5, hp);
      break;
    case Hair::Circlet:
      p.Ellipse(50, 56, 28, 33, Shade(f.hair2, 0.7));
      p.Ellipse(50, 55, 26.5, 31.5, hp);
      break;
    case Hair::Bun:
      // hair gathered up from a full back down to the nape, the bun on top
      p.Ellipse(50, 48, 29, 29, Shade(f.hair2, 0.7));
      p.Ellipse(50, 47, 27.5, 27.5, hp);
      p.Ellipse(50, 17, 13, 10, Shade(f.hair2, 0.7));
      p.Ellipse(50, 17, 11.5, 8.5, hp);
      break;
    default: break;
  }
}

// The fringe of the long styles (long, ponytail, circlet, sage), with the
// circlet's band and stone.
void LongFrontHair(Painter& p, const FaceDef& f, const Paint& hp, TColor edge) {
  // The points run from the left temple over the crown to the right temple, then back along the
  // jagged lower edge of the fringe. This is the outline; the polygon below repeats it drawn in by
  // about 1 to 1.5, so a change to one needs the same change in the other.
  p.Poly({{22, 58},
          {23, 32},
          {34, 19},
          {50, 16},
          {66, 19},
          {77, 32},
          {78, 58},
          {72, 40},
          {64, 31},
          {52, 35},
          {44, 30},
          {34, 34},
          {27, 42}},
         edge);
  p.Poly({{23.5, 56},
          {24.5, 32},
          {35, 20.5},
          {50, 17.5},
          {65, 20.5},
          {75.5, 32},
          {76.5, 56},
          {71, 39},
          {63, 29.5},
          {52, 33.5},
          {44, 28.5},
          {34, 32.5},
          {28, 41}},
         hp);
  if (f.hair == Hair::Circlet) {
    // Drawn after the hair so that the band lies on it. The centre is at y 52 and the radius 27,
    // so the band peaks at y 25, where the stone at 26.5 covers its middle.
    p.Arc(50, 52, 27, 2.2, 3.55, 5.87, pal::Gold);
    p.Ellipse(50, 26.5, 3, 3.5, pal::AmberDark);
    p.Ellipse(50, 26.5, 2, 2.5, pal::Violet);
  }
}

// The fringe of the swept-back style.
void SweptBackFrontHair(Painter& p, const Paint& hp, TColor edge) {
  // Outline first, then the same shape drawn in a little, as in LongFrontHair; the two point lists
  // have to be kept in step.
  p.Poly({{24, 44}, {25, 28}, {36, 18}, {50, 15}, {66, 18}, {76, 28}, {76, 44}, {70, 32}, {56, 27}, {40, 28}, {30, 32}},
         edge);
  p.Poly({{25.5, 42},
          {26.5, 28.5},
          {36.5, 19.5},
          {50, 16.5},
          {65, 19.5},
          {74.5, 28.5},
          {74.5, 42},
          {69, 31},
          {56, 25.5},
          {40, 26.5},
          {31, 30.5}},
         hp);
}

// The fringe of the neat style.
void NeatFrontHair(Painter& p, const Paint& hp, TColor edge) {
  p.Poly({{24, 46}, {25, 28}, {36, 18}, {50, 16}, {64, 18}, {75, 28}, {76, 46}, {72, 32}, {40, 29}, {30, 36}}, edge);
  p.Poly({{25.5, 44},
          {26.5, 28.5},
          {36.5, 19.5},
          {50, 17.5},
          {63.5, 19.5},
          {73.5, 28.5},
          {74.5, 44},
          {71, 31},
          {40, 27.5},
          {30, 34.5}},
         hp);
}

// Covers the hairline and the top of the skull, so HumanFace calls it after the head and features.
void FrontHair(Painter& p, const FaceDef& f) {
  const Paint hp = Paint::Lit(f.hair1, f.hair2, 25, 15, 75, 60);
  const TColor edge = Shade(f.hair2, 0.6);
  // A plain cap of hair without an outline. Both arguments are heights: top is the crown, brim the
  // level at the temples, and the fringe ends 6 to 10 above brim. For cap(18, 34) the sides reach
  // y 34 while the hair over the middle of the brow stops at 28.
  auto cap = [&](double top, double brim) {
    p.Poly({{24, brim},
            {26, top + 10},
            {36, top},
            {64, top},
            {74, top + 10},
            {76, brim},
            {70, brim - 8},
            {60, brim - 10},
            {50, brim - 6},
            {40, brim - 10},
            {30, brim - 8}},
           hp);
  };
  switch (f.hair) {
    case Hair::Spiky:
      p.Poly({{22, 50}, {20, 30}, {28, 24}, {26, 14}, {38, 20}, {42, 8},  {50, 18}, {60, 8},  {62, 20}, {74, 14},
              {72, 26}, {80, 30}, {77, 50}, {72, 36}, {62, 32}, {58, 40}, {50, 33}, {42, 40}, {38, 32}, {28, 36}},
             edge);
      p.Poly({{23, 48}, {22, 31}, {29, 26}, {28, 17}, {38, 22}, {42, 11}, {50, 20}, {59, 11}, {61, 22}, {72, 17},
              {70, 27}, {78, 31}, {76, 47}, {71, 35}, {62, 30}, {57, 38}, {50, 31}, {43, 38}, {38, 30}, {29, 34}},
             hp);
      break;
    case Hair::Ponytail:
    case Hair::Circlet:
    case Hair::Long:
    case Hair::Sage: LongFrontHair(p, f, hp, edge); break;
    case Hair::Headband:
      cap(16, 40);
      // The band and its loose end go over the cap, in the clothing colour. The two tufts come
      // last and rise above the cap's top at 16.
      p.Poly({{24, 31}, {76, 31}, {76, 36}, {24, 36}}, f.cloth1);
      p.Poly({{74, 32}, {86, 40}, {84, 44}, {74, 36}}, f.cloth1);
      p.Poly({{36, 22}, {30, 12}, {42, 18}}, hp);
      p.Poly({{56, 18}, {64, 10}, {66, 20}}, hp);
      break;
    case Hair::Crop: cap(18, 34); break;
    case Hair::SweptBack: SweptBackFrontHair(p, hp, edge); break;
    case Hair::Bun: cap(18, 36); break;
    case Hair::Neat: NeatFrontHair(p, hp, edge); break;
    case Hair::Bald:
      // No cap at all, only a tuft over each temple.
      p.Ellipse(29, 45, 4, 8, hp);
      p.Ellipse(71, 45, 4, 8, hp);
      break;
  }
}

// The ellipses are centred at y 112, below the 100-high cell, so only the shoulders from y 78 down
// come into the picture.
void Body(Painter& p, const FaceDef& f) {
  p.Ellipse(50, 112, 45, 34, Shade(f.cloth2, 0.6));
  p.Ellipse(50, 112, 43.5, 32.5, Paint::Lit(f.cloth1, f.cloth2, 10, 80, 90, 110));
  // collar
  p.Poly({{38, 80}, {50, 94}, {62, 80}, {58, 78}, {50, 87}, {42, 78}}, Shade(f.cloth2, 0.8));
  // The neck runs up to y 66, well behind the chin. The head painted later covers its upper part,
  // so no gap opens between them.
  p.Rect(43, 66, 57, 84, f.skinShade);
}

// Everything is painted back to front, and the order of calls decides what hides what. PaintFace
// adds an open helm or a crown after this has finished.
void HumanFace(Painter& p, const FaceDef& f, Expr e) {
  // Long hair goes behind the body, which would otherwise be covered by it; two separate locks are
  // then brought forward over the shoulders. The other styles have their back hair painted over
  // the body.
  if (f.hair == Hair::Long) BackHair(p, f);
  Body(p, f);
  if (f.hair == Hair::Long) {  // locks over the shoulders
    const Paint hp = Paint::Lit(f.hair1, f.hair2, 20, 50, 80, 100);
    p.Ellipse(24, 72, 8, 22, Shade(f.hair2, 0.7));
    p.Ellipse(24, 72, 6.8, 20.8, hp);
    p.Ellipse(76, 72, 8, 22, Shade(f.hair2, 0.7));
    p.Ellipse(76, 72, 6.8, 20.8, hp);
  } else {
    BackHair(p, f);
  }
  // ears and head
  p.Ellipse(25.5, 52, 4.5, 7, f.skinShade);
  // The ears come before the head, which covers their inner part. This one reaches x 79 and the
  // head's outline 75.5, so 3.5 sticks out.
  p.Ellipse(74.5, 52, 4.5, 7, f.skinShade);
  p.Ellipse(50, 50, 25.5, 29.5, Shade(f.skinShade, 0.7));
  p.Ellipse(50, 50, 24.3, 28.3, Paint::Lit(Shade(f.skin, 1.05), f.skinShade, 30, 30, 72, 80));
  if (f.female) {
    // The blush is mixed into the face's own skin colour, so it stays faint on any tone.
    p.Ellipse(37, 62, 4, 2.2, Mix(f.skin, 0xE08A8A, 0.35));
    p.Ellipse(63, 62, 4, 2.2, Mix(f.skin, 0xE08A8A, 0.35));
  }
  Eyes(p, f, e, 53, false);
  Brows(p, f.hair2, e, 43);
  p.Line(50, 57, 48.5, 63, 1.4, f.skinShade);  // nose
  // The beard covers the chin and the mouth area, so it has to come before Mouth; the moustache
  // follows the mouth and lies above it.
  if (f.beard) {
    p.Poly(
        {{28, 56}, {34, 72}, {42, 82}, {50, 85}, {58, 82}, {66, 72}, {72, 56}, {66, 64}, {58, 68}, {42, 68}, {34, 64}},
        Paint::Lit(f.hair1, f.hair2, 30, 60, 70, 88));
    // The sage's beard gets a second piece that reaches the bottom of the cell at y 100.
    if (f.hair == Hair::Sage)
      p.Poly({{34, 66}, {40, 92}, {50, 100}, {60, 92}, {66, 66}, {50, 72}},
             Paint::Lit(f.hair1, f.hair2, 30, 60, 70, 100));
  }
  Mouth(p, e, 70, f.skinShade);
  if (f.moustache) {
    p.Poly({{39, 68}, {44, 64}, {50, 66}, {56, 64}, {61, 68}, {56, 67}, {50, 68.5}, {44, 67}}, f.hair2);
  }
  if (e == Expr::Sorrow && f.female) p.Ellipse(36, 61, 1.4, 2.6, pal::WaterLight);  // a tear
  if (e == Expr::Hurt) {
    p.Ellipse(68, 40, 1.8, 3.2, pal::WaterLight);  // sweat
    p.Line(30, 64, 38, 61, 1.2, pal::Blood);       // a scratch
  }
  FrontHair(p, f);
}

// The closed form hides the head and leaves the visor to MistSoldier. The open form is laid over a
// finished human face and leaves the middle of it free.
void Helmet(Painter& p, const FaceDef& f, bool closed) {
  // A closed helmet is coloured by the row's hair pair. An open one has fixed steel colours,
  // because there the hair pair is still needed for real hair and beards.
  const TColor m1 = closed ? f.hair1 : 0x9FB4CC, m2 = closed ? f.hair2 : 0x5F7590;
  if (closed) {
    p.Ellipse(50, 40, 29, 27, Shade(m2, 0.6));
    p.Ellipse(50, 40, 27.5, 25.5, Paint::Lit(Shade(m1, 1.1), m2, 30, 20, 70, 60));
    p.Rect(47.5, 14, 52.5, 40, Shade(m1, 1.25));  // crest ridge
    return;
  }
  // an open helm: a dome down to the brow, a brim and cheek guards
  std::vector<Pt> dome, inner;
  for (int i = 0; i <= 24; ++i) {
    // Runs from pi to two pi, where the sine is negative and so points up the picture. The outer
    // dome starts at (21, 42), passes (50, 12) at i = 12 and ends at (79, 42); the inner one is
    // 1.5 smaller.
    const double a = 3.14159265 + 3.14159265 * i / 24;
    dome.push_back({50 + std::cos(a) * 29, 42 + std::sin(a) * 30});
    inner.push_back({50 + std::cos(a) * 27.5, 42 + std::sin(a) * 28.5});
  }
  p.Poly(dome, Shade(m2, 0.6));
  p.Poly(inner, Paint::Lit(Shade(m1, 1.1), m2, 30, 14, 70, 44));
  p.Rect(47.5, 14, 52.5, 40, Shade(m1, 1.25));
  // The brim spans y 38 to 44 and hides the dome's straight lower edge at 42.
  p.Rect(20.5, 38, 79.5, 44, Shade(m2, 0.8));
  // The cheek guards hang from the brim over the ears and leave x 29 to 71 open for the face.
  p.Rect(21.5, 44, 29, 64, Paint::Lit(m1, m2, 20, 44, 30, 64));
  p.Rect(71, 44, 78.5, 64, Paint::Lit(m1, m2, 70, 44, 80, 64));
}

// The glowing eyes ignore the expression, so the four story cells of such a speaker show the same
// face; only Hurt changes the picture, with a crack.
void MistSoldier(Painter& p, const FaceDef& f, Expr e, bool hood) {
  Body(p, f);
  p.Ellipse(50, 52, 24, 28, Shade(f.skinShade, 0.6));
  p.Ellipse(50, 52, 22.8, 26.8, Paint::Lit(f.skin, f.skinShade, 30, 30, 72, 80));
  if (hood) {
    // One outline for the whole hood: down the outside, then back up around the opening, which
    // spans x 28 to 72 and begins at y 36.
    p.Poly({{18, 96},
            {22, 40},
            {34, 18},
            {50, 12},
            {66, 18},
            {78, 40},
            {82, 96},
            {72, 90},
            {72, 50},
            {62, 36},
            {38, 36},
            {28, 50},
            {28, 90}},
           Paint::Lit(f.hair1, f.hair2, 20, 10, 80, 90));
    p.Rect(28, 60, 72, 84, Shade(f.hair2, 0.8));  // face cloth: they do not speak
    Eyes(p, f, e, 53, true);
  } else {
    // The crest is chosen by the cloth colour, not by a flag. Row 12 has SlateLight and gets it;
    // the heavy knight in row 15 has Slate and does not. Changing that colour in the table
    // therefore also adds or removes the crest.
    if (f.cloth1 == pal::SlateLight) {  // the riders wear a grey horsehair crest that falls behind
      for (int i = 0; i < 4; ++i)
        p.Arc(56 + i * 3, 44 + i * 2, 34 - i * 2, 5, -1.75, 0.35 - i * 0.05, i % 2 ? pal::Haze : pal::HazeLight);
    }
    // Comes after the crest, so that the helmet hides where the crest is attached.
    Helmet(p, f, true);
    // The slit spans y 44 to 50 and the eyes are set at 47, its middle; a hooded face has them at
    // 53 instead.
    p.Rect(27, 44, 73, 50, pal::NightDeep);  // visor slit
    Eyes(p, f, e, 47, true);
    p.Rect(30, 56, 70, 82, Paint::Lit(f.hair1, f.hair2, 30, 56, 70, 82));  // face guard
    for (int i = 0; i < 4; ++i) p.Rect(36 + i * 8, 62, 38 + i * 8, 76, pal::NightDeep);
  }
  if (e == Expr::Hurt) p.Line(30, 30, 62, 70, 2.5, Shade(f.hair2, 0.5));  // a crack
}

// The fur uses the skin pair and the hair pair is not read. The ears go in before the head, which
// covers their bases.
void WolfFace(Painter& p, const FaceDef& f, Expr e) {
  const Paint fur = Paint::Lit(Shade(f.skin, 1.3), f.skinShade, 20, 20, 80, 90);
  p.Poly({{20, 40}, {24, 6}, {42, 30}}, Shade(f.skinShade, 0.6));
  p.Poly({{80, 40}, {76, 6}, {58, 30}}, Shade(f.skinShade, 0.6));
  p.Poly({{24, 38}, {26, 12}, {39, 30}}, Shade(f.skin, 1.5));
  p.Poly({{76, 38}, {74, 12}, {61, 30}}, Shade(f.skin, 1.5));
  p.Ellipse(50, 50, 34, 30, Shade(f.skinShade, 0.6));
  p.Ellipse(50, 50, 32.5, 28.5, fur);
  p.Poly({{34, 58}, {40, 90}, {50, 96}, {60, 90}, {66, 58}}, Shade(f.skin, 1.2));
  p.Ellipse(50, 88, 6, 4.5, pal::NightDeep);  // nose
  // The teeth are bared both in pain and in anger; with the other expressions the muzzle stays
  // closed.
  if (e == Expr::Hurt || e == Expr::Resolve) {
    p.Poly({{38, 92}, {50, 100}, {62, 92}, {56, 100}, {44, 100}}, pal::BloodDark);
    p.Poly({{40, 93}, {42, 99}, {44, 93}}, pal::White);
    p.Poly({{56, 93}, {58, 99}, {60, 93}}, pal::White);
  }
  for (int side = -1; side <= 1; side += 2) {
    const double cx = 50 + side * 14;
    p.Poly({{cx - 7, 47.0}, {cx + 7, 47.0 + side * 3}, {cx, 52}}, Shade(f.eye, 0.5));
    if (e == Expr::Hurt)
      p.Line(cx - 6, 49, cx + 6, 49, 2, f.eye);
    else
      p.Ellipse(cx, 49, 4, 2.5, f.eye);
  }
  // mist wisps in the fur
  p.clip = true;
  for (int i = 0; i < 5; ++i) p.Ellipse(20 + i * 15, 70 + (i % 2) * 8, 9, 3, Mix(f.skin, pal::Haze, 0.5));
  // The flag belongs to the painter and not to a single call, so it is cleared here to keep it
  // from affecting whatever is drawn next.
  p.clip = false;
}

// The stone colours are fixed, and from the row only the eye colour is used, for the eyes and the
// runes. The features stay rigid, and only Hurt changes them, by adding cracks.
void StatueFace(Painter& p, const FaceDef& f, Expr e) {
  p.Rect(14, 78, 86, 100, Paint::Lit(pal::Stone, pal::StoneDark, 14, 78, 86, 100));
  p.Poly({{28, 16}, {72, 16}, {78, 30}, {76, 74}, {64, 86}, {36, 86}, {24, 74}, {22, 30}}, pal::Night);
  p.Poly(
      {{29.5, 17.5}, {70.5, 17.5}, {76.5, 30.5}, {74.5, 73.5}, {63.5, 84.5}, {36.5, 84.5}, {25.5, 73.5}, {23.5, 30.5}},
      Paint::Lit(pal::StoneLight, pal::StoneDark, 25, 15, 75, 85));
  p.Rect(26, 40, 74, 44, pal::StoneDark);  // brow ridge
  Eyes(p, f, e == Expr::Hurt ? Expr::Calm : e, 52, true);
  p.Rect(46, 54, 54, 68, pal::Stone);
  p.Rect(40, 72, 60, 75, pal::StoneDark);
  // ward runes and cracks
  p.Line(34, 24, 40, 34, 1.4, f.eye);
  p.Line(40, 34, 36, 38, 1.4, f.eye);
  if (e == Expr::Hurt) {
    p.Polyline({{60, 18}, {56, 32}, {64, 44}, {58, 60}, {62, 80}}, 2.2, pal::Night);
    p.Polyline({{30, 60}, {38, 66}, {34, 80}}, 2, pal::Night);
  }
}

// The expression shows only in the barrel: a glowing eye deep inside normally, a fire and a crack
// in the housing when Hurt.
void EngineFace(Painter& p, const FaceDef& f, Expr e) {
  p.Rect(8, 20, 92, 96, Shade(f.cloth2, 0.5));
  p.Rect(10, 22, 90, 94, Paint::Lit(f.skin, f.skinShade, 10, 22, 90, 94));
  for (int i = 0; i < 5; ++i) {
    p.Ellipse(18 + i * 16, 28, 2.5, 2.5, pal::Stone);
    p.Ellipse(18 + i * 16, 88, 2.5, 2.5, pal::Stone);
  }
  // the barrel's mouth stares out
  p.Ellipse(50, 58, 26, 26, pal::NightDeep);
  // The circles shrink from 26 to 23 to 14 around one centre, each painted over the last, which
  // leaves a dark rim, a metal ring and the dark bore.
  p.Ellipse(50, 58, 23, 23, Paint::Lit(f.hair1, f.hair2, 30, 35, 70, 80));
  p.Ellipse(50, 58, 14, 14, pal::NightDeep);
  if (e != Expr::Hurt) {
    p.Ellipse(50, 58, 8, 8, Shade(f.eye, 0.6));
    p.Ellipse(50, 58, 4.5, 4.5, f.eye);
  } else {
    p.Ellipse(50, 58, 6, 6, pal::Fire);
    p.Polyline({{14, 30}, {26, 44}, {20, 60}}, 2.2, pal::NightDeep);
  }
}

// Draws its own eyes and mouth instead of calling Eyes and Mouth, so unlike the other glowing
// faces this one does change with the story expressions.
void KingFace(Painter& p, const FaceDef& f, Expr e) {
  // robes and a mist that swallows the shoulders
  p.Ellipse(50, 114, 48, 36, Paint::Lit(f.cloth1, f.cloth2, 10, 80, 90, 110));
  p.Poly({{20, 100}, {22, 40}, {34, 22}, {50, 18}, {66, 22}, {78, 40}, {80, 100}},
         Paint::Lit(f.cloth1, pal::NightDeep, 20, 20, 80, 100));
  // a pale mask
  p.Ellipse(50, 54, 20, 25, Shade(f.skinShade, 0.7));
  p.Ellipse(50, 54, 18.8, 23.8, Paint::Lit(pal::White, f.skinShade, 35, 35, 65, 80));
  // The mask's eye slits and mouth change with the mood: level and a closed
  // line at rest, narrowed over a thin smile, slanted down to the middle
  // over a dark cut in anger (the eyes burning brighter), slanted up in
  // sorrow over a mouth turned down, with a streak of mist like a tear.
  const double inner = e == Expr::Resolve ? 3.5 : e == Expr::Sorrow ? -3.0 : 0.0;
  const double narrow = e == Expr::Smile ? 2.5 : 0.0;
  for (int side = -1; side <= 1; side += 2) {
    // Lets the points be written for the left eye and mirrors them for the right: x(46) is 46 when
    // side is -1 and 54 when it is 1.
    const auto x = [side](double v) { return 50 + side * (50 - v); };
    p.Poly({{x(32), 48 + narrow - inner * 0.4}, {x(46), 50 + narrow + inner}, {x(44), 56 + inner * 0.3}, {x(34), 55}},
           pal::NightDeep);
    const double glow = e == Expr::Resolve ? 3.4 : 2.6;
    p.Ellipse(x(40), 52.5 + inner * 0.3 + narrow * 0.4, glow, 2 - narrow * 0.3,
              e == Expr::Resolve ? Shade(f.eye, 1.4) : f.eye);
  }
  p.Line(50, 58, 50, 66, 1.2, f.skinShade);
  switch (e) {
    case Expr::Smile: p.Arc(50, 66, 7, 1.6, 0.5, 2.65, pal::NightDeep); break;
    case Expr::Resolve: p.Poly({{42, 70}, {58, 70}, {55, 74}, {45, 74}}, pal::NightDeep); break;
    case Expr::Sorrow:
      p.Arc(50, 77, 7, 1.6, 3.65, 5.8, pal::NightDeep);
      p.Line(37, 57, 35, 70, 1.8, Shade(f.skinShade, 0.85));
      break;
    // Calm and Hurt both end up here; Hurt is told apart by the crack drawn next.
    default: p.Line(44, 71, 56, 71, 1.4, pal::NightDeep); break;
  }
  if (e == Expr::Hurt) p.Polyline({{56, 32}, {52, 44}, {58, 56}, {54, 76}}, 2, pal::NightDeep);
  // crown of dead lanterns
  p.Poly({{28, 30}, {30, 10}, {38, 22}, {44, 4}, {50, 20}, {56, 4}, {62, 22}, {70, 10}, {72, 30}}, pal::Night);
  p.Poly({{30, 29}, {31.5, 13}, {38, 24}, {44, 8}, {50, 23}, {56, 8}, {62, 24}, {68.5, 13}, {70, 29}},
         Paint::Lit(pal::Stone, pal::StoneDark, 30, 5, 70, 30));
  p.Ellipse(50, 25, 3, 3, f.eye);
}

}  // namespace

// Counts painted speakers only. The sheet has one more row, the blank one for narration, and
// BuildFaces reports that larger number through faceRows.
int FaceRowCount() { return kRows; }
// Turns a unit kind into a row of kFaces. Kinds 0 to 7 are the party and keep their number, 17 is
// the Mist King in row 9, and 8 to 16 move up by two past rows 8 and 9: kind 8 gives row 10, kind
// 16 row 18.
int FaceOfKind(int kind) { return kind < 8 ? kind : kind == 17 ? 9 : kind + 2; }
// Indexes the table directly, so who must already lie between 0 and kRows - 1; the range check is
// in PaintFace.
TColor FaceBackdrop(int who) { return kFaces[who].backdrop; }

// Paints one face in cell coordinates, 0 to 100 each way, and leaves the backdrop and frame to
// FaceCell. The painter is not resolved here, so the caller has to do that.
void PaintFace(Painter& p, int who, Expr e) {
  if (who < 0 || who >= kRows) throw std::runtime_error("no face row " + std::to_string(who));
  const FaceDef& f = kFaces[who];
  switch (f.head) {
    case Head::Human: HumanFace(p, f, e); break;
    case Head::HelmOpen: {
      // The face is completed first because the helm has to cover its hair and ears.
      HumanFace(p, f, e);
      Helmet(p, f, false);
      break;
    }
    case Head::Crown: {
      HumanFace(p, f, e);
      // The base of the crown at y 24 overlaps the hair, whose top is at about 16, so the crown
      // sits on the head instead of floating above it.
      p.Poly({{30, 24}, {32, 8}, {40, 16}, {50, 4}, {60, 16}, {68, 8}, {70, 24}}, pal::AmberDark);
      p.Poly({{31.5, 23}, {33, 11}, {40, 18.5}, {50, 7.5}, {60, 18.5}, {67, 11}, {68.5, 23}},
             Paint::Lit(pal::Gold, pal::Amber, 30, 5, 70, 25));
      p.Ellipse(50, 18, 2.5, 2.5, pal::Blood);
      break;
    }
    case Head::MistHelm: MistSoldier(p, f, e, false); break;
    case Head::Hood: MistSoldier(p, f, e, true); break;
    case Head::Wolf: WolfFace(p, f, e); break;
    case Head::Statue: StatueFace(p, f, e); break;
    case Head::Engine: EngineFace(p, f, e); break;
    case Head::King: KingFace(p, f, e); break;
  }
}

namespace {
// One 100x100 cell: backdrop, the face, a thin frame.
void FaceCell(Bitmap& sheet, int x, int y, int who, Expr e) {
  const TColor bd = FaceBackdrop(who);
  for (int j = 0; j < 100; ++j)
    for (int i = 0; i < 100; ++i) {
      // Distance from a bright spot up and left of the centre. It is 0 at (38, 30), and the
      // farthest corner (99, 99) is about 92 away, roughly the dark end of the mix.
      const double d = std::hypot(i - 38.0, j - 30.0) / 90.0;
      sheet.Row(y + j)[x + i] = Mix(Shade(bd, 1.5), Shade(bd, 0.6), d);
    }
  // Done before the face is laid on, so the red colours the backdrop only and the skin keeps its
  // tone.
  if (e == Expr::Hurt) Tint(sheet, x, y, x + 100, y + 100, pal::Blood, 0.25);
  Painter p(100, 100, 3);
  PaintFace(p, who, e);
  p.ResolveOver(sheet, x, y);
  // The frame comes last because shoulders and robes run to the edge of the cell and would cover
  // it.
  Frame(sheet, x, y, x + 100, y + 100, pal::Night, 1);
}
}  // namespace

// Writes both sheets and hands back the story sheet's row count, including the blank row, in
// faceRows.
void BuildFaces(Out& out, int& faceRows) {
  // After the speakers' rows, one blank row for narration: the face
  // window's own fill, so the panel looks as it does without a face.
  faceRows = kRows + 1;
  Bitmap nf(400, 100 * faceRows);
  // This order is the order of the columns, so moving an entry changes which expression a column
  // shows. Hurt is left to the battle sheet.
  const Expr story[4] = {Expr::Calm, Expr::Smile, Expr::Resolve, Expr::Sorrow};
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < 4; ++c) FaceCell(nf, c * 100, r * 100, r, story[c]);
  // With 24 speakers this fills y 2400 to 2500, directly under the last face.
  FillBox(nf, 0, kRows * 100, 400, faceRows * 100, pal::Night);
  out.Save("nf", nf, false);
  // Two columns by 18 unit kinds, 100 pixels each. The height and the loop's limit both depend on
  // the number of kinds and have to change together.
  Bitmap bf(200, 1800);
  for (int k = 0; k < 18; ++k) {
    FaceCell(bf, 0, k * 100, FaceOfKind(k), Expr::Calm);
    FaceCell(bf, 100, k * 100, FaceOfKind(k), Expr::Hurt);
  }
  out.Save("bf", bf, false);
}

}  // namespace art
