// Scenario scripts: the input is played as script 01 through the
// interpreter, with the right button held so that pages run on by
// themselves and a few clicks for the pages that wait anyway. The run must
// end at a save screen, at the title after a message, or with the window
// closed ("|"); a script that is still playing when the virtual time runs
// out is only long.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::GameFolder::Get().Keep("sx\\snr_01.sx");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put("sx\\snr_01.sx", data, size);
  {
    fuzz::Session s(folder);
    TForm1& f = *s.form;
    s.Boot([](TForm1& form) {
      form.ChapterNo = form.ScenarioNo = form.StageNo = 0;
      form.GameState = 4;
      form.RunScenario();
    });
    s.host.RightDownAt(s.host.Now() + 1);
    for (int i = 0; i < 8; ++i) s.host.ClickWhenWaiting(320, 400);
    const uint32_t limit = 20000;
    const bool ended = s.RunUntil([&] { return s.form->FirstDone && f.GameState != 4; }, limit);
    if (ended && !s.host.Finished()) {
      // A few frames of the screen it settled on must draw without trouble.
      s.RunUntil(nullptr, 300);
      const int state = f.GameState;
      if (!fuzz::AnswersTheMouse(state) && !s.host.Finished())
        fuzz::Finding("the scene ended in state " + std::to_string(state));
      if (state == 2 && !s.ShowedMessage()) fuzz::Finding("back at the title without a message");
      if ((state == 50 || state == 51) && s.ShowedMessage())
        fuzz::Finding("a save screen after an error: " + s.Messages());
    }
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
  }
  return 0;
}
