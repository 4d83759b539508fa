// Screens and battle interface: the message panel, battle menus, digits and
// tile marks, turn banners, the battle-scene frame, chapter cards, the
// title, settings, save and load screens, battle start, victory and defeat.
// Menus and banners: parchment and lantern gold on night blue.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "Pictures.h"

namespace art {
namespace {

// A window: night-blue fill, gold border between two dark lines, corner studs.
void Panel(Bitmap& b, int l, int t, int r, int bt, TColor top = pal::Slate, TColor bottom = pal::Night) {
  // The fill comes first because the four frames overwrite its outer pixels, each one pixel
  // further in. Content therefore has to start at least four pixels inside the box.
  VGradient(b, l, t, r, bt, top, bottom);
  Frame(b, l, t, r, bt, pal::NightDeep, 1);
  Frame(b, l + 1, t + 1, r - 1, bt - 1, pal::AmberDark, 1);
  Frame(b, l + 2, t + 2, r - 2, bt - 2, pal::Gold, 1);
  Frame(b, l + 3, t + 3, r - 3, bt - 3, pal::NightDeep, 1);
  // The studs are five pixels square and sit one pixel in, so the outermost dark line stays whole
  // around them. For a panel from 0 to 640 they cover x 1 to 5 and 634 to 638.
  for (int cx : {l + 1, r - 6})
    for (int cy : {t + 1, bt - 6}) {
      FillBox(b, cx, cy, cx + 5, cy + 5, pal::Gold);
      FillBox(b, cx + 1, cy + 1, cx + 4, cy + 4, pal::Ember);
    }
}

// The grain is sampled at bitmap coordinates, not from the box corner, so boxes with the same seed
// look like cut-outs of one sheet.
void Parchment(Bitmap& b, int l, int t, int r, int bt, uint32_t seed) {
  for (int y = t; y < bt; ++y)
    for (int x = l; x < r; ++x) {
      const double n = Fbm(x / 40.0, y / 40.0, seed, 4);
      b.Row(y)[x] = Mix(pal::Parchment, pal::ParchmentDark, 0.2 + n * 0.7);
    }
}

// A menu plate with its word: normal parchment with ink, highlighted ember with white.
void Plate(Bitmap& b, int x, int y, int w, int h, const std::string& word, bool lit) {
  // Everything after this is inset by one pixel, which leaves this fill showing as the dark outer
  // line.
  FillBox(b, x, y, x + w, y + h, pal::NightDeep);
  if (lit) {
    VGradient(b, x + 1, y + 1, x + w - 1, y + h - 1, pal::Ember, pal::EmberDark);
    Frame(b, x + 1, y + 1, x + w - 1, y + h - 1, pal::Gold, 1);
  } else {
    // The seed comes from the position, so the plate at (0,32) uses 37 and the one below it 69,
    // and their grain differs.
    Parchment(b, x + 1, y + 1, x + w - 1, y + h - 1, 5 + uint32_t(x + y));
    Frame(b, x + 1, y + 1, x + w - 1, y + h - 1, pal::AmberDark, 1);
  }
  // An empty word gives a blank plate. Otherwise the word is fitted to the width less ten pixels,
  // which is 86 for a 96-pixel plate.
  if (!word.empty()) {
    const int size = FitSize(word, w - 10, 14);
    TextCentred(b, x, y, x + w, y + h, word, size, lit ? 0xFFFFFF : pal::Ink);
  }
}

// A skill row: a dark bar (the game writes the name and cost in white on it).
void SkillBar(Bitmap& b, int x, int y, int w, int h, bool lit) {
  FillBox(b, x, y, x + w, y + h, pal::NightDeep);
  VGradient(b, x + 1, y + 1, x + w - 1, y + h - 1, lit ? pal::Ember : pal::SlateLight,
            lit ? pal::EmberDark : pal::Night);
  Frame(b, x + 1, y + 1, x + w - 1, y + h - 1, lit ? pal::Gold : pal::AmberDark, 1);
  // The divider stands at a fixed 286 pixels from the left, whatever the width, so a bar must be
  // wider than that. In a 320-pixel bar it leaves 33 pixels for the cost.
  FillBox(b, x + 286, y + 5, x + 287, y + h - 5, lit ? pal::Gold : pal::AmberDark);  // before the cost column
}

// The words of a picture in each edition, in the order its builder draws them.
template <size_t N>
using Words = std::array<std::array<const char*, N>, 2>;
template <size_t N>
const std::array<const char*, N>& Pick(const Words<N>& w, Lang lang) {
  return w[lang == Lang::En ? 1 : 0];
}

// The battle menus' plates: skill, wait, end turn, settings, to the title,
// yes, no, and the question of the last three.
constexpr Words<8> kSelectWords = {{
    {"技を使う", "待機", "手番終了", "設定", "タイトルへ", "はい", "いいえ", "タイトルに戻りますか？"},
    {"Skill", "Wait", "End Turn", "Settings", "To Title", "Yes", "No", "Back to the title?"},
}};

void BuildSelect(Out& out, Lang lang) {
  const auto& w = Pick(kSelectWords, lang);
  Bitmap b(640, 128);
  Fill(b, pal::NightDeep);
  for (int lit = 0; lit < 2; ++lit) {
    Plate(b, 0 + 96 * lit, 32, 96, 32, w[0], lit);
    Plate(b, 0 + 96 * lit, 64, 96, 32, w[1], lit);
    SkillBar(b, 320 * lit, 96, 320, 32, lit);
    Plate(b, 384 + 96 * lit, 0, 96, 32, w[2], lit);
    Plate(b, 384 + 96 * lit, 32, 96, 32, w[3], lit);
    Plate(b, 384 + 96 * lit, 64, 96, 32, w[4], lit);
    Plate(b, 192 + 96 * lit, 32, 96, 32, w[5], lit);
    Plate(b, 192 + 96 * lit, 64, 96, 32, w[6], lit);
  }
  // the question: a wide dark plate
  FillBox(b, 192, 0, 384, 32, pal::NightDeep);
  VGradient(b, 193, 1, 383, 31, pal::Slate, pal::Night);
  Frame(b, 193, 1, 383, 31, pal::Gold, 1);
  TextCentred(b, 192, 0, 384, 32, w[7], FitSize(w[7], 180, 14), pal::Parchment);
  out.Save("select", b, false, lang);
}

// 5x7 digit glyphs.
const char* kDigits[10][7] = {
    {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."},
    {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."},
    {".###.", "#...#", "....#", "..##.", ".#...", "#....", "#####"},
    {".###.", "#...#", "....#", "..##.", "....#", "#...#", ".###."},
    {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."},
    {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."},
    {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."},
    {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."},
    {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."},
    {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."},
};

// Every other pixel of the box in colour c (a see-through tint for keyed marks).
void Dither(Bitmap& b, int l, int t, int r, int bt, TColor c, int phase = 0) {
  // The chequer follows bitmap coordinates, so washes side by side continue one pattern, and an
  // odd phase would take the other half of the pixels. Skipped pixels keep what they had, which on
  // a keyed sheet is the key colour.
  for (int y = t; y < bt; ++y)
    for (int x = l; x < r; ++x)
      if ((x + y + phase) % 2 == 0) b.Row(y)[x] = c;
}

// Draws four L-shaped brackets inside a 32x32 tile at (x, y), mirroring each offset as 31 minus
// itself. With the default length the dark outer arm covers offsets 0 to 8 and the coloured one
// inside it 1 to 8.
void Corners(Bitmap& b, int x, int y, TColor c, TColor edge, int len = 9) {
  for (int k = 0; k < 2; ++k) {
    const int o = k;  // an outer dark line, then the colour
    const TColor col = k == 0 ? edge : c;
    for (int i = o; i < len; ++i) {
      for (int sx : {x + i, x + 31 - i}) {
        b.SetPixel(sx, y + o, col);
        b.SetPixel(sx, y + 31 - o, col);
      }
      for (int sy : {y + i, y + 31 - i}) {
        b.SetPixel(x + o, sy, col);
        b.SetPixel(x + 31 - o, sy, col);
      }
    }
  }
  // A third ring thickens the colour to two pixels. It stops one pixel sooner, at offset 7 for
  // length 9, so the arm ends are stepped.
  for (int i = 2; i < len - 1; ++i) {
    for (int sx : {x + i, x + 31 - i}) {
      b.SetPixel(sx, y + 2, c);
      b.SetPixel(sx, y + 29, c);
    }
    for (int sy : {y + i, y + 31 - i}) {
      b.SetPixel(x + 2, sy, c);
      b.SetPixel(x + 29, sy, c);
    }
  }
}

void BuildDigits(Out& out) {
  // The sheet is three 32-pixel columns wide. Its height is a nine-pixel digit strip and two rows
  // of tiles, 9 + 32 + 32 = 73.
  Bitmap b(96, 73);
  Fill(b, kKey);
  for (int d = 0; d < 10; ++d) {
    // Each digit has a nine-pixel cell with its glyph two pixels in and one down, so digit 7
    // starts at x 65. The spare pixels around the glyph take the outline. The top three rows are
    // white and the other four gold.
    for (int y = 0; y < 7; ++y)
      for (int x = 0; x < 5; ++x)
        if (kDigits[d][y][x] == '#') b.SetPixel(d * 9 + 2 + x, 1 + y, y < 3 ? 0xFFFFFF : pal::Gold);
    // The outline is limited to this digit's cell, so it can't run into the next cell or the tiles
    // below.
    OutlineKeyed(b, d * 9, 0, d * 9 + 9, 9, pal::NightDeep);
  }
  // (0,41) cursor frame: gold corners
  Corners(b, 0, 41, pal::Gold, pal::NightDeep);
  // (0,9) cursor on a reachable tile: gold corners over a light blue wash
  Dither(b, 3, 12, 29, 38, pal::WaterLight);
  // The brackets are three pixels thick and the wash is inset by three, so the two meet without
  // overlapping.
  Corners(b, 0, 9, pal::Gold, pal::NightDeep);
  // (32,41) movement mark: blue wash with a thin border
  Dither(b, 33, 42, 63, 72, 0x5A9AE0);
  // The border follows the wash so that its line is solid rather than broken by the chequer.
  Frame(b, 33, 42, 63, 72, 0x3A6AB0, 1);
  // (64,41) skill-range mark: red wash
  Dither(b, 65, 42, 95, 72, 0xE05A4A);
  Frame(b, 65, 42, 95, 72, pal::Blood, 1);
  // (64,9) target mark: a red-gold crosshair ring with corners
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // The centre 15.5 lies between the four middle pixels, which keeps the ring symmetric in an
      // even-sized tile. Pixel (15,5) has radius 10.5 and takes the dark inner colour, while
      // (15,4) at 11.5 takes the lighter outer one.
      const double r = std::hypot(x - 15.5, y - 15.5);
      if (r > 9.5 && r < 12.5) b.SetPixel(64 + x, 9 + y, r < 11 ? pal::Blood : 0xE05A4A);
    }
  for (int i = 0; i < 7; ++i) {
    // Each tick is two pixels wide to straddle the same centre and runs from offset 1 to 7, or 24
    // to 30 on the far side. The ticks come after the ring because they cross it.
    b.SetPixel(64 + 15, 9 + i + 1, pal::Gold), b.SetPixel(64 + 16, 9 + i + 1, pal::Gold);
    b.SetPixel(64 + 15, 9 + 30 - i, pal::Gold), b.SetPixel(64 + 16, 9 + 30 - i, pal::Gold);
    b.SetPixel(64 + i + 1, 9 + 15, pal::Gold), b.SetPixel(64 + i + 1, 9 + 16, pal::Gold);
    b.SetPixel(64 + 30 - i, 9 + 15, pal::Gold), b.SetPixel(64 + 30 - i, 9 + 16, pal::Gold);
  }
  // Ring and ticks are outlined together, once both are in place. The ticks leave the tile's
  // outermost pixel free for this line.
  OutlineKeyed(b, 64, 9, 96, 41, pal::NightDeep);
  // (32,9) done mark: a grey veil over the unit and a small seal in the corner
  Dither(b, 32, 9, 64, 41, pal::Night);
  // The seal is solid and painted over the veil, a nine-pixel square with a seven-pixel light
  // face.
  FillBox(b, 32 + 22, 9 + 1, 32 + 31, 9 + 10, pal::StoneDark);
  FillBox(b, 32 + 23, 9 + 2, 32 + 30, 9 + 9, pal::StoneLight);
  // The row offsets come out as 4, 5, 5, 4, which makes a shallow V on the seal.
  for (int i = 0; i < 4; ++i) b.SetPixel(32 + 24 + i, 9 + 5 + (i < 2 ? i : 3 - i) - 1, pal::Night);
  out.Save("num", b, true);
}

// The turn banners: the party's turn and its motto, the enemy's and theirs.
constexpr Words<4> kTurnWords = {{
    {"味方の手番", "灯のもとに", "敵の手番", "霧が動く"},
    {"Your Turn", "by lantern light", "Enemy Turn", "the Mist moves"},
}};

void BuildTurn(Out& out, Lang lang) {
  const auto& w = Pick(kTurnWords, lang);
  Bitmap b(150, 150);
  Fill(b, kKey);
  auto banner = [&](int y, TColor body, TColor body2, TColor edge, TColor ink, const std::string& word,
                    const std::string& sub) {
    // a ribbon with notched ends
    for (int j = 0; j < 75; ++j)
      for (int i = 0; i < 150; ++i) {
        const int dj = std::abs(j - 37);
        const bool tail = (i < 14 && dj < 22 && i > (22 - dj) / 2) || (i >= 136 && dj < 22 && 149 - i > (22 - dj) / 2);
        const bool main = i >= 12 && i < 138 && j >= 8 && j < 67;
        if (!main && !tail) continue;
        TColor c = tail ? Shade(body2, 0.8) : Mix(body, body2, j / 75.0);
        if (main && (j < 11 || j >= 64 || i < 15 || i >= 135)) c = edge;
        b.Row(y + j)[i] = c;
      }
    TextCentred(b, 12, y + 10, 138, y + 52, word, FitSize(word, 112, 20), ink);
    TextCentred(b, 12, y + 44, 138, y + 64, sub, 10, ink);
    OutlineKeyed(b, 0, y, 150, y + 75, pal::NightDeep);
  };
  banner(0, pal::Parchment, pal::ParchmentDark, pal::Gold, pal::Ink, w[0], w[1]);
  banner(75, pal::SlateLight, pal::Slate, pal::Haze, pal::Mist, w[2], w[3]);
  out.Save("turn", b, true, lang);
}

void BuildPanel(Out& out) {
  Bitmap b(640, 128);
  Panel(b, 0, 0, 640, 128, 0x25304A, pal::NightDeep);
  // the face window at (10,14) in the panel
  Frame(b, 7, 11, 113, 117, pal::NightDeep, 1);
  Frame(b, 8, 12, 112, 116, pal::Gold, 1);
  Frame(b, 9, 13, 111, 115, pal::NightDeep, 1);
  // The opening is 100x100, and the three frames around it step outward one pixel at a time.
  // Moving the face window means moving all four boxes together.
  FillBox(b, 10, 14, 110, 114, pal::Night);
  // a faint divider before the text
  for (int y = 16; y < 112; ++y) b.SetPixel(128, y, Mix(pal::Night, pal::AmberDark, 0.6));
  out.Save("wk", b, false);
}

// The backdrop and rays are painted first, and the bands and scene window then cover what they
// need. The rays are two-pixel diagonals every 24 pixels, kept to rows 120 to 359 and to the
// columns beside the window.
void BuildBattleFrame(Out& out) {
  Bitmap b(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double n = Fbm(x / 50.0, y / 50.0, 91, 3);
      b.Row(y)[x] = Mix(pal::NightDeep, pal::Slate, 0.25 + 0.4 * n);
    }
  // diagonal lantern-light rays toward the centre
  for (int y = 120; y < 360; ++y)
    for (int x = 0; x < 640; ++x)
      if ((x + y) % 24 < 2 && (x < 195 || x > 445)) b.Row(y)[x] = Mix(b.Row(y)[x], pal::AmberDark, 0.25);
  // top band: attacker face at (10,10), shout at (145,13)
  Panel(b, 2, 2, 638, 116);
  Frame(b, 7, 7, 113, 113, pal::Gold, 1);
  // The opening is 104 pixels square, which leaves two dark pixels around a 100-pixel face at
  // (10,10). The lower face at (530,370) has the same margin.
  FillBox(b, 8, 8, 112, 112, pal::Night);
  // bottom band: reaction at (14,373), face at (530,370)
  Panel(b, 2, 364, 638, 478);
  Frame(b, 527, 367, 633, 473, pal::Gold, 1);
  FillBox(b, 528, 368, 632, 472, pal::Night);
  // the scene window at (200,120), 240x240
  Frame(b, 194, 114, 446, 366, pal::NightDeep, 1);
  Frame(b, 195, 115, 445, 365, pal::AmberDark, 1);
  // The window frames are 1, 1, 2 and 2 pixels thick, so they fill the six pixels from 194 up to
  // the scene's edge at 200.
  Frame(b, 196, 116, 444, 364, pal::Gold, 2);
  Frame(b, 198, 118, 442, 362, pal::NightDeep, 2);
  FillBox(b, 200, 120, 440, 360, pal::Night);
  out.Save("btl_waku", b, false);
}

// Each chapter's number and name.
constexpr Words<12> kChapterWords = {{
    {"第一章", "灯の消えた夜", "第二章", "南への道", "第三章", "燃える谷", "第四章", "王都", "第五章", "鍵", "第六章",
     "霧の王"},
    {"Chapter One", "The Night the Lanterns Died", "Chapter Two", "The Road South", "Chapter Three",
     "The Burning Valley", "Chapter Four", "The Capital", "Chapter Five", "The Key", "Chapter Six", "The Mist King"},
}};
constexpr int kChapterNameSize = 30;

// The cards' title area: the chapter's number above its name, on the part
// of the background the game puts them over.
void BuildChapterTitles(Out& out, const Bitmap& card, Lang lang) {
  const auto& w = Pick(kChapterWords, lang);
  for (int c = 0; c < 6; ++c) {
    Bitmap t(380, 85);
    for (int y = 0; y < 85; ++y)
      for (int x = 0; x < 380; ++x) t.Row(y)[x] = card.Pixel(x, 120 + y);
    const std::string name = w[2 * c + 1];
    Text(t, 40, 6, w[2 * c], 14, pal::Gold);
    // A long name is set smaller, on the line a full-size one takes.
    const int size = FitSize(name, 380 - 40 - 16, kChapterNameSize);
    const int y = 28 + (TextH(name, kChapterNameSize) - TextH(name, size)) / 2;
    TextEdged(t, 40, y, name, size, pal::Parchment, pal::NightDeep);
    char file[16];
    std::snprintf(file, sizeof file, "sub_%02d", c + 1);
    out.Save(file, t, false, lang);
  }
}

void BuildChapterCards(Out& out) {
  Bitmap card(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double d = std::hypot(x - 190.0, y - 160.0) / 520.0;
      const double n = Fbm(x / 80.0, y / 60.0, 61, 4);
      card.Row(y)[x] = Mix(Mix(0x3A2E22, pal::NightDeep, std::min(1.0, d * 1.4)), pal::Slate, n * 0.25);
    }
  // a lantern hanging at the right and the river below
  Painter p(640, 480, 3);
  p.Line(470, 0, 470, 230, 2, pal::Ink);
  p.Rect(452, 230, 488, 282, pal::Ink);
  p.Rect(456, 236, 484, 276, Paint::Lit(pal::FireLight, pal::Amber, 456, 236, 484, 276));
  p.Poly({{446, 230}, {470, 214}, {494, 230}}, pal::Ink);
  p.ResolveOver(card, 0, 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double d = std::hypot(x - 470.0, y - 256.0) / 200.0;
      if (d < 1) card.Row(y)[x] = Mix(card.Row(y)[x], pal::Amber, 0.35 * (1 - d) * (1 - d));
    }
  for (int y = 380; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const double w = Noise(x / 40.0, y / 2.0, 63), t = (y - 380) / 100.0;
      card.Row(y)[x] = Mix(card.Row(y)[x], pal::WaterAbyss, 0.2 + 0.4 * t);
      if (w > 0.8 && std::abs(x - 470) < 60 + 200 * t) card.Row(y)[x] = Mix(card.Row(y)[x], pal::Amber, 0.25 * (1 - t));
    }
  // gold rules above and below the title area (0,120)-(380,205)
  FillBox(card, 30, 110, 400, 112, pal::AmberDark);
  FillBox(card, 30, 214, 400, 216, pal::AmberDark);
  out.Save("sub_00", card, false);
  for (Lang lang : {Lang::Ja, Lang::En}) BuildChapterTitles(out, card, lang);
}

// The amount is the share of night blue mixed in. BuildTitle calls this on one-row boxes to make a
// gradient, from 0.75 at the top to about 0.2 at the bottom.
void Darken(Bitmap& b, int l, int t, int r, int bt, double amount) { Tint(b, l, t, r, bt, pal::NightDeep, amount); }

// The game's name, its subtitle and the small mark in the corner.
constexpr Words<3> kTitleWords = {{
    {"ヴェルモラ", "― 灯守の剣 ―", "Velmora"},
    {"VELMORA", "Sword of the Wardens", ""},
}};

void BuildTitle(Out& out, Lang lang) {
  const auto& w = Pick(kTitleWords, lang);
  Bitmap b(640, 480);
  RenderScene(b, "fort_dusk");
  // night falls from the top; the lanterns are the last light
  for (int y = 0; y < 480; ++y) Darken(b, 0, y, 640, y + 1, 0.55 * (1 - y / 480.0) + 0.2);
  // a hanging banner behind the menu (items at x 297..348, y 240..383)
  for (int y = 224; y < 414; ++y)
    for (int x = 262; x < 378; ++x) {
      const int fromBottom = 414 - y, fromEdge = std::min(x - 262, 377 - x);
      if (fromBottom < 20 && fromEdge < 20 - fromBottom) continue;  // the pointed foot
      const bool edge = fromEdge < 3 || y < 227;
      b.Row(y)[x] = edge ? (fromEdge == 1 || y == 225 ? pal::Gold : pal::AmberDark)
                         : Mix(b.Row(y)[x], Mix(pal::Slate, pal::NightDeep, (y - 224) / 190.0), 0.85);
    }
  FillBox(b, 254, 218, 386, 224, pal::EarthDark);  // the pole
  FillBox(b, 254, 218, 386, 219, pal::EarthLight);
  TextEdged(b, (640 - TextW(w[0], 44)) / 2, 60, w[0], 44, pal::Gold, pal::NightDeep);
  const std::string sub = w[1];
  TextEdged(b, (640 - TextW(sub, 16)) / 2, 130, sub, 16, pal::Parchment, pal::NightDeep);
  if (lang == Lang::En) {
    // The subtitle between two rules, as the Japanese one between its dashes.
    const int l = (640 - TextW(sub, 16)) / 2, r = l + TextW(sub, 16), y = 130 + TextH(sub, 16) / 2;
    for (int x0 : {l - 24, r + 8}) {
      FillBox(b, x0 - 1, y - 2, x0 + 17, y + 1, pal::NightDeep);
      FillBox(b, x0, y - 1, x0 + 16, y, pal::Parchment);
    }
  }
  const std::string corner = w[2];
  if (!corner.empty()) Text(b, 640 - TextW(corner, 10) - 12, 480 - 18, corner, 10, pal::Haze);
  out.Save("title", b, false, lang);
}

void BuildQuestion(Out& out, const std::string& name, const std::string& question, const std::string& note, Lang lang) {
  Bitmap b(640, 480);
  RenderScene(b, "camp_night");
  Darken(b, 0, 0, 640, 480, 0.55);
  // the left column: question, then the answers the game draws at y 200
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      b.Row(y)[x] = Mix(b.Row(y)[x], pal::NightDeep, 0.15 + 0.75 * std::max(0.0, 1 - x / 340.0));
  TextEdged(b, 20, 140, question, 20, pal::Gold, pal::NightDeep);
  Text(b, 20, 250, note, 12, pal::HazeLight);
  FillBox(b, 20, 178, 300, 179, pal::AmberDark);
  FillBox(b, 20, 238, 300, 239, pal::AmberDark);
  out.Save(name, b, false, lang);
}

// The save and load prompts: each one's question and the note below it.
constexpr Words<4> kQuestionWords = {{
    {"セーブしますか？", "記録はひとつだけ。上書きされます。", "ロードしますか？", "記録したところから旅を続けます。"},
    {"Save the game?", "There is one record only: saving replaces it.", "Load the game?",
     "The journey goes on from the last record."},
}};

void BuildQuestions(Out& out, Lang lang) {
  const auto& w = Pick(kQuestionWords, lang);
  BuildQuestion(out, "hozon", w[0], w[1], lang);
  BuildQuestion(out, "yomidasi", w[2], w[3], lang);
}

// The settings screen's heading and the small line under it.
constexpr Words<2> kSettingsWords = {{
    {"設定", "SETTINGS"},
    {"Settings", "SCREEN  MUSIC  SOUND"},
}};

void BuildSettings(Out& out, Lang lang) {
  const auto& w = Pick(kSettingsWords, lang);
  Bitmap b(200, 100);
  VGradient(b, 0, 0, 200, 100, pal::Slate, pal::NightDeep);
  TextEdged(b, 20, 22, w[0], 28, pal::Gold, pal::NightDeep);
  Text(b, 22, 64, w[1], 10, pal::Haze);
  FillBox(b, 20, 80, 190, 81, pal::AmberDark);
  FillBox(b, 0, 98, 200, 100, pal::NightDeep);
  out.Save("sette", b, false, lang);
}

// The battle-start card's word and the line under it.
constexpr Words<2> kBattleStartWords = {{
    {"出陣", "戦闘開始"},
    {"To Battle", "Battle begins"},
}};

void BuildBattleStart(Out& out, Lang lang) {
  const auto& w = Pick(kBattleStartWords, lang);
  Bitmap b(640, 480);
  Fill(b, pal::NightDeep);
  Parchment(b, 80, 60, 560, 420, 71);
  Frame(b, 80, 60, 560, 420, pal::Ink, 2);
  Frame(b, 88, 68, 552, 412, pal::AmberDark, 1);
  // two crossed swords
  Painter p(640, 480, 3);
  for (int s = -1; s <= 1; s += 2) {
    const double x0 = 320 - s * 150, y0 = 110, x1 = 320 + s * 110, y1 = 330;  // tip to guard
    const double dx = (x1 - x0) / 280.0 * 1.0, dy = (y1 - y0) / 280.0;
    p.Line(x0, y0, x1, y1, 11, pal::StoneDark);
    p.Line(x0, y0, x1, y1, 8, Paint::Lit(pal::White, pal::Stone, 200, 110, 440, 330));
    p.Line(x1 - dy * 30, y1 + dx * 30, x1 + dy * 30, y1 - dx * 30, 8, pal::AmberDark);  // the guard across the blade
    p.Line(x1, y1, x1 + dx * 50, y1 + dy * 50, 8, pal::Ink);                            // the grip
    p.Ellipse(x1 + dx * 56, y1 + dy * 56, 8, 8, pal::Gold);                             // the pommel
  }
  p.ResolveOver(b, 0, 0);
  TextEdged(b, (640 - TextW(w[0], 48)) / 2, 190, w[0], 48, pal::Blood, pal::Parchment);
  TextCentred(b, 80, 300, 560, 340, w[1], 16, pal::Ink);
  out.Save("btlset", b, false, lang);
}

void BuildEnding(Out& out, const std::string& name, const std::string& place, const std::string& word, TColor ink,
                 double dark, Lang lang) {
  Bitmap b(640, 480);
  RenderScene(b, place);
  Darken(b, 0, 0, 640, 480, dark);
  FillBox(b, 0, 200, 640, 280, pal::NightDeep);
  Tint(b, 0, 196, 640, 200, pal::Gold, 0.6);
  Tint(b, 0, 280, 640, 284, pal::Gold, 0.6);
  TextEdged(b, (640 - TextW(word, 44)) / 2, 240 - TextH(word, 44) / 2, word, 44, ink, pal::NightDeep);
  out.Save(name, b, false, lang);
}

// The battle's end: the victory card's word and the defeat card's.
constexpr Words<2> kEndingWords = {{
    {"勝利", "敗北"},
    {"Victory", "Defeat"},
}};

}  // namespace

void BuildInterface(Out& out) {
  BuildDigits(out);
  BuildPanel(out);
  BuildBattleFrame(out);
  BuildChapterCards(out);
  // The pictures with words, in both editions.
  for (Lang lang : {Lang::Ja, Lang::En}) {
    BuildSelect(out, lang);
    BuildTurn(out, lang);
    BuildTitle(out, lang);
    BuildQuestions(out, lang);
    BuildSettings(out, lang);
    BuildBattleStart(out, lang);
    const auto& ending = Pick(kEndingWords, lang);
    BuildEnding(out, "kati", "dawn", ending[0], pal::Gold, 0.1, lang);
    BuildEnding(out, "make", "mist_lake", ending[1], pal::Blood, 0.45, lang);
  }
}

}  // namespace art
