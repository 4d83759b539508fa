// The main window: every field of the game and every operation on it.
//
// One object, Form1, holds all state as plain fields, grouped by subsystem
// in the state structs it derives from. Its member functions are split into
// files by subsystem: app/ (shell), story/ (scenes), gfx/
// (drawing helpers), battle/ (battle data and play); the battle's rules,
// enemy turns among them, are the rules library's (rules/).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameStates.h"
#include "app/LoadChoices.h"
#include "app/ShellState.h"
#include "battle/BattlePictures.h"
#include "battle/BattleState.h"
#include "battle/Data.h"
#include "battle/History.h"
#include "platform/Platform.h"
#include "rules/Rules.h"
#include "story/StoryState.h"

using plat::Bitmap;

// Thrown out of a story scene when a script line cannot be executed; the
// message names the file and the line.
class ScriptError : public plat::Error {
 public:
  using plat::Error::Error;
};

// The fields live in one struct per subsystem (app/ShellState.h,
// story/StoryState.h, battle/BattleState.h, battle/BattlePictures.h); TForm1
// derives from them, so every field still reads Form1->Name.
class TForm1 : public plat::EventSink, public ShellState, public StoryState, public BattleState, public BattlePictures {
 public:
  explicit TForm1(plat::Host& host);
  ~TForm1() override;

  plat::Host& Host;  // the machine: window, input, files, sound (set once)

  // ===== shell (app/) =====================================================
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

  // Options of their own file, beside the config (app/Options.cpp).
  std::string OptionsPath() const;
  void LoadOptions();
  void SaveOptions();
  // The options screen (app/OptionsScreen.cpp): opened with the options key
  // from the title and the settings screen; every option, and the keys.
  void OpenOptions();
  void CloseOptions();
  void DrawOptions();
  int OptionsItemAt(int x, int y);
  void OptionsClick();
  bool OptionsKeyDown(plat::Key k);
  std::vector<std::pair<int, int>> OptionsItemSpots() const;
  void DrawOptionsHint();
  // The options the host carries out (window scale, full screen, audio).
  void ApplyOptions();

  // Keyboard play (app/Keys.cpp).
  void KeyDown(plat::Key k) override;
  void KeyUp(plat::Key k) override;
  void MoveKeyPointer(plat::Key k);
  void PlaceKeyPointer(int x, int y);
  void ConfirmKey();
  void ChangeWindowScale(int step);
  // The answer a two-answer prompt takes on Enter with nothing under the
  // pointer (0: none), lit from the start.
  int PromptDefault() const;

  // Short notices over the window (app/Notice.cpp): text in the game's
  // encoding, shown for kNoticeMs without waiting for anything.
  static constexpr uint32_t kNoticeMs = 1500;
  void ShowNotice(const std::string& sjis);
  bool NoticeShown();
  void DrawNotice(Bitmap& screen);
  // In a wait that presents nothing: a notice whose moment has passed is
  // taken off the window, the picture under it put back.
  void ExpireNotice();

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
  // False (the player told) when the save could not be written.
  bool SaveGame();
  void LoadGame();
  void SaveScreenClick();
  void LoadScreenClick();
  std::string SavePath() const;
  // The suspended battle and the chapter saves on the load screen
  // (app/LoadChoices.cpp).
  LoadChoices LoadList;
  std::string ChapterSavePath(int battle) const;
  void KeepChapterSave(const std::vector<uint8_t>& save);
  void ListLoadChoices();
  void DrawLoadChoices();
  int LoadChoiceAt(int x, int y);
  // A spot inside each further choice, in the order the arrows go through them.
  std::vector<std::pair<int, int>> LoadChoiceSpots() const;

  // ===== drawing helpers (gfx/) ===========================================
  static std::string ZeroPad(std::string text, int width);
  void LoadKeyedPair(Bitmap& orLayer, Bitmap& andLayer, const std::string& path);
  // The file of picture `name` (as "title") in the player's language: lc_en/
  // when English and the picture has an English edition, else lc/.
  std::string PicturePath(const std::string& name) const;
  // After a change of language: the pictures with words the screens hold
  // now, read again in the new language.
  void FollowLanguage();
  static void DrawKeyed(Bitmap& dest, const Bitmap& orLayer, const Bitmap& andLayer, int x, int y, int w, int h, int sx,
                        int sy);
  void Present();
  void PumpUntil(uint32_t deadline);
  // UTF-8 literal of the game's own text to Shift-JIS.
  static std::string SJ(const char* utf8);
  // One of the game's own texts (its Japanese UTF-8 literal) in the
  // player's language, in Shift-JIS (gfx/Texts.cpp holds the English).
  std::string Text(const char* utf8) const;

  // ===== story (story/) ===================================================
  void PageText(int x, int y, const std::string& text);
  void DrawHistoryPage(const Bitmap& waiting, int back);

  void RunScenario();
  void ShowChapterCard();
  void DrawMessagePanel();
  // Returns the index of the page's last line, or -1 when the application is closing.
  int ShowTextPage(const std::vector<std::string>& script, int index);
  std::string WrapLine(const std::string& line);
  // The click wait of a page, and what auto mode and the race add to it.
  void WaitForPageClick();
  bool Racing() const { return Skipping == 1 && RaceThisPage; }
  uint32_t AutoPageDelay() const;
  void ShowAutoMark(bool on);
  // A key in a story scene: true when it was the auto key (handled).
  bool StoryKeyDown(plat::Key k);
  // The pages read (story/ReadPages.cpp).
  std::string ReadPagesPath() const;
  void LoadReadPages();
  bool PageRead(int script, int line) const;
  void MarkPageRead(int script, int line);
  bool SaveReadPages();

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
  // Tables (battle/Tables.cpp)
  void FillRoster();
  void FillSkills();
  // The names and lines of the skills, the party and the battle's units in
  // the language now chosen; nothing else about them changes.
  void RenameInLanguage();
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
  // The party's turn ends: the enemies' banner follows (the battle menu's
  // "手番終了").
  void EndPartyTurn();

  // What the battle tells beyond the designed game (battle/Guides.cpp).
  bool HasUsableSkill(int unit) const;
  // "技を使う" greyed and unanswered: the current unit has no skill to use.
  bool SkillCommandGreyed() const;
  static bool HurtLow(const PDATA& u);  // down to a quarter of its hit points
  static plat::TColor HitPointColour(const PDATA& u);
  bool AllPartyActed() const;
  // In the party phase once every party unit has acted: the battle menu
  // with "手番終了" lit (EndTurn 1) or the turn ended (EndTurn 2), once a turn.
  void OfferEndOfTurn();
  void DrawEndTurnLine();
  void DrawLevelGains();
  // A skill's power: the share of the user's attack a blow carries, in
  // percent; and that with its range, for the skill list.
  int SkillPowerPercent(int id) const;
  std::string SkillPowerText(int id) const;

  // Reach (battle/Commands.cpp)
  void ClearReach();
  void MoveReach(int unit);
  void SkillReach(int unit, int slot);

  // The danger zone (battle/Danger.cpp): D toggles it, the middle button
  // shows it while held, in the party's phase.
  static constexpr uint32_t DangerTint(uint32_t c) { return ((c >> 1) & 0x7F7F7F) + 0x800000; }
  // ComputeDangerZone works the zone out into DangerGrid; UpdateDangerZone
  // does so only when the battle changed since.
  void ComputeDangerZone();
  void UpdateDangerZone();
  std::vector<int> DangerInputs() const;
  void TintDangerZone();
  // Tactical information in the panel (battle/Tactics.cpp).
  void DrawTacticalLine(int state, int cx, int cy, bool onMap);

  // Battle scene and damage (battle/AttackScene.cpp)
  std::string ComputeDamage(int attacker, int target, int slot);
  void BattleScene(int attacker, int target, int slot);
  void ResolvePlayerAction();
  void ResolveEnemyAction(int attacker, int targetX, int targetY);

  // Victory, defeat and level-up (battle/Outcome.cpp)
  using Outcome = rules::Outcome;
  void GainExp(int u, int t, Outcome outcome);
  void LevelUp(int u);
  void Victory();
  void Defeat();

  // Entering a battle from the shell (battle/Resume.cpp): the save point's
  // battle set up with its party banner, and the way back from the settings
  // screen opened from the battle menu (the battle's text style, its music
  // restarted in the new mode when musicChanged).
  void BeginBattle();
  void ResumeBattleAfterSettings(bool musicChanged);

  // A lost battle is not a lost game (battle/Rewind.cpp, battle/Suspend.cpp).
  BattleHistory History;
  void KeepBattleStart();  // after SetupBattle: the battle as it begins
  void KeepPartyPhase();   // a party phase begins
  void KeepEnemyPhase();   // the party ends its turn: the enemies' phase begins
  // Back to the start of this party phase, or of the one before when
  // nothing was done in this one; false when there is nothing to go back to.
  bool RewindTurn();
  void DrawRewindBanner();
  // After the defeat picture: retry the battle from its start, or the title.
  void OfferRetry();
  void DrawRetryChoice();
  int RetryChoiceAt(int x, int y);
  void RetryChoiceClick();
  void RetryBattle();
  // The suspend file beside the save: written when the game closes in a
  // battle, offered by the load screen, removed once resumed.
  std::string SuspendPath() const;
  bool SuspendBattle();
  void SuspendOnClose();
  bool ResumeSuspended();

  // ===== enemy AI (rules/EnemyTurn.cpp, rules/AttackMaps.cpp) =============
  void EnemyDecision();  // battle/AttackScene.cpp
};

// The one main window of the run (set by the program entry or a test).
extern TForm1* Form1;

// Writes a small settings file of the game (the configuration, or another
// beside it) so that a kill, a full disk or a link never costs the old one:
// false (old file kept) when it cannot be written.
bool WriteSettingsFile(const std::string& gamePath, const std::vector<uint8_t>& bytes);
