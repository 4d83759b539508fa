// What the load screen offers beside the latest save: the suspended battle
// and a save kept before each battle reached (app/LoadChoices.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

struct LoadChoices {
  // Hover items: 1 and 2 are the screen's "はい" and "いいえ".
  static constexpr int kResumeItem = 3;
  static constexpr int kFirstChapterItem = 10;
  static constexpr int kMaxBattles = 40;  // the battles a chapter save is looked for

  struct ChapterSave {
    int battle = 0;      // the battle it comes before, counted from 1
    int chapter = 0;     // the chapter then
    std::string levels;  // the party's levels, roster row by row
  };
  bool suspend = false;  // a suspended battle is there to resume
  std::vector<ChapterSave> chapters;
  int shownCard = -1;  // the chapter whose card `card` holds
  std::unique_ptr<plat::Bitmap> card;
};
