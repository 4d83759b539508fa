// Missing and broken files: for every file the game opens on its way from
// start-up through the first scene, the save screens and the first battle,
// the file is removed (and, in a second run, cut to half its length) in a
// copy of the built game folder. The game must say so in a message box and
// come back to the title, or go on silently where a missing file is allowed
// to be silent (waves, the settings file); never crash, never hang.
//
// And a save interrupted after any number of bytes leaves the old save or
// the new one whole.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "PlayBot.h"

namespace {

namespace fs = std::filesystem;

enum class Reach {
  Start,     // start-up to the title
  Settings,  // the title's "設定"
  Load,      // the title's "読出" and "はい" with a save before the first battle
  Scene,     // a new game through the first scene to its save screen
  Battle,
  Defeat,  // a party of one hit point each left to the enemies in the first battle    // loading that save: the first
           // battle, played to its end
};

enum class Expect {
  Message,  // a message box, then the title
  Silent,   // no message, and the way goes on
  Exit,     // a message box, then the program ends (nothing to show without it)
  Retry,    // a message box each time the screen is tried again; the window still closes
  Either,   // bytes the reader may or may not take: the title (after a message or a played battle), or on
};

// Stand-ins for a file, beyond a missing and a cut one: what a damaged or
// hostile game folder may hold.
enum class Hostile { Empty, Random, Huge, Folder, DevZero, Pipe, Unreadable };
constexpr Hostile kHostile[] = {Hostile::Empty,   Hostile::Random, Hostile::Huge,      Hostile::Folder,
                                Hostile::DevZero, Hostile::Pipe,   Hostile::Unreadable};
const char* HostileName(Hostile h) {
  switch (h) {
    case Hostile::Empty: return "empty";
    case Hostile::Random: return "random";
    case Hostile::Huge: return "huge";
    case Hostile::Folder: return "folder";
    case Hostile::DevZero: return "link_to_dev_zero";
    case Hostile::Pipe: return "named_pipe";
    case Hostile::Unreadable: return "unreadable";
  }
  return "?";
}

struct FaultCase {
  const char* file;  // game path relative to the game folder
  Reach reach;
  Expect removed;
  Expect cut;  // cut to half its length
};

const char* ReachName(Reach r) {
  switch (r) {
    case Reach::Start: return "start-up";
    case Reach::Settings: return "settings";
    case Reach::Load: return "load screen";
    case Reach::Scene: return "first scene";
    case Reach::Battle: return "first battle";
    case Reach::Defeat: return "first battle lost";
  }
  return "?";
}

// A truncated MIDI file cannot be opened by the music player (its last
// track ends in the middle of an event): a message, as for a missing one.
// A truncated wave plays its first half, silently.
const FaultCase kCases[] = {
    {"lc\\wk.lc", Reach::Start, Expect::Exit, Expect::Exit},
    {"data\\mpgo00.ask", Reach::Start, Expect::Silent, Expect::Silent},
    {"lc\\title.lc", Reach::Start, Expect::Retry, Expect::Retry},
    {"snd\\ok.wav", Reach::Settings, Expect::Silent, Expect::Silent},
    {"lc\\sette.lc", Reach::Settings, Expect::Message, Expect::Message},
    {"lc\\yomidasi.lc", Reach::Load, Expect::Message, Expect::Message},
    // A short save keeps the fields beyond its end: it still loads.
    {"data\\mpgo00.onp", Reach::Load, Expect::Message, Expect::Silent},
    {"sx\\snr_01.sx", Reach::Scene, Expect::Message, Expect::Message},
    {"lc\\nf.lc", Reach::Scene, Expect::Message, Expect::Message},
    {"lc\\sub_00.lc", Reach::Scene, Expect::Message, Expect::Message},
    {"lc\\sub_01.lc", Reach::Scene, Expect::Message, Expect::Message},
    {"snd\\sub.wav", Reach::Scene, Expect::Silent, Expect::Silent},
    {"lc\\vl_bk01.lc", Reach::Scene, Expect::Message, Expect::Message},
    {"mus\\vl_01.mid", Reach::Scene, Expect::Message, Expect::Message},
    {"snd\\wind.wav", Reach::Scene, Expect::Silent, Expect::Silent},
    {"lc\\hozon.lc", Reach::Scene, Expect::Message, Expect::Message},
    {"data\\mpgo01.drm", Reach::Battle, Expect::Message, Expect::Message},
    {"data\\mpgo01.hzk", Reach::Battle, Expect::Message, Expect::Message},
    {"data\\mpgo01.aik", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\btlset.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\btl_mp01.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\bf.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\u.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\select.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\num.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\turn.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"mus\\vl_11.mid", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\btl_waku.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\btl_bk01.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\kati.lc", Reach::Battle, Expect::Message, Expect::Message},
    // The battle scene's defender and effect pictures: a bandit hit by the
    // party's first sword art, and the bandits' own club, swung at a party
    // that does not fight back (a careful party may never be hit at all).
    {"lc\\bd08.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\ba04.lc", Reach::Battle, Expect::Message, Expect::Message},
    {"lc\\ba32.lc", Reach::Defeat, Expect::Message, Expect::Message},
    {"lc\\make.lc", Reach::Defeat, Expect::Message, Expect::Message},
    {"snd\\sword.wav", Reach::Battle, Expect::Silent, Expect::Silent},
};

class FaultTest : public GameFixture {
 protected:
  void Break(const std::string& rel, bool cut) {
    const fs::path p = Real(rel);
    if (!fs::exists(p)) return;  // not shipped: removed already; cut below when written
    std::vector<uint8_t> bytes;
    plat::ReadFile(p.string(), bytes);
    std::error_code ec;
    fs::remove(p, ec);
    if (cut) {
      bytes.resize(bytes.size() / 2);
      WriteBytes(rel, bytes);
    }
  }

  // Puts a hostile stand-in where the file was (see Hostile). false when the
  // stand-in cannot be made here (the reason in *why).
  bool MakeHostile(const std::string& rel, Hostile kind, std::string* why) {
    const fs::path p = Real(rel);
    std::error_code ec;
    fs::remove(p, ec);
    switch (kind) {
      case Hostile::Empty: WriteBytes(rel, {}); break;
      case Hostile::Random: {
        std::vector<uint8_t> junk(1000);
        uint32_t x = 12345;
        for (uint8_t& b : junk) b = uint8_t((x = x * 1103515245u + 12345u) >> 16);
        WriteBytes(rel, junk);
        break;
      }
      case Hostile::Huge: {
        // Sparse: above every reader's cap without using the disk.
        WriteBytes(rel, {});
        fs::resize_file(p, uint64_t(100) << 20, ec);
        if (ec) return *why = "cannot make a 100 MB file: " + ec.message(), false;
        break;
      }
      case Hostile::Folder: fs::create_directory(p); break;
      case Hostile::DevZero: fs::create_symlink("/dev/zero", p); break;
      case Hostile::Pipe:
        if (mkfifo(p.c_str(), 0644) != 0) return *why = "mkfifo failed", false;
        break;
      case Hostile::Unreadable:
        if (geteuid() == 0) {
          // Root reads past any permission: a file whose every read fails
          // stands in for one the player may not read.
          fs::create_symlink("/proc/self/mem", p);
        } else {
          WriteBytes(rel, {1, 2, 3});
          fs::permissions(p, fs::perms::none);
        }
        break;
    }
    return true;
  }

  // A save made on the save screen before the first battle: a battle follows,
  // one scenario played, no stage yet, the party as it starts.
  void WriteFirstBattleSave() {
    std::vector<uint8_t> v = {1, 1, 1, 0};
    for (const PDATA& p : form->Roster)
      for (int x : {weakParty_ ? 1 : p.HpMax, p.HpGrowth, p.SpMax, p.SpGrowth, p.Attack, p.AttackGrowth, p.Defence,
                    p.DefenceGrowth, p.SkillCount, p.Level, p.Exp})
        v.push_back(uint8_t(x));
    WriteBytes("data\\mpgo00.onp", v);
    if (breakSave_) Break("data\\mpgo00.onp", cutSave_);
    if (hostileSave_) MakeHostile("data\\mpgo00.onp", *hostileSave_, nullptr);
  }
  bool breakSave_ = false, cutSave_ = false, weakParty_ = false;
  std::optional<Hostile> hostileSave_;

  void BootLikeTheProgram() {
    // As the program entry: an error out of start-up is shown, then the
    // window is destroyed and the program ends.
    TForm1* f = form.get();
    plat::HeadlessHost* h = &host;
    host.Start([f, h] {
      try {
        f->FormCreate();
        h->Run(*f);
      } catch (const std::exception& e) {
        h->MessageBox(e.what());
      }
      f->FormDestroy();
    });
  }

  void ClickTitle(int y) {
    host.MoveMouse(320, y);
    host.RunFor(200);
    host.Click(320, y);
  }

  // Plays to the point where the file is used; returns a description of
  // what happened: "title", "exit", "on" (the way went on) or "stuck ...".
  std::string Play(Reach reach, PlayBot& bot) {
    if (!host.RunUntil([&] { return form->GameState == 2 || host.Finished(); }, 30000)) {
      if (host.MessageBoxes.empty()) return "stuck before the title in state " + std::to_string(form->GameState);
      // Each new try of the screen says it again, a few seconds apart.
      const size_t shown = host.MessageBoxes.size();
      host.CloseWindow();
      host.RunUntil([&] { return host.Finished(); }, 10000);
      if (!host.Finished()) return "the window does not close after " + std::to_string(shown) + " messages";
      return shown <= 12 ? "retry" : "a message every " + std::to_string(30000 / shown) + " ms";
    }
    if (host.Finished()) return "exit";
    if (reach == Reach::Start) return host.MessageBoxes.empty() ? "on" : "title";
    if (!host.MessageBoxes.empty()) return "title";  // the title after a message: reached too early
    switch (reach) {
      case Reach::Settings:
        ClickTitle(330);
        host.RunUntil([&] { return form->GameState != 2; }, 5000);
        if (form->GameState == 3) return "on";
        break;
      case Reach::Load:
        WriteFirstBattleSave();
        ClickTitle(290);
        host.RunUntil([&] { return form->GameState != 2; }, 5000);
        if (form->GameState == 52) {
          host.MoveMouse(30, 210);
          host.RunFor(200);
          host.Click(30, 210);
          host.RunUntil([&] { return form->GameState != 52; }, 5000);
          // Accepted: on to the battle set-up.
          if (form->GameState == 99 || form->GameState == 30) return "on";
        }
        break;
      case Reach::Scene:
        bot.OnSaveScreen = [&bot] { bot.Fail("save screen"); };
        bot.PlayToEnd(600000);
        if (bot.Failure == "save screen") return "on";
        break;
      case Reach::Battle:
        WriteFirstBattleSave();
        bot.OnSaveScreen = [&bot] { bot.Fail("save screen"); };
        bot.LoadFromTitle();
        bot.PlayToEnd(900000);
        if (bot.Failure == "save screen" && !bot.Battles.empty()) return "on";
        break;
      case Reach::Defeat:
        // Every turn ended at once: the enemies finish the party, and the
        // defeat sequence opens its picture.
        weakParty_ = true;
        WriteFirstBattleSave();
        ClickTitle(290);
        host.RunUntil([&] { return form->GameState == 52; }, 5000);
        host.MoveMouse(30, 210);
        host.RunFor(200);
        host.Click(30, 210);
        for (int turn = 0; turn < 40 && form->GameState != 2 && !host.Finished(); ++turn) {
          host.RunUntil([&] { return form->GameState == 5 || form->GameState == 2 || host.Finished(); }, 120000);
          if (form->GameState != 5) break;
          host.RightDown();
          host.RightUp();
          host.RunFor(200);
          host.MoveMouse(288, 144);
          host.RunFor(200);
          host.Click(288, 144);
          host.RunFor(200);
        }
        break;
      case Reach::Start: break;
    }
    if (host.Finished()) return "exit";
    if (!host.RunUntil([&] { return form->GameState == 2; }, 30000))
      return "stuck in state " + std::to_string(form->GameState) + " (" + bot.Failure + ")";
    return "title";
  }

  void Run(const FaultCase& c, bool cut) { Run(c.file, c.reach, cut ? c.cut : c.removed, cut, std::nullopt); }

  void Run(const std::string& file, Reach reach, Expect expect, bool cut, std::optional<Hostile> hostile) {
    SCOPED_TRACE(file +
                 (hostile ? std::string(" as ") + HostileName(*hostile)
                  : cut   ? " cut to half"
                          : " removed") +
                 ", " + ReachName(reach));
    const bool save = file == "data\\mpgo00.onp";
    if (file == "data\\mpgo00.ask") {
      WriteBytes(file, {0, 2, 1, 1});  // the defaults, as the game writes them
    } else if (!save) {
      ASSERT_TRUE(fs::exists(Real(file))) << "the built game has no " << file;
    }
    breakSave_ = save && !hostile;
    cutSave_ = cut;
    if (save) hostileSave_ = hostile;
    if (!save && hostile) {
      std::string why;
      if (!MakeHostile(file, *hostile, &why)) GTEST_SKIP() << why;
    } else if (!save) {
      Break(file, cut);
    }
    BootLikeTheProgram();
    PlayBot bot(host, *form);
    const std::string outcome = Play(reach, bot);
    EXPECT_EQ(host.BodyError(), "");
    switch (expect) {
      case Expect::Message:
        EXPECT_EQ(outcome, "title");
        EXPECT_FALSE(host.MessageBoxes.empty());
        break;
      case Expect::Retry:
        EXPECT_EQ(outcome, "retry");
        EXPECT_FALSE(host.MessageBoxes.empty());
        break;
      case Expect::Silent:
        EXPECT_EQ(outcome, "on");
        if (reach == Reach::Scene) {
          EXPECT_GT(bot.Pages, 3);
        }
        EXPECT_TRUE(host.MessageBoxes.empty()) << plat::FromSjis(host.MessageBoxes.front());
        break;
      case Expect::Exit:
        EXPECT_EQ(outcome, "exit");
        EXPECT_FALSE(host.MessageBoxes.empty());
        break;
      case Expect::Either:
        // (a battle on random terrain may also be lost, back to the title)
        EXPECT_TRUE(outcome == "on" || outcome == "title") << outcome;
        break;
    }
    // The message names the file (a save the game read but cannot use has
    // its own short message).
    const bool named = file[0] != 'd' || (hostile && *hostile != Hostile::Empty && *hostile != Hostile::Random);
    if (expect != Expect::Silent && !host.MessageBoxes.empty() && named) {
      const std::string name = fs::path(Real(file)).filename().string();
      EXPECT_NE(host.MessageBoxes.front().find(name), std::string::npos) << plat::FromSjis(host.MessageBoxes.front());
    }
    if (outcome == "title") {
      // The title answers the mouse again: the settings screen opens.
      ClickTitle(330);
      host.RunUntil([&] { return form->GameState != 2; }, 5000);
      if (file != "lc\\sette.lc") {
        EXPECT_EQ(form->GameState, 3) << "the title does not answer after the recovery";
      }
    }
  }
};

class FaultEachFile : public FaultTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultEachFile, RemovedFileIsReportedAndTheGameRecovers) {
  if (!CopyShippedGame()) GTEST_SKIP() << "no built game content in " << VELMORA_GAME_DIR;
  Run(GetParam(), false);
}

TEST_P(FaultEachFile, TruncatedFileIsReportedAndTheGameRecovers) {
  if (!CopyShippedGame()) GTEST_SKIP() << "no built game content in " << VELMORA_GAME_DIR;
  Run(GetParam(), true);
}

// Test names and failure reports name the case, the same in every build.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.file << " (" << ReachName(c.reach) << ")"; }

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  std::string s;
  for (const char* p = info.param.file; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s;
}

INSTANTIATE_TEST_SUITE_P(Files, FaultEachFile, ::testing::ValuesIn(kCases), CaseName);

// One file of each kind the game reads, each replaced by every hostile
// stand-in: what the reader must refuse (anything that is not a regular
// file, and a file above its kind's cap) is a message naming the file and
// the title, quickly, without reading it; what it may take (empty or
// random bytes) is up to the kind.
struct HostileCase {
  const char* file;
  Reach reach;
  Expect empty, random;  // the other stand-ins: as a missing file, and the file named
  Expect refused;
};
const HostileCase kHostileCases[] = {
    {"lc\\sette.lc", Reach::Settings, Expect::Message, Expect::Message, Expect::Message},    // picture
    {"sx\\snr_01.sx", Reach::Scene, Expect::Either, Expect::Either, Expect::Message},        // script
    {"data\\mpgo01.drm", Reach::Battle, Expect::Message, Expect::Either, Expect::Message},   // stage grid
    {"data\\mpgo01.aik", Reach::Battle, Expect::Message, Expect::Message, Expect::Message},  // map description
    {"data\\mpgo00.ask", Reach::Start, Expect::Silent, Expect::Silent, Expect::Message},     // configuration
    {"data\\mpgo00.onp", Reach::Load, Expect::Message, Expect::Either, Expect::Message},     // save
    {"mus\\vl_01.mid", Reach::Scene, Expect::Message, Expect::Message, Expect::Message},     // music
    {"snd\\ok.wav", Reach::Settings, Expect::Silent, Expect::Silent, Expect::Silent},        // sound
};

struct HostileParam {
  HostileCase c;
  Hostile h;
};

std::vector<HostileParam> HostileParams() {
  std::vector<HostileParam> v;
  for (const HostileCase& c : kHostileCases)
    for (Hostile h : kHostile) v.push_back({c, h});
  return v;
}

class FaultHostileFile : public FaultTest, public ::testing::WithParamInterface<HostileParam> {};

TEST_P(FaultHostileFile, IsRefusedWithAMessageOrTakenAndTheGameGoesOn) {
  if (!CopyShippedGame()) GTEST_SKIP() << "no built game content in " << VELMORA_GAME_DIR;
  const HostileParam& p = GetParam();
  const Expect expect = p.h == Hostile::Empty ? p.c.empty : p.h == Hostile::Random ? p.c.random : p.c.refused;
  Run(p.c.file, p.c.reach, expect, false, p.h);
}

void PrintTo(const HostileParam& p, std::ostream* os) { *os << p.c.file << " as " << HostileName(p.h); }

std::string HostileCaseName(const ::testing::TestParamInfo<HostileParam>& info) {
  std::string s;
  for (const char* p = info.param.c.file; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return s + "_" + HostileName(info.param.h);
}

INSTANTIATE_TEST_SUITE_P(Files, FaultHostileFile, ::testing::ValuesIn(HostileParams()), HostileCaseName);

}  // namespace
