// The settings screen, opened from the title (gs::TitleSettings) or the
// battle menu (gs::BattleSettings).
#include <string>

#include "app/Unit1.h"

namespace {

struct SettingsLabel {
  const char* text;
  int y;
  int item;  // HoverItem value
};
// In hit-test order; drawn top to bottom by y.
constexpr SettingsLabel kLabels[5] = {
    {"SCREEN", 200, 1}, {"MUSIC", 233, 2}, {"SOUND", 266, 3}, {"RETURN", 400, 4}, {"ANIMATION", 300, 5}};
constexpr int kLabelX = 100, kValueX = 320;

const SettingsLabel* LabelOf(int item) {
  for (const SettingsLabel& l : kLabels)
    if (l.item == item) return &l;
  return nullptr;
}

}  // namespace

void TForm1::OpenSettings() {
  auto picture = std::make_unique<Bitmap>();
  picture->LoadFromFile(PicturePath("sette"));
  SettingsPicture = std::move(picture);
}

void TForm1::DrawSettings() {
  Bitmap& bb = BackBuffer;
  bb.FillRect(0, 0, bb.Width(), bb.Height(), plat::clBlack);
  // Only the heading in the picture's top-left corner is shown.
  if (SettingsPicture) plat::BitBlt(bb, 0, 0, 200, 100, *SettingsPicture, 0, 0);

  bb.Canvas.Brush = plat::BrushStyle::Clear;
  bb.Canvas.FontSize = 20;
  bb.Canvas.FontColor = plat::clWhite;
  for (const SettingsLabel& l : kLabels) bb.TextOut(kLabelX, l.y, SJ(l.text));

  bb.Canvas.FontColor = plat::clAqua;
  bb.TextOut(kValueX, 200, SJ(FullScreen == 1 ? "FULL" : "WINDOW"));
  static const char* const kMidi[3] = {"OFF", "GM", "88Pro"};
  if (MidiMode >= 0 && MidiMode <= 2) bb.TextOut(kValueX, 233, SJ(kMidi[MidiMode]));
  bb.TextOut(kValueX, 266, SJ(SoundOn == 1 ? "ON" : "OFF"));
  bb.TextOut(kValueX, 300, SJ(AnimationOn == 1 ? "ON" : "OFF"));

  int mx, my;
  GetClientMouse(mx, my);
  HoverItem = SettingsItemAt(mx, my);

  bb.Canvas.Brush = plat::BrushStyle::Solid;
  bb.Canvas.BrushColor = plat::clRed;
  bb.Canvas.FontColor = plat::clWhite;
  if (const SettingsLabel* l = LabelOf(HoverItem)) bb.TextOut(kLabelX, l->y, SJ(l->text));
  if (Options.OptionsHint) DrawOptionsHint();
}

int TForm1::SettingsItemAt(int x, int y) {
  // Measured with the screen's own font, whatever the back buffer holds now
  // (the battle's size 14 until the first frame of gs::BattleSettings).
  Bitmap& bb = BackBuffer;
  const int size = bb.Canvas.FontSize;
  bb.Canvas.FontSize = 20;
  int item = 0;
  for (const SettingsLabel& l : kLabels) {
    const std::string text = SJ(l.text);
    if (x >= kLabelX && x <= kLabelX + bb.TextWidth(text) && y >= l.y && y <= l.y + bb.TextHeight(text)) {
      item = l.item;
      break;
    }
  }
  bb.Canvas.FontSize = size;
  return item;
}

void TForm1::SettingsClick() {
  switch (HoverItem) {
    case 1:  // SCREEN
      ToggleFullScreen();
      break;
    case 2:  // MUSIC: the change takes effect with the next track
      if (MidiMode == 0)
        MidiMode = 1;
      else if (MidiMode == 1)
        MidiMode = 2;
      else if (MidiMode == 2)
        MidiMode = 0;
      ScratchFlag = 1;  // records a click, not a change
      break;
    case 3:  // SOUND
      SoundOn = SoundOn == 1 ? 0 : 1;
      break;
    case 5:  // ANIMATION
      AnimationOn = AnimationOn == 1 ? 0 : 1;
      break;
    case 4:  // RETURN
      PlaySoundSync(ExeDir + "snd\\cancel.wav");
      SettingsPicture.reset();
      if (GameState == gs::TitleSettings) {
        GameState = gs::Title;
      } else {
        // Back to the battle, with its music in the new mode if MUSIC was
        // clicked at all. The click is forgotten only once the music has
        // started: a track that cannot be opened leaves this screen up,
        // and the next RETURN tries it again.
        ResumeBattleAfterSettings(ScratchFlag == 1);
        ScratchFlag = 0;
      }
      break;
    default: break;
  }
}
