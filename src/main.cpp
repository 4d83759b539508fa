// Program entry: one copy at a time, the main window, the message loop.
#include <cstdio>
#include <exception>

#include "app/Unit1.h"
#include "platform/sdl/SdlHost.h"

int main() {
  if (!plat::AcquireInstanceLock("zt_kelpi")) return 1;
  try {
    std::unique_ptr<plat::Host> host = plat::CreateSdlHost();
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
  plat::ReleaseInstanceLock();
  return 0;
}
