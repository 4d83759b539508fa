// Music and waves on one SDL audio device (see SdlAudio.h).
#include "platform/sdl/SdlAudio.h"

#include <fluidsynth.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/MediaInfo.h"
#include "platform/Platform.h"
#include "platform/sdl/MidiScan.h"

namespace plat {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// FluidSynth's default gain (0.2) leaves the music far below the waves.
constexpr double kMusicGain = 0.5;

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf3/default-GM.sf3",
};

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The most waves kept decoded: the game uses a handful; a script naming
// ever new files must not keep them all.
constexpr size_t kMaxCachedWaves = 64;

// FluidSynth reports through its own log; our own messages say what matters.
void QuietFluidLog() {
  static bool done = false;
  if (done) return;
  done = true;
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid_set_log_function(level, nullptr, nullptr);
}

}  // namespace

// One track being played: the fluid player and what its tick callback needs
// to tell the game thread. Lives until the next track start, the next open
// or the end of the run.
struct SdlAudio::Play {
  SdlAudio* owner = nullptr;
  fluid_player_t* player = nullptr;
  uint32_t generation = 0;
  std::atomic<bool> ended{false};  // the tick reached the last event
  bool reported = false;           // audio thread: a notice has been posted
  int lastTick = -1;               // audio thread
  int lastTrackTick = -1;          // audio thread: the track's last tick, once it is loaded
};

namespace {

// The sound libraries below SDL print their own complaints when there is no
// sound card; while the device is opened those go nowhere, and the game says
// once what happened.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, 2);
      ::close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlAudio::SdlAudio(uint32_t noticeEvent) : noticeEvent_(noticeEvent) {
  QuietFluidLog();
  std::unique_ptr<QuietStderr> quiet = std::make_unique<QuietStderr>();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    quiet.reset();
    std::fprintf(stderr, "velmora: no sound (%s)\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  // About 23 ms a callback: half the wake-ups of 512 frames (the audio
  // thread's share at rest fell from 0.3 to 0.1 % of a core), while a wave
  // still starts and the end of a track is still noticed within a frame.
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device wants.
  dev_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  quiet.reset();
  if (dev_ == 0) {
    std::fprintf(stderr, "velmora: no sound (%s)\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  rate_ = have.freq;
  SDL_PauseAudioDevice(dev_, 0);
}

SdlAudio::~SdlAudio() {
  if (dev_ != 0) {
    SDL_CloseAudioDevice(dev_);  // the callback never runs again after this
    dev_ = 0;
  }
  DeletePlay();
  if (synth_) delete_fluid_synth(synth_);
  if (settings_) delete_fluid_settings(settings_);
  if (probe_) delete_fluid_synth(probe_);
  if (probeSettings_) delete_fluid_settings(probeSettings_);
  if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---------------------------------------------------------------- the synth

bool SdlAudio::EnsureSynth() {
  if (synthTried_) return probe_ != nullptr;
  synthTried_ = true;

  // The probe: a small silent synthesiser on which a file is parsed when it
  // is opened, so that a file the player would refuse is an open error.
  probe_ = NewProbe(probeSettings_);
  if (!probe_) return false;

  if (dev_ == 0) return true;  // silent: files are still checked

  settings_ = new_fluid_settings();
  if (!settings_) return true;
  // Samples are read from the soundfont only when a preset needs them: a
  // full GM soundfont would otherwise cost well over 100 MB.
  fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1);
  fluid_settings_setnum(settings_, "synth.sample-rate", double(rate_));
  fluid_settings_setstr(settings_, "player.timing-source", "sample");
  fluid_settings_setnum(settings_, "synth.gain", kMusicGain * musicGain_);
  // The synth is reset when a different track starts (see MidiPlay), not at
  // every end of a file, so the last notes of a looping track keep ringing.
  fluid_settings_setint(settings_, "player.reset-synth", 0);
  // A preset's samples are many buffers of tens to hundreds of kilobytes,
  // freed again when no channel uses the preset. A fixed threshold keeps the
  // larger ones in their own mappings, which go back to the system when freed
  // (glibc would otherwise raise the threshold with the first such free and
  // keep later ones in the audio thread's heap).
  mallopt(M_MMAP_THRESHOLD, 16 * 1024);
  fluid_synth_t* synth = new_fluid_synth(settings_);
  if (!synth) return true;
  sfont_ = LoadSoundFont(synth);
  if (sfont_ == FLUID_FAILED) std::fprintf(stderr, "velmora: no General MIDI soundfont found, music is silent\n");
  SDL_LockAudioDevice(dev_);
  synth_ = synth;
  SDL_UnlockAudioDevice(dev_);
  return true;
}

// ---------------------------------------------------------------- music

void SdlAudio::MidiOpen(const std::string& file, const std::string& name) {
  std::vector<uint8_t> data;
  ReadError why;
  if (!ReadFile(file, data, kMaxMusicBytes, &why))
    throw Error(why.missing ? "Cannot open the music file " + name : why.message);
  // The same judge as the test host's: what the player's parser refuses, and
  // files on which the parser itself would never come back.
  if (!MidiPlayable(data)) throw Error("Cannot play the music file " + name);
  if (!EnsureSynth()) throw Error("Cannot play the music file " + name);

  if (!ProbeTakes(probe_, data)) throw Error("Cannot play the music file " + name);

  // Opening closes the track that was open.
  MidiStop(true);
  DeletePlay();
  unheardDefaults_ = UnheardDefaults(data);
  track_ = std::move(data);
  trackName_ = file;
  trackOpen_ = true;
  state_ = State::AtStart;
}

int SdlAudio::LoadSoundFont(fluid_synth_t* synth) {
  for (const char* sf : kSoundFonts)
    if (IsRegularFile(sf))
      if (const int id = fluid_synth_sfload(synth, sf, 0); id != FLUID_FAILED) return id;
  return FLUID_FAILED;
}

// Parses a file on a silent synthesiser: the player reads a file when it
// starts playing and stops at once on one it cannot read.
bool SdlAudio::ProbeTakes(fluid_synth_t* probe, const std::vector<uint8_t>& data) {
  bool readable = false;
  if (fluid_player_t* p = new_fluid_player(probe)) {
    if (fluid_player_add_mem(p, data.data(), data.size()) == FLUID_OK && fluid_player_play(p) == FLUID_OK) {
      float buf[2 * 64];
      fluid_synth_write_float(probe, 64, buf, 0, 2, buf, 1, 2);
      readable = fluid_player_get_status(p) == FLUID_PLAYER_PLAYING;
      fluid_player_stop(p);
    }
    delete_fluid_player(p);
    fluid_synth_system_reset(probe);
  }
  return readable;
}

_fluid_synth_t* SdlAudio::NewProbe(_fluid_hashtable_t*& settings) {
  settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "player.reset-synth", 0);
  fluid_settings_setint(settings, "synth.polyphony", 16);
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  return new_fluid_synth(settings);
}

void SdlAudio::DeletePlay() {
  if (!play_) return;
  if (dev_) SDL_LockAudioDevice(dev_);
  Play* p = play_;
  play_ = nullptr;
  if (p->player) {
    fluid_player_stop(p->player);
    delete_fluid_player(p->player);  // also removes its timer from the synth
  }
  if (dev_) SDL_UnlockAudioDevice(dev_);
  delete p;
}

void SdlAudio::PostNotice(Notice n, uint32_t generation) {
  SDL_Event e{};
  e.type = noticeEvent_;
  e.user.code = n;
  e.user.data1 = reinterpret_cast<void*>(uintptr_t(generation));
  SDL_PushEvent(&e);
}

// The open track plays from where it stands: a stopped track goes on from
// where it was stopped, a track at its start or end plays from the start.
void SdlAudio::MidiPlay(bool notify) {
  if (!trackOpen_) return;
  if (notifyGeneration_ != 0) PostNotice(kSuperseded, notifyGeneration_);
  ++generation_;
  if (generation_ == 0) ++generation_;
  notifyGeneration_ = notify ? generation_ : 0;

  if (state_ == State::Playing && play_ && !play_->ended) {
    if (dev_) SDL_LockAudioDevice(dev_);
    play_->generation = generation_;  // goes on; only the notice changes
    if (dev_) SDL_UnlockAudioDevice(dev_);
    return;
  }
  if (state_ == State::Stopped && play_ && !play_->ended) {
    if (dev_) SDL_LockAudioDevice(dev_);
    play_->generation = generation_;
    if (play_->player) fluid_player_play(play_->player);
    if (dev_) SDL_UnlockAudioDevice(dev_);
    state_ = State::Playing;
    return;
  }

  // From the start: a new player on the shared synth.
  DeletePlay();
  state_ = State::Playing;
  Play* p = new Play;
  p->owner = this;
  p->generation = generation_;
  if (synth_) {
    if (dev_) SDL_LockAudioDevice(dev_);
    if (lastStarted_ != trackName_) {
      ResetForTrack(synth_, sfont_, unheardDefaults_);
      SetUpChannels();
      lastStarted_ = trackName_;
    }
    p->player = new_fluid_player(synth_);
    if (p->player) {
      fluid_player_add_mem(p->player, track_.data(), track_.size());
      fluid_player_set_tick_callback(p->player, &SdlAudio::TickCallback, p);
      fluid_player_set_playback_callback(p->player, &SdlAudio::EventCallback, p);
      fluid_player_play(p->player);
    }
    play_ = p;
    if (dev_) SDL_UnlockAudioDevice(dev_);
    // The last track's samples, freed by the reset, go back to the system
    // before the new track's are loaded.
    malloc_trim(0);
  } else {
    play_ = p;  // no sound: the track "plays" silently and never ends
  }
}

void SdlAudio::MidiStop(bool /*notify*/) {
  // A play that waits for its notice is told it was aborted; the stop itself
  // asks for no notice, so it can never be taken for a finished track.
  if (notifyGeneration_ != 0) {
    PostNotice(kSuperseded, notifyGeneration_);
    notifyGeneration_ = 0;
  }
  if (state_ != State::Playing) return;
  state_ = (play_ && play_->ended) ? State::AtEnd : State::Stopped;
  if (play_ && play_->player && synth_) {
    if (dev_) SDL_LockAudioDevice(dev_);
    fluid_player_stop(play_->player);
    // No note may hang: release the pedals, then every note.
    for (int ch = 0; ch < 16; ++ch) {
      fluid_synth_cc(synth_, ch, 64, 0);
      fluid_synth_cc(synth_, ch, 66, 0);
    }
    fluid_synth_all_notes_off(synth_, -1);
    if (dev_) SDL_UnlockAudioDevice(dev_);
  }
}

bool SdlAudio::MidiPlaying() const { return state_ == State::Playing && play_ && !play_->ended; }

int SdlAudio::TakeNotice(const SDL_Event& e) {
  const uint32_t gen = uint32_t(reinterpret_cast<uintptr_t>(e.user.data1));
  switch (e.user.code) {
    case kSuperseded: return 0;
    case kEnded:
    case kFailed:
      if (play_ && play_->generation == gen && state_ == State::Playing) state_ = State::AtEnd;
      if (gen != 0 && gen == notifyGeneration_) {
        notifyGeneration_ = 0;
        return e.user.code == kEnded ? 1 : 0;
      }
      return -1;
    default: return -1;
  }
}

// Audio thread, inside fluid_synth_write_float: called with each new tick
// before the events of that tick are sent. The player has loaded the track
// by its first tick; its length is asked for once (the player finds it by
// walking every event of the track).
int SdlAudio::TickCallback(void* data, int tick) {
  Play* p = static_cast<Play*>(data);
  p->lastTick = tick;
  if (p->lastTrackTick < 0) p->lastTrackTick = fluid_player_get_total_ticks(p->player);
  if (!p->reported && tick >= p->lastTrackTick) {
    p->reported = true;
    p->ended = true;
    p->owner->PostNotice(kEnded, p->generation);
  }
  return FLUID_OK;
}

// What every reset (the synth's own, and a set's reset message) undoes:
//
// A reset selects the default piano on every channel and the default kit on
// the drum channel, and the soundfont's samples of a selected preset stay in
// memory. On the channels where the track sets its own program before any
// note, the defaults would never sound: they are left without a preset, so
// that only the tones the track plays are loaded.
//
// Voices are resampled by straight-line interpolation, not the synth's
// default fourth-order one: the voices are most of the audio thread's work
// (a track holds 80 to 100 at once), and it took their share from 5.9 to
// 3.9 % of a core (with the larger buffer, in the game under Xvfb). The
// difference of the two renders of a track measures 38-49 dB below the
// music itself, a faint high hiss under the mix.
void SdlAudio::SetUpChannels() {
  fluid_synth_set_interp_method(synth_, -1, FLUID_INTERP_LINEAR);
  for (int ch = 0; ch < 16; ++ch)
    if (unheardDefaults_ & (1u << ch)) fluid_synth_unset_program(synth_, ch);
}

// A bank offset no track's bank select reaches (banks run to 16383).
constexpr int kOutOfReach = 1 << 20;

// The reset before a different track. The synth's own reset selects the
// default piano on every channel and the default kit on the drum channel,
// loading their samples while the last track's may still be held, only for
// the unset below to unselect them again on the channels where the track sets
// its own program first: a passing peak of several megabytes at each new
// track. The soundfont is moved out of the reset's reach while it runs, so
// every channel is left without a preset; then the channels whose default
// is heard get it, the same preset the reset would have chosen.
void SdlAudio::ResetForTrack(fluid_synth_t* synth, int sfont, uint16_t unheardDefaults) {
  if (sfont != FLUID_FAILED) fluid_synth_set_bank_offset(synth, sfont, kOutOfReach);
  fluid_synth_system_reset(synth);
  if (sfont != FLUID_FAILED) fluid_synth_set_bank_offset(synth, sfont, 0);
  for (int ch = 0; ch < 16; ++ch) {
    if (unheardDefaults & (1u << ch))
      fluid_synth_unset_program(synth, ch);
    else if (sfont != FLUID_FAILED)
      fluid_synth_program_change(synth, ch, 0);
  }
}

// Audio thread: every event of the track goes to the synth; after a system
// exclusive message (a set's reset, see UnheardDefaults) the channels are set
// up again.
int SdlAudio::EventCallback(void* data, _fluid_midi_event_t* event) {
  Play* p = static_cast<Play*>(data);
  const int r = fluid_synth_handle_midi_event(p->owner->synth_, event);
  if (fluid_midi_event_get_type(event) == 0xF0) p->owner->SetUpChannels();
  return r;
}

// ---------------------------------------------------------------- waves

std::shared_ptr<SdlAudio::Wave> SdlAudio::LoadWave(const std::string& file) {
  auto it = waves_.find(file);
  if (it != waves_.end()) return it->second;
  std::vector<uint8_t> bytes;
  // SDL's reader allocates what a chunk header claims: a few damaged bytes
  // could ask for gigabytes.
  if (!ReadFile(file, bytes, kMaxWaveBytes) || !JudgeWave(bytes)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return nullptr;
  SDL_AudioSpec wav{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) return nullptr;
  auto w = std::make_shared<Wave>();
  const int frameBytes = int(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
  if (frameBytes > 0 && wav.freq > 0) w->lengthMs = uint32_t(uint64_t(len / frameBytes) * 1000 / uint64_t(wav.freq));
  SDL_AudioCVT cvt;
  int r = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, kChannels, rate_);
  if (r < 0) {
    SDL_FreeWAV(buf);
    return nullptr;
  }
  // A sound effect of hours would take gigabytes once converted.
  if (uint64_t(len) * uint64_t(cvt.len_mult) > (uint64_t(256) << 20)) {
    SDL_FreeWAV(buf);
    return nullptr;
  }
  std::vector<Uint8> work(size_t(len) * size_t(cvt.len_mult) + 16);
  if (len > 0) std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = int(len);
  if (r > 0 && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  const size_t outBytes = r > 0 ? size_t(cvt.len_cvt) : size_t(len);
  w->samples.resize(outBytes / sizeof(float));
  if (!w->samples.empty()) std::memcpy(w->samples.data(), work.data(), w->samples.size() * sizeof(float));
  if (waves_.size() >= kMaxCachedWaves) waves_.clear();  // the wave that plays is held by the voice
  waves_[file] = w;
  return w;
}

int SdlAudio::StartWave(const std::string& file) {
  std::shared_ptr<Wave> w = LoadWave(file);
  if (!w) return -1;
  if (dev_) {
    SDL_LockAudioDevice(dev_);
    voice_ = w;
    voicePos_ = 0;
    ++voiceSerial_;
    SDL_UnlockAudioDevice(dev_);
  }
  return int(w->lengthMs);
}

bool SdlAudio::WaveSounding() const { return dev_ != 0 && voiceDone_.load() != voiceSerial_; }

// ---------------------------------------------------------------- mixing

void SdlAudio::SetVolume(int musicPercent, int soundPercent) {
  musicGain_ = float(std::clamp(musicPercent, 0, 100)) / 100.0f;
  waveGain_.store(float(std::clamp(soundPercent, 0, 100)) / 100.0f, std::memory_order_relaxed);
  // The gain takes effect on the notes that sound already; the synthesiser
  // made later starts from it.
  if (!synth_) return;
  SDL_LockAudioDevice(dev_);
  fluid_synth_set_gain(synth_, float(kMusicGain * musicGain_));
  SDL_UnlockAudioDevice(dev_);
}

void SdlAudio::Callback(void* self, Uint8* stream, int len) {
  static_cast<SdlAudio*>(self)->Mix(reinterpret_cast<float*>(stream), len / int(sizeof(float) * kChannels));
}

void SdlAudio::Mix(float* out, int frames) {
  std::fill(out, out + size_t(frames) * kChannels, 0.0f);
  if (synth_) {
    fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2);
    // A player that stopped without reaching its end could not read its file.
    if (Play* p = play_;
        p && p->player && !p->reported && fluid_player_get_status(p->player) == FLUID_PLAYER_DONE && p->lastTick < 0) {
      p->reported = true;
      p->ended = true;
      PostNotice(kFailed, p->generation);
    }
  }
  if (voice_) {
    const size_t n = std::min(voice_->samples.size() - voicePos_, size_t(frames) * kChannels);
    const float* src = voice_->samples.data() + voicePos_;
    const float gain = waveGain_.load(std::memory_order_relaxed);
    for (size_t i = 0; i < n; ++i) out[i] += src[i] * gain;
    voicePos_ += n;
    if (voicePos_ >= voice_->samples.size()) {
      voice_.reset();
      voiceDone_.store(voiceSerial_);
    }
  }
  for (size_t i = 0, e = size_t(frames) * kChannels; i < e; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace plat
