// The start-up logo and the title menu.
#include "app/Resources.h"
#include "app/Unit1.h"
#include "platform/PictureCache.h"

namespace {

struct TitleItem {
  const char* text;
  int y;  // text position and top of the hit box
};
// The hit boxes are fixed: x 297..348 and y .. y + 23, whatever the text's
// drawn extent.
constexpr TitleItem kTitleItems[4] = {{"開始", 240}, {"読出", 280}, {"設定", 320}, {"終了", 360}};
constexpr int kHitLeft = 297, kHitRight = 348, kHitHeight = 23;

}  // namespace

void TForm1::ShowLogo() {
  const Bitmap logo = res::Logo();
  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clBlack;
  const int x = (BackBuffer.Width() - res::LogoWidth) / 2;
  const int y = (BackBuffer.Height() - res::LogoHeight) / 2;
  // Revealed from the left, 10 pixels a frame: w = 0, 10, ..., 300.
  for (int w = 0; w <= res::LogoWidth; w += 10) {
    const uint32_t deadline = Host.GetTickCount() + 66;
    BackBuffer.FillRect(0, 0, BackBuffer.Width(), BackBuffer.Height());
    plat::BitBlt(BackBuffer, x, y, w, res::LogoHeight, logo, 0, 0);
    Present();
    PumpUntil(deadline);
  }
  PumpUntil(Host.GetTickCount() + 1000);
}

void TForm1::InitTitle() {
  // Loaded aside first, so a failed load keeps the picture we had.
  auto picture = std::make_unique<Bitmap>(640, 480);
  picture->LoadFromFile(PicturePath("title"));
  TitlePicture = std::move(picture);
  // On the title no battle is on: its pictures (and its attack scenes')
  // go until the next battle loads its own.
  static_cast<BattlePictures&>(*this) = BattlePictures();
  plat::DropCachedPictures();
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 20;
  BackBuffer.Canvas.FontColor = plat::clWhite;
  // One step on: from gs::Logo to gs::Title at start-up; callers from other
  // states set the state they want afterwards.
  GameState = GameState + 1;
}

void TForm1::DrawTitle() {
  if (TitlePicture)
    plat::BitBlt(BackBuffer, 0, 0, 640, 480, *TitlePicture, 0, 0);
  else
    BackBuffer.FillRect(0, 0, 640, 480, plat::clBlack);
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 20;

  // Centred on the window's outer width, as the menu always has been.
  const int x = (Host.WindowWidth() - BackBuffer.TextWidth(Text(kTitleItems[0].text))) / 2;
  for (const TitleItem& item : kTitleItems) BackBuffer.TextOut(x, item.y, Text(item.text));

  int mx, my;
  GetClientMouse(mx, my);
  HoverItem = TitleItemAt(mx, my);

  BackBuffer.Canvas.Brush = plat::BrushStyle::Solid;
  BackBuffer.Canvas.BrushColor = plat::clRed;
  if (HoverItem >= 1 && HoverItem <= 4)
    BackBuffer.TextOut(x, kTitleItems[HoverItem - 1].y, Text(kTitleItems[HoverItem - 1].text));
  if (Options.OptionsHint) DrawOptionsHint();
}

int TForm1::TitleItemAt(int x, int y) {
  if (x < kHitLeft || x > kHitRight) return 0;
  for (int i = 0; i < 4; ++i)
    if (y >= kTitleItems[i].y && y <= kTitleItems[i].y + kHitHeight) return i + 1;
  return 0;
}

void TForm1::TitleClick() {
  const std::string ok = ExeDir + "snd\\ok.wav";
  switch (HoverItem) {
    case 1:
      PlaySoundSync(ok);
      // Clicks that arrive during the fade below find no item and are ignored.
      HoverItem = 0;
      ChapterNo = ScenarioNo = StageNo = 0;
      FillRoster();
      FadeToBlack(BackBuffer);
      GameState = gs::Story;
      RunScenario();
      break;
    case 2:
      PlaySoundSync(ok);
      OpenLoadScreen();
      GameState = gs::LoadScreen;
      break;
    case 3:
      PlaySoundSync(ok);
      OpenSettings();
      GameState = gs::TitleSettings;
      break;
    case 4:
      PlaySoundSync(ok);
      Host.Close();
      break;
    default: break;
  }
}

void TForm1::ReturnToTitleFromBattle() {
  StopMusic();
  ShutterToBlack();
  InitTitle();
  GameState = gs::Title;
}
