// The main window: start-up, shut-down and the configuration file.
#include <vector>

#include "app/Resources.h"
#include "app/Unit1.h"
#include "platform/PlayerFolders.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(plat::Host& host) : Host(host) {}

TForm1::~TForm1() = default;

std::string TForm1::ConfigPath() const { return plat::PlayerFolder(ExeDir, plat::PlayerFile::Config) + "mpgo00.ask"; }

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
  LoadConfig();
  LoadOptions();
  Host.SetWindowScale(Options.WindowScale);
  Host.SetFullScreenIntegerScale(Options.FullScreenIntegerScale);
  Host.SetPauseWhenHidden(Options.PauseAudioWhenHidden);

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

void TForm1::LoadConfig() {
  std::vector<uint8_t> bytes;
  plat::ReadError why;
  if (!plat::ReadFile(ConfigPath(), bytes, plat::kMaxSettingsBytes, &why)) {
    // No file yet is the first start; anything else the player is told
    // about, and the game starts with the defaults.
    if (!why.missing) Host.MessageBox(why.message);
    FullScreen = 0;
    MidiMode = 2;
    SoundOn = 1;
    AnimationOn = 1;
    return;
  }
  // A short file sets the fields it covers; the others are 0. A value the
  // game never writes falls back to that field's default.
  auto byteAt = [&](size_t i) -> int { return i < bytes.size() ? bytes[i] : 0; };
  const int full = byteAt(0), midi = byteAt(1), sound = byteAt(2), anim = byteAt(3);
  FullScreen = uint8_t(full <= 1 ? full : 0);
  MidiMode = midi <= 2 ? midi : 2;
  SoundOn = uint8_t(sound <= 1 ? sound : 1);
  AnimationOn = uint8_t(anim <= 1 ? anim : 1);
}

bool WriteSettingsFile(const std::string& gamePath, const std::vector<uint8_t>& bytes) {
  // As the save: a temporary file beside it, flushed and renamed over it,
  // so that a kill or a full disk leaves the old file. A link is replaced
  // by a plain file, never written through.
  return plat::WriteFileAtomic(gamePath, bytes, plat::Links::Replace);
}

void TForm1::SaveConfig() {
  const std::vector<uint8_t> bytes = {uint8_t(FullScreen), uint8_t(MidiMode & 0xFF), uint8_t(SoundOn),
                                      uint8_t(AnimationOn)};
  WriteSettingsFile(ConfigPath(), bytes);  // a config that cannot be written is not saved
}
