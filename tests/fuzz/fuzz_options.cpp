// The options file: the input is data\velmora.ini. The game reaches its
// title with every option in its range; only a file larger than any options
// file is refused, with a message naming it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzGame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put("data\\velmora.ini", data, size);
  {
    fuzz::Session s(folder);
    TForm1& f = *s.form;
    f.PlayerDefaults = (size % 2) == 0;
    s.Boot();
    if (!s.RunUntil([&] { return f.GameState == 2; }, 20000)) fuzz::Finding("no title");
    const bool tooLarge = size > plat::kMaxOptionsBytes;
    if (s.ShowedMessage() != tooLarge)
      fuzz::Finding(tooLarge ? "an oversized options file was read"
                             : "an options file made a message: " + s.Messages());
    if (tooLarge && s.Messages().find("velmora.ini") == std::string::npos)
      fuzz::Finding("the message does not name the file: " + s.Messages());
    const TForm1::TOptions& o = f.Options;
    auto within = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!within(o.MusicVolume, 0, 100) || !within(o.SoundVolume, 0, 100) || !within(o.TextSpeed, 0, 2) ||
        !within(o.AutoSpeed, 0, 2) || !within(o.EndTurn, 0, 2) || !within(o.FullScreenFilter, 0, 1) ||
        !within(o.Language, 0, 1) || o.WindowScale < 1)
      fuzz::Finding("an option out of its range");
    s.host.CloseWindow();
    s.RunUntil([&] { return s.host.Finished(); }, 5000);
    if (!s.host.Finished()) fuzz::Finding("the window did not close");
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
  }
  std::error_code ec;
  std::filesystem::remove(folder.Real("data\\velmora.ini"), ec);
  return 0;
}
