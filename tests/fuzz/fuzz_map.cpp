// Stage 1's map description file (data\mpgo01.aik) from the input, the
// other stage files as shipped: set-up refuses the stage with a message and
// the title, or the battle starts and keeps its rules under random play.
#include <cstddef>
#include <cstdint>

#include "FuzzBattle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::GameFolder::Get().Keep("data\\mpgo01.aik");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put("data\\mpgo01.aik", data, size);
  fuzz::Clicks clicks(data, size);
  {
    fuzz::Session s(folder);
    fuzz::PlayStageOne(s, clicks);
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
  }
  return 0;
}
