// Replaying and recording whole sessions of the shipped game on the headless
// hosts: used by the replay program (ReplayTool.cpp) and the format's tests.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "unit/PlayBot.h"
#include "app/StateCheck.h"
#include "app/Unit1.h"
#include "platform/Replay.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/headless/ReplayHost.h"

namespace replaygame {

// The CI test's clock (tests/unit/GameFixture.h): the bot's recordings play
// the random numbers the suite's play-through plays.
constexpr uint32_t kBotClock = 1700000000;

// A fresh folder holding the built game's assets (hard links, else copies)
// without the player's files; removed with the object.
class GameCopy {
 public:
  explicit GameCopy(const std::string& gameDir) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/velmora-replay-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    const fs::path game = gameDir;
    if (!fs::exists(game / "lc")) {
      problem_ = "no built game in " + gameDir;
      return;
    }
    for (const char* sub : {"lc", "lc_en", "sx", "sx_en", "data", "mus", "snd"}) {
      fs::create_directory(fs::path(dir_) / sub);
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(game / sub, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("mpgo00.", 0) == 0 || name == "velmora.ini") continue;
        const fs::path to = fs::path(dir_) / sub / name;
        std::error_code linkError;
        fs::create_hard_link(e.path(), to, linkError);
        if (linkError) fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
      }
    }
  }
  ~GameCopy() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  GameCopy(const GameCopy&) = delete;
  GameCopy& operator=(const GameCopy&) = delete;
  bool Ok() const { return !dir_.empty() && problem_.empty(); }
  const std::string& Problem() const { return problem_; }
  std::string ExeDir() const { return dir_ + "\\"; }  // the game path form

 private:
  std::string dir_;
  std::string problem_;
};

struct ReplayResult {
  bool ok = false;
  bool refused = false;            // the file could not be read as a recording
  bool cut = false;                // a recording cut short, played up to its cut
  std::string message;             // the failure, or what was played
  int checks = 0;                  // state checks matched
  double seconds = 0;              // wall time of the replay
  uint32_t gameMs = 0;             // game time the recording spans (first to last tick read)
  std::vector<std::string> boxes;  // the message boxes the game showed (UTF-8)
};

// Replays the recording at `path` on the built game in `gameDir`. partial:
// a recording cut short is played up to its cut instead of being refused.
inline ReplayResult Replay(const std::string& path, const std::string& gameDir, bool partial = false) {
  ReplayResult r;
  plat::Recording rec;
  std::string error;
  if (!plat::ReadRecording(path, rec, error) && !(partial && rec.cut)) {
    r.refused = true;
    r.message = error;
    return r;
  }
  for (auto it = rec.items.rbegin(); it != rec.items.rend(); ++it)
    if (it->kind == plat::ReplayItem::Kind::Tick) {
      r.gameMs = uint32_t(it->value) - rec.tick;
      break;
    }
  GameCopy copy(gameDir);
  if (!copy.Ok()) {
    r.message = copy.Problem();
    return r;
  }
  const auto started = std::chrono::steady_clock::now();
  plat::ReplayHost host(rec, copy.ExeDir());
  host.SetKeepScreen(false);
  {
    TForm1 form(host);
    Form1 = &form;
    form.BackBuffer.SetIgnoresCopies(true);
    form.ExeDir = copy.ExeDir();
    form.PlayerDefaults = rec.playerDefaults;
    form.PlayerLanguage = rec.language;
    if (!WritePlayerFiles(form, rec.files)) {
      r.message = "cannot write the player files into " + copy.ExeDir();
      Form1 = nullptr;
      return r;
    }
    BattleEndWatch watch(form);
    host.SetStateCheck([&watch](std::string& what, uint64_t& hash) { return watch(what, hash); });
    host.SetWhere([&watch] { return watch.Where(); });
    r.ok = host.Play([&] {
      form.FormCreate();
      host.Run(form);
    });
    host.SetStateCheck(nullptr);
    if (r.ok) r.ok = host.CheckEnd(GameStateHash(form));
    Form1 = nullptr;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  r.checks = host.ChecksMatched();
  r.boxes = host.MessageBoxes;
  r.cut = host.Cut();
  if (!r.ok)
    r.message = host.Failure();
  else
    r.message = std::to_string(r.checks) + " state checks matched" +
                (r.cut ? ", played up to the cut (" + std::to_string(host.ItemsPlayed()) + " entries)" : "");
  return r;
}

// Records one session of the game on the headless host (its folder and
// clock set) into `path`: the game is started, `drive` plays it (the game
// parked at its first host call) and returns why it failed, if it did; the
// recording is finished with the end check once the game's body returned.
// Returns why not, empty when recorded.
inline std::string RecordSession(plat::HeadlessHost& host, const std::string& path,
                                 const std::function<std::string(TForm1&)>& drive,
                                 const std::function<void(TForm1&)>& prepare = {}) {
  plat::RecordingHost rec(host, path, 0);
  TForm1 form(rec);
  TForm1* const before = Form1;
  Form1 = &form;
  form.BackBuffer.SetIgnoresCopies(true);
  form.ExeDir = host.ExeFolder();
  if (prepare) prepare(form);  // what the program entry sets before the game starts
  rec.Begin(ReadPlayerFiles(form), form.PlayerDefaults, form.PlayerLanguage);
  BattleEndWatch watch(form);
  rec.SetStateCheck([&watch](std::string& what, uint64_t& hash) { return watch(what, hash); });
  uint64_t endHash = 0;
  bool ended = false;
  host.Start([&] {
    form.FormCreate();
    rec.Run(form);
    rec.SetStateCheck(nullptr);
    endHash = GameStateHash(form);
    ended = true;
  });
  std::string why = drive(form);
  host.Stop();
  Form1 = before;
  if (why.empty() && !ended) why = "the game's body did not return";
  if (why.empty() && !host.MessageBoxes.empty()) why = "message box: " + plat::FromSjis(host.MessageBoxes.front());
  if (why.empty() && !rec.Finish(endHash)) why = "cannot write " + path;
  return why;
}

struct BotResult {
  bool ok = false;
  std::string message;
  size_t battles = 0;
};

// The sharing bot plays the shipped game from the title to its end on the
// CI test's clock, recorded into fullPath; then, when lastPath is given,
// again from the save made before the last battle, recorded into lastPath.
inline BotResult RecordBot(const std::string& gameDir, const std::string& fullPath, const std::string& lastPath) {
  BotResult r;
  GameCopy copy(gameDir);
  if (!copy.Ok()) {
    r.message = copy.Problem();
    return r;
  }
  // One session: the bot plays from the title, the recorder writes it down.
  auto session = [&](const std::string& path, bool fromSave, uint32_t maxMs) {
    plat::HeadlessHost host;
    host.SetExeDir(copy.ExeDir());
    host.SetCurrentTimeSeconds(kBotClock);
    host.SetKeepScreen(false);
    return RecordSession(host, path, [&](TForm1& form) -> std::string {
      PlayBot bot(host, form);
      if (fromSave) {
        if (!host.RunUntil([&] { return form.GameState == gs::Title; }, 60000)) return "no title";
        bot.LoadFromTitle();
      }
      const bool done = bot.PlayToEnd(maxMs);
      r.battles = bot.Battles.size();
      if (!done) return bot.Failure.empty() ? "the game did not end" : bot.Failure;
      return "";
    });
  };
  std::string why = session(fullPath, false, 8u * 3600u * 1000u);
  if (!why.empty()) {
    r.message = "the whole game: " + why;
    return r;
  }
  const size_t battles = r.battles;
  if (!lastPath.empty()) {
    why = session(lastPath, true, 3600u * 1000u);
    if (!why.empty()) {
      r.message = "from the last save: " + why;
      return r;
    }
  }
  r.battles = battles;
  r.ok = true;
  return r;
}

}  // namespace replaygame
