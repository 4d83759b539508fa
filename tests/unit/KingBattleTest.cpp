// The last battle on its own, for tuning it: one disabled test plays the
// game up to the save before the last battle and keeps that save, the other
// plays the last battle from such a save. tools/authoring/king_panel.py runs
// them over many clocks (VELMORA_BOT_SEED) and counts the battles won.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameFixture.h"
#include "PlayBot.h"

namespace fs = std::filesystem;

class KingBattle : public GameFixture {};

// VELMORA_KING_SAVE names the file the save made before the last battle is
// copied to.
TEST_F(KingBattle, DISABLED_KeepTheSaveBeforeIt) {
  const char* out = std::getenv("VELMORA_KING_SAVE");
  if (!out || !CopyShippedGame()) GTEST_SKIP() << "needs VELMORA_KING_SAVE and the built game";
  if (const char* seed = std::getenv("VELMORA_BOT_SEED")) host.SetCurrentTimeSeconds(std::strtoul(seed, nullptr, 10));
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  Boot();
  PlayBot bot(host, *form);
  const char* mode = std::getenv("VELMORA_BOT_MODE");
  bot.Mode = PlayBot::StyleNamed(mode ? mode : "");
  bool kept = false;
  bot.OnSaveScreen = [&] {
    if (form->GameState != 50 || form->StageNo != 11) return;
    form->SaveGame();  // what "はい" writes
    std::error_code ec;
    fs::copy_file(plat::MapPath(form->SavePath()), out, fs::copy_options::overwrite_existing, ec);
    kept = !ec;
    bot.Fail("kept the save before the last battle");
  };
  bot.PlayToEnd(8u * 3600u * 1000u);
  std::printf("king save %s\n", kept ? "kept" : bot.Failure.c_str());
  EXPECT_TRUE(kept) << bot.Failure;
}

// VELMORA_KING_SAVE names a save made before the last battle; the battle is
// played from it and one line tells how it went.
TEST_F(KingBattle, DISABLED_PlayFromSave) {
  const char* in = std::getenv("VELMORA_KING_SAVE");
  if (!in || !CopyShippedGame()) GTEST_SKIP() << "needs VELMORA_KING_SAVE and the built game";
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  Boot();
  ASSERT_TRUE(RunUntilState(2, 60000));
  std::error_code ec;
  fs::copy_file(in, plat::MapPath(form->SavePath()), fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  PlayBot bot(host, *form);
  const char* mode = std::getenv("VELMORA_BOT_MODE");
  bot.Mode = PlayBot::StyleNamed(mode ? mode : "");
  bot.LoadFromTitle();
  const bool done = bot.PlayToEnd(3600u * 1000u);
  ASSERT_EQ(bot.Battles.size(), 1u) << bot.Failure;
  const auto& b = bot.Battles[0];
  int kingHp = -1;
  for (int i = 0; i < form->UnitCount; ++i)
    if (form->Units[i].Kind == 17) kingHp = form->Units[i].Hp;
  std::printf("king battle %d won %d turns %d left %d of %d king %d levels %s\n", b.stage, done ? 1 : 0, b.turns,
              b.partyLeft, b.partyStart, done ? 0 : kingHp, b.levels.c_str());
}
