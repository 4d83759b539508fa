// The shell's state: which screen runs, the progress counters, the
// settings and options, the frame and the screens' pictures, the random
// generator and the keyboard's pointer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "battle/Random.h"
#include "platform/Bitmap.h"

struct ShellState {
  // Game path of the executable's folder, ending in '\' (FormCreate).
  std::string ExeDir;
  // The screen or sequence now running, one of gs::Code (app/GameStates.h).
  // Written by whichever handler moves the game on: title, settings, save and
  // load, the story interpreter, the battle commands and turn phases.
  int32_t GameState = 0;
  // 1: the frame loop copies BackBuffer to the window at the end of the
  // frame; 0 skips that one copy, set by a handler that has just drawn
  // straight to the window (battle commands and scene). FrameLoop resets it.
  uint8_t PresentFrame = 1;
  // 1 while a story page waits for a click (story/Message.cpp sets it, the
  // click and double-click handlers clear it).
  uint8_t WaitingForClick = 0;
  // 1 while the right button is held in a story scene: pages go by without
  // waiting (Mouse.cpp and Keys.cpp set and clear it).
  uint8_t Skipping = 0;
  // Progress counters, saved and loaded: the chapter and the scenario the
  // story interpreter is on (story/Scenario.cpp counts them up), and the
  // stage of the last battle set up (battle/Setup.cpp). New game and loading
  // set all three.
  int32_t ChapterNo = 0, ScenarioNo = 0, StageNo = 0;
  // A flag of three unrelated uses, each in its own states:
  // - settings opened from battle: 1 once the music entry was clicked, so
  //   "RETURN" restarts or stops the battle music (Settings.cpp, cleared by
  //   the battle menu before it opens the settings);
  // - the save point's resume kind: 1 = a battle follows, 2 = a story scene
  //   follows; written into the save and read back by LoadGame (SaveLoad.cpp);
  // - the enemy decision: 1 when the candidate looked at can be attacked from
  //   where the enemy may go (EnemyDecision leaves the last candidate's
  //   answer in it).
  int32_t ScratchFlag = 0;
  // Two uses:
  // - on the menus (title, settings, save and load, the battle's menus and
  //   skill list): the item under the pointer, written by the screen's frame
  //   or hit test and read by its click handler (0 or Nothing for none);
  // - in the enemy phase: the party unit the acting enemy aims at, written by
  //   EnemyDecision (battle/AttackScene.cpp).
  int32_t HoverItem = 0;

  // The four settings, read from the config at start-up (Config.cpp), changed
  // on the settings screen and written back at the end:
  uint8_t FullScreen = 0;   // 1 full screen, 0 window (Display.cpp too)
  int32_t MidiMode = 2;     // 0 no music, 1 the "gm" track set, 2 the plain set
  uint8_t SoundOn = 1;      // 1 plays the sound effects
  uint8_t AnimationOn = 1;  // 1 shows the battle scene of each attack

  // The display mode before full screen changed it, to restore at the end
  // (Display.cpp).
  int32_t SavedWidth = 0, SavedHeight = 0;

  plat::Bitmap BackBuffer;  // the 640x480 frame every screen draws into
  plat::Bitmap FaceSheet;   // the cast's faces, 100x100 cells (story/Scenario.cpp)
  plat::Bitmap PanelFrame;  // the battle's status panel background (FormCreate)
  // Each screen's picture, loaded when it opens and dropped when it closes
  // (Title.cpp, Settings.cpp, SaveLoad.cpp).
  std::unique_ptr<plat::Bitmap> TitlePicture;
  std::unique_ptr<plat::Bitmap> SettingsPicture;
  std::unique_ptr<plat::Bitmap> SaveLoadPicture;
  // The language the pictures with words were loaded in (gfx/Pictures.cpp).
  int PicturesLanguage = 0;

  // The game's random numbers, seeded from the clock in FormCreate; drawn by
  // the level-up gains (rules/Experience.cpp) and the enemy table (battle/Tables.cpp).
  RandomGen Random;
  // True while a track plays that should restart when it ends; false after
  // a stop, so the stop's own notice is ignored (Music.cpp).
  bool MusicNotify = false;

  // Options of their own file, beside the config (app/Options.cpp reads
  // and writes them; Keys.cpp changes the window scale). The members
  // after TacticalInfo are additions to the designed game: MakeDesigned()
  // gives each its designed value (the addition off), and with all of
  // them there the game plays exactly as designed.
  struct TOptions {
    // The largest window factor the file may ask for.
    static constexpr int kMaxWindowScale = 16;

    int WindowScale = 1;                  // window factor, 1 = 640x480
    bool FullScreenIntegerScale = false;  // full screen at a whole factor
    bool FastEnemyPhase = false;          // the enemy phase always at 4x pace
    bool PauseAudioWhenHidden = true;     // audio pauses while the window is hidden
    bool TacticalInfo = false;            // damage forecasts, move costs, skill shapes

    // Every addition below at its designed value, whatever the lines say.
    bool Classic = false;
    // A lost battle is not a lost game.
    bool Rewind = true;            // Backspace: the party's phase back a turn
    bool RetryAfterDefeat = true;  // after a defeat: retry the battle or the title
    bool Suspend = true;           // closing during a battle keeps it to resume
    bool ChapterSaves = true;      // the save prompt keeps a copy per battle reached
    // What the player is told.
    bool ClearPrompts = true;  // arrows pick the answer in their direction; a default is lit
    bool SaveNotice = true;    // "saved" after the save prompt's yes
    bool GoalLine = true;      // the battle's win and lose conditions shown
    bool HitPointBars = true;  // a bar under every unit on the map
    int EndTurn = 1;           // all units acted: 0 nothing, 1 ask to end the turn, 2 end it
    bool SkillPower = true;    // a skill's power in the skill list
    bool LevelUpGains = true;  // the gains of a level shown after its line
    bool OptionsHint = true;   // the title's small hint naming the options key
    // Sound and reading.
    int MusicVolume = 100;    // percent
    int SoundVolume = 100;    // percent
    int TextSpeed = 0;        // 0 the line pause as designed, 1 faster, 2 the whole page at once
    int AutoSpeed = 1;        // auto mode's pace: 0 slow, 1 normal, 2 fast
    bool SkipUnread = false;  // racing goes through unread pages too
    // Display, input and language.
    int FullScreenFilter = 1;  // at a factor not whole: 0 nearest, 1 sharp bilinear
    bool Controller = true;    // game controllers answered
    int Language = 0;          // 0 Japanese, 1 English (velmora.ini: ja, en)
    bool MarkOutlines = true;  // an outline around the move and range marks

    // The additions at their designed values, the other options kept.
    void MakeDesigned();
  } Options;
  // Where LoadOptions starts before it reads the file: false (every
  // headless and test game) starts from the designed game; the real
  // program and recordings made by it set true for the player's
  // defaults (the additions on).
  bool PlayerDefaults = false;
  // The language the player's environment asks for (0 Japanese, 1
  // English): where Language starts with the player's defaults only; a
  // Language line in velmora.ini wins.
  int PlayerLanguage = 0;
  // A change of the options could not be written to velmora.ini, and the
  // window has said so (once a session: later ones fail alike).
  bool OptionsUnsavedTold = false;

  // Keyboard play (app/Keys.cpp). The arrow keys place a pointer of their
  // own, which stands in for the mouse until the mouse moves.
  bool KeyPointer = false;                             // the keys' pointer stands in for the mouse
  int32_t KeyPointerX = 0, KeyPointerY = 0;            // where it stands, in client pixels
  int32_t KeyPointerMouseX = 0, KeyPointerMouseY = 0;  // where the mouse stood then
  bool KeyPointerFresh = false;                        // moved since the last frame drew its hover
  int32_t KeyPointerState = 0;                         // the game state it was placed in
  bool ConfirmPending = false;                         // Enter waits for that frame
  bool RaceKeyHeld = false;                            // Ctrl
  bool RightHeld = false;                              // the right button

  // The short notice shown now (app/Notice.cpp), empty for none, and the
  // tick it goes at; where it was last drawn on the window's picture, what
  // it covered there and what it looked like.
  std::string NoticeText;
  uint32_t NoticeUntil = 0;
  bool NoticeOnScreen = false;
  int32_t NoticeLeft = 0, NoticeTop = 0;
  plat::Bitmap NoticeUnder, NoticeDrawn;

  // The options screen (app/OptionsScreen.cpp): the page shown (the
  // options' pages, then the keys) and the screen it goes back to.
  int32_t OptionsPage = 0;
  int32_t OptionsReturn = 0;
};
