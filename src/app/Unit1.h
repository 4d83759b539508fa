// The main window: every field of the game and every operation on it.
//
// One object, Form1, holds all state as plain fields. Its member functions
// are split into files by subsystem: app/ (shell), story/ (scenes), gfx/
// (drawing helpers), battle/ (battle data and play), ai/ (enemy turns).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/GameStates.h"
#include "battle/Data.h"
#include "platform/Platform.h"

using plat::Bitmap;

// The game's random generator: state := state * 22695477 + 1 (mod 2^32);
// a draw is (state >> 16) & 0x7FFF.
struct RandomGen {
  uint32_t State = 0;
  int Draw() {
    State = State * 22695477u + 1u;
    return int((State >> 16) & 0x7FFF);
  }
  int R(int n) { return Draw() % n; }  // callers never pass n < 1
  void Seed(uint32_t s) {
    State = s;
    Draw();
  }
};

// Face cell chosen by a script: row and column of FaceSheet's 100x100 grid.
struct TFaceCell {
  int Row = 0;
  int Column = 0;
};

// Thrown out of a story scene when a script line cannot be executed; the
// message names the file and the line.
class ScriptError : public plat::Error {
 public:
  using plat::Error::Error;
};

class TForm1 : public plat::EventSink {
 public:
  explicit TForm1(plat::Host& host);
  ~TForm1() override;

  plat::Host& Host;  // the machine: window, input, files, sound (set once)

  // ===== shell (app/) =====================================================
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
  //   where the enemy may go (the ai/ReachMaps.cpp checks raise it,
  //   ai/Decision.cpp clears it before each candidate).
  int32_t ScratchFlag = 0;
  // Two uses:
  // - on the menus (title, settings, save and load, the battle's menus and
  //   skill list): the item under the pointer, written by the screen's frame
  //   or hit test and read by its click handler (0 or Nothing for none);
  // - in the enemy phase: the party unit the acting enemy aims at, written by
  //   EnemyDecision (ai/Decision.cpp).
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

  Bitmap BackBuffer;  // the 640x480 frame every screen draws into
  Bitmap FaceSheet;   // the cast's faces, 100x100 cells (story/Scenario.cpp)
  Bitmap PanelFrame;  // the battle's status panel background (FormCreate)
  // Each screen's picture, loaded when it opens and dropped when it closes
  // (Title.cpp, Settings.cpp, SaveLoad.cpp).
  std::unique_ptr<Bitmap> TitlePicture;
  std::unique_ptr<Bitmap> SettingsPicture;
  std::unique_ptr<Bitmap> SaveLoadPicture;

  // The game's random numbers, seeded from the clock in FormCreate; drawn by
  // the level-up gains (battle/Outcome.cpp).
  RandomGen Random;
  // True while a track plays that should restart when it ends; false after
  // a stop, so the stop's own notice is ignored (Music.cpp).
  bool MusicNotify = false;

  // Start-up and window (app/StartUp.cpp, app/Config.cpp)
  void FormCreate();
  void FormDestroy();
  void LoadConfig();
  void SaveConfig();
  std::string ConfigPath() const;

  // Frame loop and mouse (app/FrameLoop.cpp, app/Mouse.cpp)
  void FrameLoop() override;
  void Image1Click() override;
  void Image1DblClick() override;
  void Image1MouseDown(plat::MouseButton b) override;
  void Image1MouseUp(plat::MouseButton b) override;
  void HandlerAbandoned(bool outermost) override;
  void GetClientMouse(int& x, int& y);
  // The item of the screen now shown under client point (x, y), by the same
  // hit boxes its frame uses (0 or Nothing for none, as the screen counts).
  int ItemUnderPointer(int x, int y);

  // Title (app/Title.cpp)
  void ShowLogo();
  void InitTitle();
  void DrawTitle();
  static int TitleItemAt(int x, int y);
  void TitleClick();
  void ReturnToTitleFromBattle();

  // Settings (app/Settings.cpp)
  void OpenSettings();
  void DrawSettings();
  int SettingsItemAt(int x, int y);
  void SettingsClick();

  // Display mode (app/Display.cpp)
  // Window <-> full screen, as "SCREEN" on the settings screen does it.
  void ToggleFullScreen();
  bool SetDisplayMode(int w, int h);
  bool RestoreDisplayMode();
  void ApplyFullScreenWindow();
  void ApplyWindowedWindow();

  // Options of their own file, beside the config (app/Options.cpp reads
  // and writes them; Keys.cpp changes the window scale)
  struct TOptions {
    int WindowScale = 1;                  // window factor, 1 = 640x480
    bool FullScreenIntegerScale = false;  // full screen at a whole factor
    bool FastEnemyPhase = false;          // the enemy phase always at 4x pace
    bool PauseAudioWhenHidden = true;     // audio pauses while the window is hidden
    bool TacticalInfo = false;            // damage forecasts, move costs, skill shapes
  } Options;
  std::string OptionsPath() const;
  void LoadOptions();
  void SaveOptions();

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
  void KeyDown(plat::Key k) override;
  void KeyUp(plat::Key k) override;
  void MoveKeyPointer(plat::Key k);
  void PlaceKeyPointer(int x, int y);
  void ConfirmKey();
  void ChangeWindowScale(int step);

  // Music and sounds (app/Music.cpp)
  std::string MusicFileName(const std::string& track) const;
  void PlayMusic(const std::string& track);
  void StopMusic();
  void MPNotify(bool success) override;
  void PlaySoundSync(const std::string& path);
  void PlaySoundAsync(const std::string& path);

  // Saving and loading (app/SaveLoad.cpp)
  void OpenSaveScreen();
  void OpenLoadScreen();
  void DrawSaveLoadScreen();
  int AnswerAt(int x, int y);
  void SaveGame();
  void LoadGame();
  void SaveScreenClick();
  void LoadScreenClick();
  std::string SavePath() const;

  // ===== drawing helpers (gfx/) ===========================================
  static std::string ZeroPad(std::string text, int width);
  void LoadKeyedPair(Bitmap& orLayer, Bitmap& andLayer, const std::string& path);
  static void DrawKeyed(Bitmap& dest, const Bitmap& orLayer, const Bitmap& andLayer, int x, int y, int w, int h, int sx,
                        int sy);
  void Present();
  void PumpUntil(uint32_t deadline);
  // UTF-8 literal of the game's own text to Shift-JIS.
  static std::string SJ(const char* utf8);

  // ===== story (story/) ===================================================
  // Where the story page's next line goes (story/Message.cpp).
  int32_t TextX = 0, TextY = 0;
  // The face shown in the message panel: chosen by the script
  // (story/Scenario.cpp), swapped for a past page's in the text history
  // (story/Message.cpp).
  TFaceCell FaceCell;
  // The scene's background picture, set by the script (story/Scenario.cpp).
  std::unique_ptr<Bitmap> BackgroundPicture;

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
  void PageText(int x, int y, const std::string& text);
  void DrawHistoryPage(const Bitmap& waiting, int back);

  void RunScenario();
  void ShowChapterCard();
  void DrawMessagePanel();
  // Returns the index of the page's last line, or -1 when the application is closing.
  int ShowTextPage(const std::vector<std::string>& script, int index);
  std::string WrapLine(const std::string& line);

  void ShowPicture(const Bitmap& p);
  void FadeToBlack(const Bitmap& p);
  void FadeFromBlack(const Bitmap& p);
  void FadeToWhite(const Bitmap& p);
  void FadeFromWhite(const Bitmap& p);
  void StripsToBlack();
  void StripsReveal(const Bitmap& p);
  void ShutterToBlack();
  void BandsSlideIn(const Bitmap& p);
  void DissolveToBlack(Bitmap& p);
  void DissolveReveal(const Bitmap& p);

  // ===== battle data (battle/) ============================================
  // The 20x11 map, one byte a tile, from the stage files (battle/Setup.cpp):
  Grid TerrainGrid = {};  // terrain code of each tile
  // The unit on each tile, Nothing if none: its kind, and its slot in Units.
  // The deployment file fills KindGrid; moves, undos and defeats keep both
  // up to date (battle/Commands.cpp, battle/Frame.cpp, ai/Decision.cpp).
  Grid KindGrid = {};
  Grid UnitGrid = {};
  // 1 on the tiles a move or skill can reach, as last computed by
  // battle/Reach.cpp (and ai/ReachMaps.cpp, which marks it for the enemy).
  Grid ReachGrid = {};
  Grid AiGrid = {};  // 1 on the tiles an enemy's walk has visited (ai/Decision.cpp)

  PDATA Roster[8];   // the party between battles (Tables.cpp, battles, loading)
  PDATA Units[30];   // every unit of the battle: party first, then the enemies
  ADATA Skills[50];  // the skill table (Tables.cpp)

  int32_t MapPictureNo = 0;   // the stage's map picture number (Setup.cpp)
  int32_t BattleMusicNo = 0;  // the stage's battle track (Setup.cpp)
  int32_t UnitCount = 0;      // slots of Units in use (Setup.cpp)
  // Units left standing on each side (Setup.cpp counts them, battle/Frame.cpp
  // counts them down as units fall).
  int32_t PlayerAlive = 0;
  int32_t EnemyAlive = 0;
  // Two uses: in the party phase the unit chosen on the map (battle/Frame.cpp
  // and Commands.cpp); in the enemy phase the target of the acting enemy
  // (ai/Decision.cpp).
  int32_t CurrentUnit = 0;
  // The skill slot (0-3) of CurrentUnit's list being used: the one picked in
  // the skill list (Commands.cpp), or 0 for an enemy (ai/Decision.cpp).
  int32_t ChosenSlot = 0;
  // Two uses: in the party phase the tile the chosen unit stood on before
  // its move, for undoing it (Commands.cpp); in the enemy phase the tile the
  // acting enemy attacks (ai/Decision.cpp).
  int32_t MoveFromX = 0, MoveFromY = 0;
  // The tile under the pointer, written by every battle frame
  // (battle/Frame.cpp) and read by the clicks; Commands.cpp keeps the chosen
  // destination in it while the action menu is open.
  int32_t CursorTileX = 0, CursorTileY = 0;
  int32_t ActingEnemy = 0;  // slot of the enemy acting now (battle/Frame.cpp; Commands.cpp resets it)
  // Frame counter of the timed states: the banners' x position (30 and 31
  // count it down from 640), and the frames shown so far of the enemy
  // phase's steps, the result numbers, defeats and the level-up message
  // (battle/Frame.cpp; Commands.cpp, Scene.cpp and SaveLoad.cpp start it).
  int32_t PhaseTimer = 0;
  // 0-9, counted by every battle frame: the units' sprites show their first
  // picture below 5 and their second from 5 (battle/Frame.cpp).
  int32_t SpriteFrame = 0;
  // Two uses: in the party phase 1 when the pointer is on a menu entry or a
  // target is marked this frame (battle/Frame.cpp; Commands.cpp clears it);
  // in the enemy phase 1 when the acting enemy ends in reach of its target
  // and attacks (ai/Decision.cpp).
  uint8_t ChoiceFlag = 0;
  // 1 when the last party action gained a level, and 1 when that level
  // brought a new skill (battle/Outcome.cpp; Scene.cpp clears them).
  uint8_t LevelUpFlag = 0;
  uint8_t NewSkillFlag = 0;

  // The last action's results, written by battle/Scene.cpp and drawn by
  // the result and defeat states of battle/Frame.cpp:
  int32_t HitCount = 0;           // units hit
  int32_t HitUnit[16] = {};       // their slots
  std::string HitText[16];        // the number shown over each
  int32_t HitDigitX[3][16] = {};  // each digit's position, rising as it shows
  int32_t HitDigitY[3][16] = {};
  int32_t DefeatedCount = 0;      // units it felled
  int32_t DefeatedUnit[16] = {};  // their slots

  // The battle's pictures, loaded by battle/Setup.cpp (a mask beside each
  // keyed picture).
  std::unique_ptr<Bitmap> MapPicture;
  std::unique_ptr<Bitmap> UnitSprites, UnitSpritesMask;
  std::unique_ptr<Bitmap> SelectSheet;  // cursors, marks and menu entries
  std::unique_ptr<Bitmap> DigitSheet, DigitSheetMask;
  std::unique_ptr<Bitmap> TurnBanner, TurnBannerMask;

  // Tables (battle/Tables.cpp)
  void FillRoster();
  void FillSkills();
  void FillEnemy(int code, int x, int y, int slot);
  // True when the enemy table has statistics for kind `code` in `stage`.
  static bool EnemyRowExists(int stage, int code);

  // Set-up and stage files (battle/Setup.cpp)
  void SetupBattle();

  // Status panel (battle/Status.cpp)
  void ShowUnitStatus(int slot);

  // Turn controller (battle/Turn.cpp)
  void BattleFrame();
  void ResetActed();
  // The entry of the battle menu, action menu, skill list or title question
  // under client point (x, y), as the frame highlights it; Nothing for none.
  int BattleMenuItemAt(int x, int y);
  // Whether slot `slot` of unit `unit`'s skill list holds a skill to list.
  bool SkillListed(int unit, int slot) const;

  // Player commands (battle/Commands.cpp)
  void BattleClick();
  void BattleRightUp();

  // Reach (battle/Reach.cpp)
  void ClearReach();
  void MoveReach(int unit);
  void SkillReach(int unit, int slot);

  // The danger zone (battle/Danger.cpp): D toggles it, the middle button
  // shows it while held, in the party's phase.
  Grid DangerGrid = {};     // 1 where an enemy could strike next turn (Danger.cpp)
  bool DangerKey = false;   // toggled by D (Keys.cpp)
  bool DangerHeld = false;  // the middle button is held (Mouse.cpp)
  static constexpr uint32_t DangerTint(uint32_t c) { return ((c >> 1) & 0x7F7F7F) + 0x800000; }
  void ComputeDangerZone();
  void TintDangerZone();
  // Tactical information in the panel (battle/Tactics.cpp).
  void DrawTacticalLine(int state, int cx, int cy, bool onMap);

  // Battle scene and damage (battle/AttackScene.cpp)
  std::string ComputeDamage(int attacker, int target, int slot);
  void BattleScene(int attacker, int target, int slot);
  void ResolvePlayerAction();
  void ResolveEnemyAction(int attacker, int targetX, int targetY);

  // Victory, defeat and level-up (battle/Outcome.cpp)
  enum class Outcome { Hit, Defeated };
  void GainExp(int u, int t, Outcome outcome);
  void LevelUp(int u);
  void Victory();
  void Defeat();

  // ===== enemy AI (ai/) ===================================================
  void EnemyDecision();
  void AiCheckDiamond(int r, int x, int y);
  void AiCheckDiamondOpen(int r, int x, int y);
  void AiCheckLines(int r, int x, int y);
  void AiMarkDiamond(int r, int x, int y);
  void AiMarkLines(int r, int x, int y);
};

// The one main window of the run (set by the program entry or a test).
extern TForm1* Form1;

// Writes a small settings file of the game (the configuration, or another
// beside it) so that a kill, a full disk or a link never costs the old one:
// false (old file kept) when it cannot be written.
bool WriteSettingsFile(const std::string& gamePath, const std::vector<uint8_t>& bytes);
