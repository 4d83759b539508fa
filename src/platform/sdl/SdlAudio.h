// Music and waves of the real host: one SDL audio device, one FluidSynth
// synthesiser for the whole run, waves mixed into the same stream.
//
// Everything here runs on the game thread except the audio callback; the
// callback and the game thread share the player and the wave voice, which
// are changed only while the device is locked.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct _fluid_synth_t;
struct _fluid_player_t;
struct _fluid_hashtable_t;
struct _fluid_midi_event_t;

namespace plat {

class SdlAudio {
 public:
  // Music notices arrive as SDL events of type `noticeEvent`: code is one of
  // the Notice values, data1 carries the play's generation number.
  enum Notice { kEnded = 1, kFailed = 2, kSuperseded = 3 };

  explicit SdlAudio(uint32_t noticeEvent);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool DeviceOpen() const { return dev_ != 0; }
  // Holds the device still (music and waves keep their place) or lets it go on.
  void Pause(bool on) {
    if (dev_) SDL_PauseAudioDevice(dev_, on ? 1 : 0);
  }

  // --- music. `file` is the real path; `name` (the game path) is what an
  // error message shows.
  void MidiOpen(const std::string& file, const std::string& name);
  void MidiPlay(bool notify);
  void MidiStop(bool notify);
  bool MidiPlaying() const;
  // Interprets a notice event. Returns 1 for "the track reached its end",
  // 0 for "superseded / failed", -1 when the notice is stale (no handler call).
  int TakeNotice(const SDL_Event& e);

  // --- waves. Starts `file` on the wave voice, cutting off the wave that
  // plays. Returns the wave's length in ms, or -1 when it cannot be read.
  int StartWave(const std::string& file);
  // True while the wave started last is still being played by the device.
  bool WaveSounding() const;

  // --- loudness, each in percent (clamped to 0..100): the synthesiser's
  // gain for the music, a factor on the waves as they are mixed.
  void SetVolume(int musicPercent, int soundPercent);

  // The player's own verdict on a file, without the shared judge in front
  // (for the tests that hold the two side by side): true when it plays.
  // `probe` is a synthesiser made by NewProbe.
  static bool ProbeTakes(_fluid_synth_t* probe, const std::vector<uint8_t>& data);
  static _fluid_synth_t* NewProbe(_fluid_hashtable_t*& settings);
  // Loads the first soundfont found into `synth`: its id, or -1.
  static int LoadSoundFont(_fluid_synth_t* synth);
  // The reset before a different track on `synth` with soundfont `sfont`
  // loaded (-1: none): every channel as the synth's own reset leaves it,
  // without a preset on the channels of `unheardDefaults` (see
  // UnheardDefaults), and no other preset's samples loaded on the way.
  static void ResetForTrack(_fluid_synth_t* synth, int sfont, uint16_t unheardDefaults);

 private:
  struct Wave {
    std::vector<float> samples;  // interleaved stereo at the device rate
    uint32_t lengthMs = 0;
  };
  struct Play;  // one fluid player and what its callbacks need

  static void Callback(void* self, Uint8* stream, int len);
  static int TickCallback(void* play, int tick);
  static int EventCallback(void* play, struct _fluid_midi_event_t* event);
  // After each reset: the channels whose first tone is never heard from the
  // default preset are left without one, and every channel's interpolation
  // is set (see the definition).
  void SetUpChannels();
  void Mix(float* out, int frames);
  bool EnsureSynth();
  void DeletePlay();
  void PostNotice(Notice n, uint32_t generation);
  std::shared_ptr<Wave> LoadWave(const std::string& file);

  uint32_t noticeEvent_;
  SDL_AudioDeviceID dev_ = 0;
  int rate_ = 44100;

  // synthesiser, created with the first track
  bool synthTried_ = false;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  int sfont_ = -1;  // the loaded soundfont's id, -1 (failed) without one
  _fluid_hashtable_t* probeSettings_ = nullptr;
  _fluid_synth_t* probe_ = nullptr;  // silent synth that checks files at open

  // the open track (game thread)
  std::vector<uint8_t> track_;
  std::string trackName_;
  bool trackOpen_ = false;
  enum class State { AtStart, Playing, Stopped, AtEnd } state_ = State::AtStart;
  Play* play_ = nullptr;  // under the device lock while the device runs
  uint32_t generation_ = 0;
  uint32_t notifyGeneration_ = 0;  // 0 = no play waits for a notice
  std::string lastStarted_;        // track whose start last reset the synth
  uint16_t unheardDefaults_ = 0;   // the open track's channels (bit per channel) whose default is never heard

  // waves
  std::map<std::string, std::shared_ptr<Wave>> waves_;
  std::shared_ptr<Wave> voice_;  // under the device lock
  size_t voicePos_ = 0;
  std::atomic<uint64_t> voiceDone_{0};
  uint64_t voiceSerial_ = 0;
  std::vector<float> scratch_;
  std::atomic<float> waveGain_{1.0f};  // read by the callback
  float musicGain_ = 1.0f;             // times the synthesiser's base gain
};

}  // namespace plat
