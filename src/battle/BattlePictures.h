// The battle's pictures, loaded by battle/Setup.cpp (a mask beside each
// keyed picture). Kept apart from BattleState, which holds no platform type.
#pragma once

#include <memory>

#include "platform/Bitmap.h"

struct BattlePictures {
  std::unique_ptr<plat::Bitmap> MapPicture;
  std::unique_ptr<plat::Bitmap> UnitSprites, UnitSpritesMask;
  std::unique_ptr<plat::Bitmap> SelectSheet;  // cursors, marks and menu entries
  std::unique_ptr<plat::Bitmap> DigitSheet, DigitSheetMask;
  std::unique_ptr<plat::Bitmap> TurnBanner, TurnBannerMask;
};
