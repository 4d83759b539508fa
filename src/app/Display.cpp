// Full screen and windowed presentation.
//
// The host shows full screen as a 640x480 logical display; the game only
// sees the screen size change and arranges its window to match.
#include "app/Unit1.h"

void TForm1::ToggleFullScreen() {
  if (FullScreen != 0) {
    FullScreen = 0;
    RestoreDisplayMode();
    ApplyWindowedWindow();
  } else if (SetDisplayMode(640, 480)) {
    FullScreen = 1;
    ApplyFullScreenWindow();
  } else {
    FullScreen = 0;
    ApplyWindowedWindow();
  }
}

bool TForm1::SetDisplayMode(int w, int h) {
  if (Host.ScreenWidth() == w && Host.ScreenHeight() == h) return true;
  SavedWidth = Host.ScreenWidth();
  SavedHeight = Host.ScreenHeight();
  return Host.ChangeDisplayMode(w, h);
}

bool TForm1::RestoreDisplayMode() {
  if (Host.ScreenWidth() == SavedWidth && Host.ScreenHeight() == SavedHeight) return true;
  return Host.RestoreDisplay();
}

void TForm1::ApplyFullScreenWindow() {
  Host.SetBorderless(true);
  Host.SetStayOnTop(true);
  Host.SetWindowPos(0, 0);
  Host.SetWindowSize(Host.ScreenWidth(), Host.ScreenHeight());
}

void TForm1::ApplyWindowedWindow() {
  Host.SetBorderless(false);
  Host.SetStayOnTop(false);
  Host.SetClientSize(640, 480);
  // Centred by the outer size, frame included.
  const int top = (Host.ScreenHeight() - Host.WindowHeight()) / 2;
  const int left = (Host.ScreenWidth() - Host.WindowWidth()) / 2;
  Host.SetWindowPos(left, top);
}
