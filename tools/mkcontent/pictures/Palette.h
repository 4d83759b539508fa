// The one palette of the game's pictures. Every picture takes its colours
// from here (code through the constants, text sources through the names),
// so a change of a colour here changes it everywhere.
#pragma once

#include <string>

#include "platform/Bitmap.h"

namespace art {

using plat::TColor;

namespace pal {
// Anchors of the look: Mist, lanterns, river country.
constexpr TColor Night = 0x141B2B;      // outlines, night sky
constexpr TColor Slate = 0x2E3A4F;      // Mist slate
constexpr TColor Haze = 0x6F7F99;       // Mist haze
constexpr TColor Amber = 0xE8A33D;      // lantern amber
constexpr TColor Gold = 0xF4C867;       // lantern highlight
constexpr TColor Ember = 0xB5522B;      // ember
constexpr TColor Parchment = 0xE9DDBB;  // menus, banners
constexpr TColor Ink = 0x2A2118;        // writing on parchment
constexpr TColor River = 0x4F8A5B;      // river green
constexpr TColor Reed = 0x9DB36A;       // reeds, light grass
constexpr TColor Stone = 0x8C8A80;      // stone
constexpr TColor Blood = 0x9E2B2B;      // blood, danger
constexpr TColor Skin = 0xF2D3B3;       // light skin
constexpr TColor SkinTan = 0xC99872;    // tanned skin
// Derived tones (two shades per material, light from the top left).
constexpr TColor NightDeep = 0x0B0F19;
constexpr TColor SlateLight = 0x44526B;
constexpr TColor HazeLight = 0x9AA8BF;
constexpr TColor Mist = 0xC6CEDB;
constexpr TColor AmberDark = 0xB47A22;
constexpr TColor EmberDark = 0x7E3419;
constexpr TColor ParchmentDark = 0xC9B98E;
constexpr TColor InkLight = 0x5A4632;
constexpr TColor RiverDark = 0x35603F;
constexpr TColor RiverDeep = 0x26452E;
constexpr TColor ReedLight = 0xBFD08A;
constexpr TColor StoneLight = 0xB3B1A6;
constexpr TColor StoneDark = 0x5F5E57;
constexpr TColor Earth = 0x8A6A44;
constexpr TColor EarthDark = 0x5E4630;
constexpr TColor EarthLight = 0xB08E62;
constexpr TColor Water = 0x4C7FA6;
constexpr TColor WaterLight = 0x7FB0CF;
constexpr TColor WaterDeep = 0x22466B;
constexpr TColor WaterAbyss = 0x152C48;
constexpr TColor BloodDark = 0x661A1D;
constexpr TColor SkinShade = 0xD9AE8C;
constexpr TColor SkinTanShade = 0xA3764F;
constexpr TColor White = 0xF7F4EA;
constexpr TColor Fire = 0xF2702C;
constexpr TColor FireLight = 0xFFD27A;
constexpr TColor Sickly = 0xA6D13A;  // the Mist's sickly accent (never near the key green)
constexpr TColor Violet = 0x7A4FA3;
constexpr TColor VioletDark = 0x4E3170;
}  // namespace pal

// Looks a palette colour up by its name (the constant's name in lower case)
// or reads "#RRGGBB". Throws std::runtime_error for an unknown name.
TColor PaletteColour(const std::string& nameOrHex);

}  // namespace art
