// The main window's start-up and shut-down: window, cursors, fixed tables,
// the settings read, and every picture let go at the end.
#include "app/Resources.h"
#include "app/Unit1.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(plat::Host& host) : Host(host) {}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  ExeDir = Host.ExeFolder();
  Host.SetClientSize(640, 480);
  BackBuffer.SetSize(640, 480);

  Host.RegisterCursor(plat::crClick, res::ClickCursor(), res::ClickHotX, res::ClickHotY);
  Host.RegisterCursor(plat::crSkip, res::SkipCursor(), res::SkipHotX, res::SkipHotY);
  Host.SetIcon(res::Icon());

  PanelFrame.LoadFromFile(ExeDir + "lc\\wk.lc");

  FillSkills();
  FillRoster();
  Random.Seed(Host.CurrentTimeSeconds());

  GameState = gs::Logo;
  ChapterNo = ScenarioNo = StageNo = 0;
  WaitingForClick = 0;
  Skipping = 0;
  ScratchFlag = 0;
  PresentFrame = 1;

  // Temporaries of a write that was killed before its rename.
  plat::RemoveStaleTemporaries(ConfigPath());
  plat::RemoveStaleTemporaries(SavePath());
  plat::RemoveStaleTemporaries(SuspendPath());
  for (int battle = 1; battle <= LoadChoices::kMaxBattles; ++battle)
    plat::RemoveStaleTemporaries(ChapterSavePath(battle));
  plat::RemoveStaleTemporaries(ReadPagesPath());
  LoadConfig();
  LoadOptions();
  Host.SetWindowScale(Options.WindowScale);
  ApplyOptions();
  if (Options.Language != 0) {  // the names in the language just read
    FillSkills();
    FillRoster();
  }

  if (FullScreen == 1 && SetDisplayMode(640, 480)) {
    FullScreen = 1;
    ApplyFullScreenWindow();
  } else {
    FullScreen = 0;
    ApplyWindowedWindow();
  }
  // From here the host's message loop calls FrameLoop whenever it is idle.
}

void TForm1::FormDestroy() {
  // A start-up that failed before the settings were read must not overwrite
  // the player's file with defaults (GameState is set just before reading).
  if (GameState != gs::NotStarted) SaveConfig();
  SuspendOnClose();  // a battle closed half-way is kept to resume
  if (FullScreen == 1) RestoreDisplayMode();

  TitlePicture.reset();
  SettingsPicture.reset();
  SaveLoadPicture.reset();
  BackgroundPicture.reset();
  MapPicture.reset();
  UnitSprites.reset();
  UnitSpritesMask.reset();
  SelectSheet.reset();
  DigitSheet.reset();
  DigitSheetMask.reset();
  TurnBanner.reset();
  TurnBannerMask.reset();
  FaceSheet = Bitmap();
  BackBuffer = Bitmap();
  PanelFrame = Bitmap();
}
