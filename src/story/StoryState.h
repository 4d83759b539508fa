// What a story scene keeps between its lines: where the text goes, the
// face and the background shown, and the pages of the scene so far.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap.h"

// Face cell chosen by a script: row and column of FaceSheet's 100x100 grid.
struct TFaceCell {
  int Row = 0;
  int Column = 0;
};

struct StoryState {
  // Where the story page's next line goes (story/Message.cpp).
  int32_t TextX = 0, TextY = 0;
  // The face shown in the message panel: chosen by the script
  // (story/Scenario.cpp), swapped for a past page's in the text history
  // (story/Message.cpp).
  TFaceCell FaceCell;
  // The scene's background picture, set by the script (story/Scenario.cpp).
  std::unique_ptr<plat::Bitmap> BackgroundPicture;

  // Text history: every page of the scene so far as drawn (the waiting one
  // last), and how many pages back the wait shows now (0 = the waiting page).
  struct TPageRecord {
    TFaceCell Face;
    struct Line {
      int x, y;
      std::string text;
    };
    std::vector<Line> Lines;
  };
  std::vector<TPageRecord> PageHistory;  // story/Message.cpp records, Scenario.cpp clears
  int32_t HistoryBack = 0;               // Mouse.cpp and Keys.cpp step it

  // Auto mode: pages turn by themselves (the A key turns it on and off, any
  // other key or a click turns it off; story/Message.cpp), and what lay
  // under its mark.
  bool AutoMode = false;
  plat::Bitmap AutoMarkUnder;
  // Whether the held race goes through the page shown now (story/Message.cpp).
  bool RaceThisPage = true;

  // The pages read, per script number: bit b of byte k for the page that
  // starts at line 8k + b (story/ReadPages.cpp). Loaded with the first
  // scene that needs it; kept in the user's data folder.
  std::map<int32_t, std::vector<uint8_t>> ReadPages;
  bool ReadPagesLoaded = false;
};

// The largest read-pages file the game reads.
constexpr size_t kMaxReadPagesBytes = 256u << 10;
