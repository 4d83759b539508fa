// Background music (one looping MIDI track at a time) and sound effects.
#include "app/Unit1.h"

std::string TForm1::MusicFileName(const std::string& track) const {
  // The track text is used as given: "03" and "3" name different files.
  return ExeDir + "mus\\vl_" + track + (MidiMode == 1 ? "gm.mid" : ".mid");
}

void TForm1::PlayMusic(const std::string& track) {
  if (MidiMode == 0) return;
  // The stop below must not be taken for a finished track.
  MusicNotify = false;
  if (Host.MidiPlaying()) Host.MidiStop(false);
  Host.MidiOpen(MusicFileName(track));
  MusicNotify = true;
  Host.MidiPlay(true);
}

void TForm1::StopMusic() {
  MusicNotify = false;
  if (Host.MidiPlaying()) Host.MidiStop(false);
}

void TForm1::MPNotify(bool success) {
  // Only a track that played to its end restarts; a notice that arrives
  // after StopMusic (or was superseded by another play) does nothing. The
  // player rewinds a finished track, so it starts again from its beginning.
  if (success && MusicNotify) Host.MidiPlay(true);
}

void TForm1::PlaySoundSync(const std::string& path) {
  if (SoundOn != 0) Host.PlayWave(path, true);
}

void TForm1::PlaySoundAsync(const std::string& path) {
  if (SoundOn != 0) Host.PlayWave(path, false);
}
