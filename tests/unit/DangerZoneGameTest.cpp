// The danger zone over the whole shipped game: at the start of every party
// phase the bot plays, the zone the game works out is compared tile by tile with what the enemies' own turns strike,
// each enemy played alone on a copy with a unit put on the tile (DangerOracle.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "DangerOracle.h"
#include "GameFixture.h"
#include "PlayBot.h"

namespace {

class DangerZoneGame : public GameFixture {};

TEST_F(DangerZoneGame, EveryPartyPhaseTintsExactlyTheTilesTheEnemiesStrike) {
  if (!CopyShippedGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  Boot();
  PlayBot bot(host, *form);
  plat::HeadlessHost spareHost;  // never started: the copy only computes
  TForm1 spare(spareHost);
  struct Tally {
    int phases = 0, struck = 0, tinted = 0, missed = 0, extra = 0;
  };
  std::map<int, Tally> byStage;
  std::string firstWrong;
  bot.OnPartyPhase = [&] {
    Tally& t = byStage[form->StageNo];
    ++t.phases;
    form->ComputeDangerZone();
    const std::vector<int> want = danger_oracle::StruckTiles(*form, spare);
    for (int c = 0; c < GridCells; ++c) {
      const bool tinted = form->DangerGrid[c] != 0, struck = want[size_t(c)] != 0;
      t.struck += struck;
      t.tinted += tinted;
      t.missed += struck && !tinted;
      t.extra += tinted && !struck;
      if (tinted != struck && firstWrong.empty())
        firstWrong = "battle " + std::to_string(form->StageNo) + " phase " + std::to_string(t.phases) + " tile (" +
                     std::to_string(c / MapH) + "," + std::to_string(c % MapH) + ") " +
                     (struck ? "struck, untinted" : "tinted, never struck");
    }
  };
  const bool done = bot.PlayToEnd(8u * 3600u * 1000u);
  ASSERT_TRUE(done) << bot.Failure;
  ASSERT_EQ(byStage.size(), 12u);
  Tally all;
  for (const auto& [stage, t] : byStage) {
    std::printf("battle %2d: %2d party phases, %4d tiles struck, %4d tinted, %d missed, %d tinted wrongly\n", stage,
                t.phases, t.struck, t.tinted, t.missed, t.extra);
    all.missed += t.missed;
    all.extra += t.extra;
    all.struck += t.struck;
  }
  EXPECT_GT(all.struck, 0);
  EXPECT_EQ(all.missed, 0) << firstWrong;
  EXPECT_EQ(all.extra, 0) << firstWrong;
}

}  // namespace
