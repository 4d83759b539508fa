// The host's reset before a new track beside the synth's own reset followed
// by unsetting the track's unheard channels, on a real synth with the real
// soundfont: every channel must end with the same preset (or none), and the
// new track's program changes and bank selects must find the same presets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/SdlTestHooks.h"

namespace {

TEST(SynthReset, LeavesEveryChannelAsTheSynthsOwnResetThenReachesTheSoundFont) {
  const uint16_t masks[] = {0x0000, 0xFFFF, 0xFDFF /* all but the drums */, 0x0209, 0x0001};
  for (uint16_t mask : masks) {
    SCOPED_TRACE("unheard channels " + std::to_string(mask));
    const std::vector<std::string> want = plat::sdltest::PresetsAfterReset(mask, false);
    const std::vector<std::string> got = plat::sdltest::PresetsAfterReset(mask, true);
    ASSERT_EQ(want.size(), 19u) << "no soundfont (tools/deps.sh installs one)";
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "entry " << i;
    EXPECT_NE(got[16], "-") << "the track's program change found nothing";
  }
}

}  // namespace
