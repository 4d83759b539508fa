// Showing the frame and waiting on it: BackBuffer copied to the window, and
// the wait that keeps the window's messages flowing until a tick count.
#include "app/Unit1.h"

void TForm1::Present() {
  plat::BitBlt(Host.Screen(), 0, 0, 640, 480, BackBuffer, 0, 0);
  DrawNotice(Host.Screen());
  Host.Repaint();
}

void TForm1::PumpUntil(uint32_t deadline) {
  // Unsigned tick arithmetic: the difference is read as signed so the wait
  // also ends correctly across the 2^32 wrap of the tick count.
  for (;;) {
    if (int32_t(Host.GetTickCount() - deadline) >= 0) return;
    Host.WaitAndProcessMessages(deadline);
    ExpireNotice();
  }
}
