// One of stage 1's files from the input, the other stage files as shipped:
// set-up refuses the stage with a message and the title, or the battle
// starts and keeps its rules under random play. Built once per file
// (FUZZ_STAGE_FILE): the map description (fuzz_map), the terrain grid
// (fuzz_terrain) and the deployment grid (fuzz_deploy).
#include <cstddef>
#include <cstdint>

#include "FuzzBattle.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::GameFolder::Get().Keep(FUZZ_STAGE_FILE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::GameFolder& folder = fuzz::GameFolder::Get();
  folder.Put(FUZZ_STAGE_FILE, data, size);
  fuzz::Clicks clicks(data, size);
  {
    fuzz::Session s(folder);
    fuzz::PlayStageOne(s, clicks);
    if (!s.host.BodyError().empty()) fuzz::Finding("escaped the message loop: " + s.host.BodyError());
  }
  return 0;
}
