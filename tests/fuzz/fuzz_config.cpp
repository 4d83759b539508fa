// The configuration file: the input is data\mpgo00.ask. The game starts
// silently with settings it can use (or, for a file above the size cap,
// says so and uses the defaults), reaches the title, and writes exactly
// four bytes with those settings when its window closes.
#include <cstddef>
#include <cstdint>

#include "FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put("data\\mpgo00.ask", data, size);
  {
    fuzz::Session s(folder);
    TForm1& f = *s.form;
    s.host.SetFullScreenAvailable(size % 2 == 0);
    s.Boot();
    if (!s.RunUntil([&] { return f.GameState == 2; }, 20000)) fuzz::Finding("no title");
    // Only a file larger than any configuration is refused, with a message.
    const bool tooLarge = size > plat::kMaxSettingsBytes;
    if (s.ShowedMessage() != tooLarge)
      fuzz::Finding(tooLarge ? "an oversized configuration was read"
                             : "a configuration file made a message: " + s.Messages());
    if (f.FullScreen > 1 || f.MidiMode < 0 || f.MidiMode > 2 || f.SoundOn > 1 || f.AnimationOn > 1)
      fuzz::Finding("settings out of range");
    if (f.FullScreen != (s.host.InFullScreen() ? 1 : 0)) fuzz::Finding("FullScreen does not match the window");
    const std::vector<uint8_t> expect = {f.FullScreen, uint8_t(f.MidiMode), f.SoundOn, f.AnimationOn};
    s.host.CloseWindow();
    s.RunUntil([&] { return s.host.Finished(); }, 5000);
    if (!s.host.Finished()) fuzz::Finding("the window did not close");
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
    if (fuzz::ReadAll(folder.Real("data\\mpgo00.ask")) != expect)
      fuzz::Finding("the configuration written at the end is not the four settings");
  }
  return 0;
}
