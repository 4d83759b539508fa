// Program entry: the command line, one copy at a time, the main window, the
// message loop.
#include <malloc.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/StateCheck.h"
#include "app/Unit1.h"
#include "platform/Locale.h"
#include "platform/Replay.h"
#include "platform/sdl/SdlHost.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: velmora [OPTION]\n"
    "A story-and-tactics game: scripted scenes, then turn-based battles.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "The game plays with the mouse (and the keyboard, see the manual page).\n"
    "The save and the settings are kept in the game folder's data/ when it is\n"
    "writable (a build folder or a portable copy), otherwise in\n"
    "$XDG_DATA_HOME/velmora/ (save) and $XDG_CONFIG_HOME/velmora/ (settings).\n"
    "It plays in English when LC_ALL, LC_MESSAGES or LANG (the first set)\n"
    "starts with \"en\", else in Japanese; Language=en or Language=ja in\n"
    "velmora.ini beside the settings decides instead.\n"
    "\n"
    "VELMORA_RECORD=FILE records the session into FILE, so that it can be\n"
    "played again exactly (a bug report: send FILE with what went wrong).\n";

// Returns -1 to go on and start the game, or the exit code to end with.
int ParseCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!std::strcmp(a, "-V") || !std::strcmp(a, "--version")) {
      std::printf("velmora %s\n", VELMORA_VERSION);
      return 0;
    }
    std::fprintf(stderr, "velmora: unknown option '%s'\nTry 'velmora --help' for more information.\n", a);
    return 2;
  }
  return -1;
}

// The game on the window `host` (wrapped in a recorder when VELMORA_RECORD
// names a file); the exit code: 1 when an error ended it.
int Play(plat::Host& host) {
  int exitCode = 0;
  try {
    host.SetCaption("Velmora");
    // VELMORA_RECORD=path: the game runs on a recorder wrapped around the
    // window, which writes down what the game reads and every input.
    std::unique_ptr<plat::RecordingHost> recorder;
    if (const char* path = std::getenv("VELMORA_RECORD"); path && *path) {
      try {
        recorder = std::make_unique<plat::RecordingHost>(host, path);
      } catch (const std::exception& e) {
        host.MessageBox(std::string(e.what()) + " (playing without recording)");
      }
    }
    plat::Host& gameHost = recorder ? static_cast<plat::Host&>(*recorder) : host;
    {
      TForm1 form(gameHost);
      Form1 = &form;
      form.PlayerDefaults = true;  // the additions on unless velmora.ini says otherwise
      form.PlayerLanguage = plat::EnvironmentLanguage();
      std::unique_ptr<BattleEndWatch> watch;
      if (recorder) {
        form.ExeDir = host.ExeFolder();
        recorder->Begin(ReadPlayerFiles(form), form.PlayerDefaults, form.PlayerLanguage);
        watch = std::make_unique<BattleEndWatch>(form);
        recorder->SetStateCheck([w = watch.get()](std::string& what, uint64_t& hash) { return (*w)(what, hash); });
      }
      try {
        form.FormCreate();
        gameHost.Run(form);
      } catch (const std::exception& e) {
        // The game could not go on (a start-up error such as a missing
        // picture folder): said in the window, and not ended as if played.
        host.MessageBox(e.what());
        exitCode = 1;
      }
      if (recorder) {
        recorder->SetStateCheck(nullptr);
        if (recorder->Finish(GameStateHash(form)))
          std::fprintf(stderr, "velmora: the session is recorded in %s\n", recorder->Path().c_str());
        else
          host.MessageBox("The recording " + recorder->Path() + " could not be written in full");
      }
      form.FormDestroy();
      Form1 = nullptr;
    }
    recorder.reset();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: %s\n", e.what());
  }
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (const int rc = ParseCommandLine(argc, argv); rc >= 0) return rc;
  // One malloc arena: the audio thread's soundfont samples, loaded and freed
  // as tracks change presets, would otherwise pile up in an arena of its
  // own that hands little back (peak memory grew play after play).
  mallopt(M_ARENA_MAX, 1);
  // A write beyond the file-size limit fails (and the file it would have
  // replaced stays) instead of ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string lockProblem;
  if (!plat::AcquireInstanceLock("zt_kelpi", &lockProblem)) {
    // Another copy runs: its window comes forward, and this one leaves. A
    // lock file we cannot use is worth a box, or the player sees nothing
    // happen at all.
    if (lockProblem.empty()) plat::AskRunningCopyForward("zt_kelpi");
    if (!lockProblem.empty()) {
      try {
        plat::CreateSdlHost()->MessageBox(lockProblem);
      } catch (const std::exception&) {
        // No window either: the line on stderr is all there is.
      }
    }
    return 1;
  }
  std::unique_ptr<plat::Host> host;
  try {
    host = plat::CreateSdlHost();
  } catch (const std::exception& e) {
    // No window at all (no display): the game never started, so it must
    // not end as if it had been played and closed.
    std::fprintf(stderr, "velmora: %s\n", e.what());
    plat::ReleaseInstanceLock();
    return 2;
  }
  const int exitCode = Play(*host);
  host.reset();
  plat::ReleaseInstanceLock();
  return exitCode;
}
