// The shipped game played from the title to its end by the bot (the
// careful player who shares its defeats), through mouse events only, with
// the battle rules checked after every frame; then again from the save
// made before the last battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "GameFixture.h"
#include "PlayBot.h"

namespace fs = std::filesystem;

class BotPlaythrough : public GameFixture {
 protected:
  // The built game folder's assets (not its settings or save).
  bool CopyGame() { return CopyShippedGame(); }
  // VELMORA_BOT_SEED=<n> plays with another clock; the bot reads the game,
  // never a picture, so the screen is not kept.
  void BootForTheBot() {
    if (const char* seed = std::getenv("VELMORA_BOT_SEED")) host.SetCurrentTimeSeconds(std::strtoul(seed, nullptr, 10));
    host.SetKeepScreen(false);
    form->BackBuffer.SetIgnoresCopies(true);
    Boot();
  }
};

TEST_F(BotPlaythrough, PlaysTheWholeGameAndFinishesAgainFromTheLastSave) {
  if (!CopyGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  // VELMORA_BOT_SEED=<n> plays with another clock, so other random numbers.
  if (const char* seed = std::getenv("VELMORA_BOT_SEED")) host.SetCurrentTimeSeconds(std::strtoul(seed, nullptr, 10));
  // The bot reads the game, never a picture: neither the screen nor the
  // back buffer is kept up to date (the games played are the same).
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  const auto started = std::chrono::steady_clock::now();
  Boot();
  PlayBot bot(host, *form);
  int lastSaveStage = -1;
  bot.OnSaveScreen = [&] { lastSaveStage = form->GameState == 50 ? form->StageNo : -1; };
  const bool done = bot.PlayToEnd(8u * 3600u * 1000u);
  for (const auto& b : bot.Battles)
    std::printf("battle %2d: %2d turns, %d of %d party units left (levels at the start: %s)\n", b.stage, b.turns,
                b.partyLeft, b.partyStart, b.levels.c_str());
  std::printf("bot: %s\n", bot.Failure.empty() ? "the game played to its end" : bot.Failure.c_str());
  std::printf("%d pages clicked, %.1f min of game time, %.1f s of wall time\n", bot.Pages, host.Now() / 60000.0,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  EXPECT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  // The bot plays each turn out on a copy of the battle first: a battle is
  // a function of its state and its random generator alone, so the game
  // must go exactly as the copy did.
  EXPECT_EQ(bot.Unforeseen, 0);
  // The game ends when the program closes after the last scene.
  ASSERT_TRUE(done) << bot.Failure;
  ASSERT_EQ(bot.Battles.size(), 12u);
  for (const auto& b : bot.Battles) EXPECT_GT(b.partyLeft, 0) << "battle " << b.stage;

  // The last save screen reached comes before the last battle played, so
  // the save on disk resumes there: load it from the title and play again.
  ASSERT_EQ(lastSaveStage, 11);
  host.Stop();
  plat::HeadlessHost again;
  again.SetExeDir(ExeDir());
  again.SetKeepScreen(false);
  TForm1 second(again);
  second.BackBuffer.SetIgnoresCopies(true);
  Form1 = &second;
  again.Start([&] {
    second.FormCreate();
    again.Run(second);
  });
  PlayBot bot2(again, second);
  ASSERT_TRUE(again.RunUntil([&] { return second.GameState == 2; }, 60000));
  bot2.LoadFromTitle();
  const bool doneAgain = bot2.PlayToEnd(3600u * 1000u);
  again.Stop();
  Form1 = form.get();
  ASSERT_EQ(bot2.Battles.size(), 1u);
  EXPECT_EQ(bot2.Battles[0].stage, 12);
  ASSERT_TRUE(doneAgain) << bot2.Failure;
}

// The same game played carelessly (every unit at the nearest enemy, the
// first blow it finds, no thought for the enemies' reply) is lost on the way.
TEST_F(BotPlaythrough, CarelessPlayLosesABattleOnTheWay) {
  if (!CopyGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  BootForTheBot();
  PlayBot bot(host, *form);
  bot.Mode = PlayBot::Style::Careless;
  const bool done = bot.PlayToEnd(8u * 3600u * 1000u);
  for (const auto& b : bot.Battles)
    std::printf("careless battle %2d: %2d turns, %d of %d party units left\n", b.stage, b.turns, b.partyLeft,
                b.partyStart);
  EXPECT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  EXPECT_FALSE(done);
  EXPECT_EQ(bot.Failure.rfind("lost battle ", 0), 0u) << bot.Failure;
}

// The honest player (no copy of the battle, so no knowledge of the enemies'
// choices) plays with the ways back on: lost battles retried, a turn that
// cost a unit taken back; the battle rules are checked after every frame,
// the states put back included. It finishes the game.
TEST_F(BotPlaythrough, HonestPlayWithRetriesAndRewindsFinishesTheGame) {
  if (!CopyGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  BootForTheBot();
  PlayBot bot(host, *form);
  bot.Mode = PlayBot::Style::Honest;
  const bool done = bot.PlayToEnd(8u * 3600u * 1000u);
  int rewinds = 0;
  for (const auto& b : bot.Battles) rewinds += b.rewinds;
  EXPECT_TRUE(host.MessageBoxes.empty()) << host.MessageBoxes.front();
  ASSERT_TRUE(done) << bot.Failure;
  EXPECT_GT(rewinds, 0) << "no turn was taken back: the rewind went untried";
  EXPECT_EQ(bot.Battles.back().stage, 12);
}

// One game for the panel of players (tools/authoring/bot_panel.py runs it on
// many clocks and in every style): VELMORA_BOT_MODE names the style,
// VELMORA_BOT_SEED the clock. Prints one line per battle reached.
TEST_F(BotPlaythrough, DISABLED_PanelGame) {
  if (!CopyGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  if (const char* seed = std::getenv("VELMORA_BOT_SEED")) host.SetCurrentTimeSeconds(std::strtoul(seed, nullptr, 10));
  const char* mode = std::getenv("VELMORA_BOT_MODE");
  host.SetKeepScreen(false);
  form->BackBuffer.SetIgnoresCopies(true);
  Boot();
  PlayBot bot(host, *form);
  bot.Mode = PlayBot::StyleNamed(mode ? mode : "");
  // The honest player's tries take their time too.
  const bool done = bot.PlayToEnd((bot.Mode == PlayBot::Style::Honest ? 48u : 8u) * 3600u * 1000u);
  for (size_t i = 0; i < bot.Battles.size(); ++i) {
    const auto& b = bot.Battles[i];
    const bool won = b.result == 1 || (b.result == 0 && done);
    std::printf("panel battle %d won %d turns %d left %d of %d try %d rewinds %d lowest %d levels %s\n", b.stage,
                won ? 1 : 0, b.turns, b.partyLeft, b.partyStart, b.attempt, b.rewinds, b.lowest, b.levels.c_str());
  }
  std::printf("panel backs %d\n", bot.ChapterBacks);
  std::printf("panel end %s\n", done ? "finished" : bot.Failure.c_str());
}
