// Shared start of the fuzz targets on the real host: SDL's offscreen video
// and dummy audio drivers, one host for the process, removed at exit with
// the temporary path the target writes its inputs to.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/sdl/SdlHost.h"

namespace fuzz {

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "FUZZ FINDING: %s\n", what.c_str());
  std::abort();
}

// `folder`: a temporary folder (true) or a temporary file (false), named
// after the target.
struct RealHost {
  std::unique_ptr<plat::Host> host;
  std::string path;
  bool folder = false;

  static RealHost& Start(const char* name, bool folder) {
    static RealHost* h = new RealHost;  // removed at exit, never destroyed
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string tmpl = std::string("/tmp/velmora-fuzz-") + name + "-XXXXXX";
    if (folder) {
      if (!mkdtemp(tmpl.data())) Finding("cannot make a temporary folder");
    } else {
      const int fd = mkstemp(tmpl.data());
      if (fd < 0) Finding("cannot make a temporary file");
      close(fd);
    }
    h->path = tmpl;
    h->folder = folder;
    std::atexit([] {
      h->host.reset();
      if (h->folder)
        rmdir(h->path.c_str());
      else
        unlink(h->path.c_str());
    });
    h->host = plat::CreateSdlHost();
    return *h;
  }
};

}  // namespace fuzz
