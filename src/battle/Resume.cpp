// Entering and re-entering a battle from the shell's screens: the save
// point that leads into a battle, and the settings screen opened from the
// battle menu. The shell calls these; what a battle needs to start or go on
// stays here.
#include <string>

#include "app/Unit1.h"

void TForm1::BeginBattle() {
  SetupBattle();
  PhaseTimer = 640;  // the party's banner enters from the right edge
  GameState = gs::PartyBanner;
  GoalAtStart = true;
  KeepBattleStart();  // a retry begins as this battle does
}

void TForm1::ResumeBattleAfterSettings(bool musicChanged) {
  // The battle's text style, and its music in the new mode if the music
  // setting was touched at all.
  BackBuffer.Canvas.Brush = plat::BrushStyle::Clear;
  BackBuffer.Canvas.FontSize = 14;
  BackBuffer.Canvas.FontColor = plat::clWhite;
  if (musicChanged) {
    if (MidiMode == 0)
      StopMusic();
    else
      PlayMusic(std::to_string(BattleMusicNo));
  }
  GameState = gs::PickUnit;
}
