// Program entry: one copy at a time, the main window, the message loop.
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "app/Unit1.h"
#include "platform/sdl/SdlHost.h"

int main() {
  // A write beyond the file-size limit fails (and the file it would have
  // replaced stays) instead of ending the game.
  std::signal(SIGXFSZ, SIG_IGN);
  std::string lockProblem;
  if (!plat::AcquireInstanceLock("zt_kelpi", &lockProblem)) {
    // Another copy runs: leave silently. A lock file we cannot use is
    // worth a box, or the player sees nothing happen at all.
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
  try {
    host->SetCaption("Velmora");
    {
      TForm1 form(*host);
      Form1 = &form;
      try {
        form.FormCreate();
        host->Run(form);
      } catch (const std::exception& e) {
        host->MessageBox(e.what());
      }
      form.FormDestroy();
      Form1 = nullptr;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmora: %s\n", e.what());
  }
  host.reset();
  plat::ReleaseInstanceLock();
  return 0;
}
