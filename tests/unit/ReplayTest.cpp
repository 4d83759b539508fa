// Recorded sessions (platform/Replay.h, platform/headless/ReplayHost.h): a
// recording whose state or input was changed fails at the first battle that
// differs, a damaged or cut file is refused with a message, and sessions of
// the headless host with every kind of input (and an error box) replay as
// they were played.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "replay/ReplayGame.h"
#include "support/ProcStatus.h"

namespace {

namespace fs = std::filesystem;
const std::string kReplays = VELMORA_REPLAY_DIR;

// The text lines of a recording (gzip or plain).
std::vector<std::string> RecordingLines(const std::string& path) {
  std::vector<std::string> lines;
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return lines;
  std::string all;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) all.append(buf, size_t(n));
  gzclose(f);
  size_t i = 0;
  for (size_t j; (j = all.find('\n', i)) != std::string::npos; i = j + 1) lines.push_back(all.substr(i, j - i));
  return lines;
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& l : lines) out << l << '\n';
}

void WriteRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Index of the first line starting with `prefix` at or after `from`.
size_t Find(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return i;
  return lines.size();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Replays : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (!CopyShippedGame()) GTEST_SKIP() << "the game's content is not built in " << VELMORA_GAME_DIR;
  }
  std::string Temp(const std::string& name) const { return Dir() + "/" + name; }

  // Records a session of the headless host on the fixture's folder: the
  // game is run to its title, `script` plays, then the window is closed.
  // Message boxes are allowed (the fixture's host keeps them).
  void Record(const std::string& path, const std::function<void(TForm1&)>& script) {
    std::vector<std::string> boxes;
    const std::string why = replaygame::RecordSession(host, path, [&](TForm1& game) -> std::string {
      if (!host.RunUntil([&] { return game.GameState == gs::Title; }, 60000)) return "no title";
      script(game);
      host.CloseWindow();
      host.RunFor(60000);  // returns as soon as the game's body does
      boxes = host.MessageBoxes;
      host.MessageBoxes.clear();
      return host.Finished() ? "" : "the game did not end when its window closed";
    });
    host.MessageBoxes = boxes;
    ASSERT_EQ(why, "");
  }
};

// ---------------------------------------------------------------- changed recordings

struct Change {
  const char* name;
  const char* file;
  // Changes the lines; returns what the failure must say (each part).
  std::function<std::vector<std::string>(std::vector<std::string>&)> apply;
};

// Removes the first left click (press and release) after line `from`; the
// events after it keep their message-processing calls (their counts are
// kept relative to the previous event's). Every click of the bot answers a
// wait for input, so the game is left waiting for one it never gets.
bool RemoveClickAfter(std::vector<std::string>& lines, size_t from) {
  for (size_t d = Find(lines, "e", from); d < lines.size(); d = Find(lines, "e", d + 1)) {
    if (!Has(lines[d], " dL1 ")) continue;
    const size_t u = Find(lines, "e", d + 1);
    if (u == lines.size() || !Has(lines[u], " uL1 ")) return false;
    const size_t next = Find(lines, "e", u + 1);
    if (next == lines.size()) return false;
    auto count = [&](size_t i) { return std::stoll(lines[i].substr(1, lines[i].find(' ') - 1)); };
    const long long carried = count(d) + count(u) + count(next);
    lines[next] = "e" + std::to_string(carried) + lines[next].substr(lines[next].find(' '));
    lines.erase(lines.begin() + long(u));
    lines.erase(lines.begin() + long(d));
    return true;
  }
  return false;
}

TEST_F(Replays, AChangedStateOrInputFailsAtTheFirstBattleThatDiffers) {
  const std::vector<Change> changes = {
      {"the third battle's hash", "bot-sharing.vrp",
       [](std::vector<std::string>& lines) -> std::vector<std::string> {
         const size_t i = Find(lines, "check battle3/stage3 ");
         if (i == lines.size()) return {"no check of battle 3"};
         const std::string recorded = lines[i].substr(lines[i].size() - 16);
         lines[i] = "check battle3/stage3 00000000deadbeef";
         return {"battle 3 (stage 3) ends in another state", "the recording has 00000000deadbeef",
                 "the replay " + recorded, "the one before it matched: battle 2 (stage 2)"};
       }},
      {"the last battle's hash, replayed from its save", "bot-last-battle.vrp",
       [](std::vector<std::string>& lines) -> std::vector<std::string> {
         const size_t i = Find(lines, "check battle1/");
         if (i == lines.size()) return {"no battle check"};
         lines[i] = lines[i].substr(0, lines[i].size() - 16) + "0123456789abcdef";
         return {"battle 1 (stage 12) ends in another state", "the recording has 0123456789abcdef"};
       }},
      {"a click removed from the second battle", "bot-sharing.vrp",
       [](std::vector<std::string>& lines) -> std::vector<std::string> {
         // Well into the battle: past its set-up and first turns.
         const size_t from = Find(lines, "check battle1/");
         const size_t to = Find(lines, "check battle2/");
         if (to == lines.size()) return {"no check of battle 2"};
         if (!RemoveClickAfter(lines, from + (to - from) / 2)) return {"no left click in battle 2"};
         return {"battle 2 (stage 2)", "matched: battle 1 (stage 1)"};
       }},
      {"the title's click removed", "bot-last-battle.vrp",
       [](std::vector<std::string>& lines) -> std::vector<std::string> {
         if (!RemoveClickAfter(lines, 0)) return {"no left click"};
         return {"before the first battle", "the replay went another way", "no state check matched before"};
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = RecordingLines(kReplays + "/" + c.file);
    ASSERT_GT(lines.size(), 100u) << "cannot read " << c.file;
    const std::vector<std::string> expected = c.apply(lines);
    WriteLines(Temp("changed.vrp"), lines);
    const replaygame::ReplayResult r = replaygame::Replay(Temp("changed.vrp"), Dir());
    EXPECT_FALSE(r.refused) << r.message;
    EXPECT_FALSE(r.ok);
    for (const std::string& part : expected) EXPECT_TRUE(Has(r.message, part)) << part << "\nin: " << r.message;
  }
}

// ---------------------------------------------------------------- damaged files

TEST_F(Replays, ADamagedOrCutFileIsRefusedWithAMessage) {
  const std::string source = kReplays + "/bot-last-battle.vrp";
  const std::vector<std::string> lines = RecordingLines(source);
  ASSERT_GT(lines.size(), 100u);
  const std::string gz = ReadBytes(source);
  const size_t firstItem = Find(lines, "begin") + 1;
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> write;
    std::vector<std::string> says;
  };
  auto edited = [&](const std::function<void(std::vector<std::string>&)>& edit) {
    return [&lines, edit](const std::string& path) {
      std::vector<std::string> l = lines;
      edit(l);
      WriteLines(path, l);
    };
  };
  const std::vector<Case> cases = {
      {"no file", [](const std::string&) {}, {"cannot open the file"}},
      {"an empty file", [](const std::string& p) { WriteRaw(p, ""); }, {":1: not a recording"}},
      {"a picture",
       [](const std::string& p) {
         static const char kPicture[] = "BM\x36\x10\x0e\x00 not a replay\n";  // the NUL is part of it
         WriteRaw(p, std::string(kPicture, sizeof kPicture - 1));
       },
       {":1: not a recording"}},
      {"another version", edited([](auto& l) { l[0] = "velmora-replay 7"; }), {":1: recorded in version 7"}},
      {"a garbled tick read",
       edited([&](auto& l) { l[Find(l, "t", firstItem)] = "t6x6"; }),
       {"unreadable tick read 't6x6'"}},
      {"a garbled event",
       edited([&](auto& l) { l[Find(l, "e", firstItem)] = "e1 dQ9 @0 0,0"; }),
       {"unreadable input event"}},
      {"a stray line",
       edited([&](auto& l) { l[firstItem + 5] = "hello"; }),
       {":" + std::to_string(firstItem + 6) + ": cannot read 'hello'"}},
      {"garbled player file bytes",
       edited([](auto& l) { l[Find(l, "file save")] = "file save 4x"; }),
       {"player file save are garbled"}},
      {"a player file outside the folder",
       edited([](auto& l) { l[Find(l, "file save")] = "file ../../x 00"; }),
       {"not a plain file name"}},
      {"no clock", edited([](auto& l) { l.erase(l.begin() + long(Find(l, "clock"))); }), {"gives no clock"}},
      {"cut after the header", edited([&](auto& l) { l.resize(firstItem - 2); }), {"cut short before its first event"}},
      {"cut in the middle", edited([](auto& l) { l.resize(l.size() / 2); }), {"cut short (no end mark"}},
      {"cut in the middle of a line",
       [&](const std::string& p) {
         std::string text;
         for (size_t i = 0; i < lines.size() / 2; ++i) text += lines[i] + "\n";
         WriteRaw(p, text + "e3 dL");
       },
       {"cut short"}},
      {"compressed and cut", [&](const std::string& p) { WriteRaw(p, gz.substr(0, gz.size() / 2)); }, {"cut short"}},
      {"compressed and damaged",
       [&](const std::string& p) {
         std::string g = gz;
         for (size_t i = g.size() / 3; i < g.size() / 3 + 64; ++i) g[i] = char(g[i] ^ 0x5A);
         WriteRaw(p, g);
       },
       {"damaged"}},
      {"lines after the end mark", edited([](auto& l) { l.push_back("t66"); }), {"after the end mark"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Temp(std::string("bad-") + std::to_string(&c - cases.data()) + ".vrp");
    c.write(path);
    const replaygame::ReplayResult r = replaygame::Replay(path, Dir());
    EXPECT_TRUE(r.refused) << r.message;
    EXPECT_FALSE(r.ok);
    for (const std::string& part : c.says) EXPECT_TRUE(Has(r.message, part)) << part << "\nin: " << r.message;
  }

  // Asked to, a recording cut short (a game that died) plays up to its cut.
  std::vector<std::string> half(lines.begin(), lines.begin() + long(lines.size() / 2));
  WriteLines(Temp("half.vrp"), half);
  const replaygame::ReplayResult r = replaygame::Replay(Temp("half.vrp"), Dir(), true);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_TRUE(r.cut);
}

// ---------------------------------------------------------------- headless sessions

// Every kind of input the dispatch layer takes, on the title and in the
// first scene: keys (held and one-shot), wheel notches, a double click,
// the right and middle buttons, a click, the window closed mid-scene.
TEST_F(Replays, ASessionWithEveryKindOfInputReplaysAsPlayed) {
  const std::string path = Temp("inputs.vrp");
  Record(path, [&](TForm1& game) {
    host.PressKey(plat::Key::Down);
    host.RunFor(300);
    host.PressKey(plat::Key::Up);
    host.RunFor(300);
    host.MoveMouse(320, 250);
    host.RunFor(200);
    host.Click(320, 250);  // 開始
    ASSERT_TRUE(host.RunUntil([&] { return game.WaitingForClick == 1; }, 30000));
    host.PressKey(plat::Key::Confirm);
    host.RunFor(1500);
    host.PressKey(plat::Key::Menu);  // a pad's Start: the next page, as Enter
    host.RunFor(1500);
    host.KeyDown(plat::Key::WheelUp);
    host.RunFor(300);
    host.KeyDown(plat::Key::PageDown);
    host.RunFor(300);
    host.DoubleClick(320, 300);
    host.RunFor(1500);
    host.KeyDown(plat::Key::Race);
    host.RunFor(700);
    host.KeyUp(plat::Key::Race);
    host.RightDown();
    host.RunFor(700);
    host.RightUp();
    host.MiddleClick(300, 300);
    host.RunFor(500);
    host.Click(100, 400);
    host.RunFor(1000);
  });
  const std::vector<std::string> lines = RecordingLines(path);
  for (const char* word : {" kDown ", " KDown ", " kConfirm ", " kMenu ", " kWheelUp ", " kPageDown ", " dL2 ",
                           " kRace ", " KRace ", " dR1 ", " uR1 ", " dM1 ", " uM1 ", " uL1 ", " c "}) {
    bool found = false;
    for (const std::string& l : lines) found = found || (l[0] == 'e' && Has(l, word));
    EXPECT_TRUE(found) << "no event '" << word << "' recorded";
  }
  const replaygame::ReplayResult r = replaygame::Replay(path, Dir());
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.checks, 1);  // the end
}

// A handler's error is shown by the dispatch layer, not by the game: the
// scene whose script is missing, then the title again and a second try.
TEST_F(Replays, ASessionWithAnErrorBoxReplaysAsPlayed) {
  std::filesystem::remove(Real("sx\\snr_01.sx"));
  const std::string path = Temp("error.vrp");
  Record(path, [&](TForm1& game) {
    for (int round = 0; round < 2; ++round) {
      host.MoveMouse(320, 250);
      host.RunFor(200);
      host.Click(320, 250);  // 開始: the scene cannot start
      host.RunFor(2000);
      ASSERT_TRUE(host.RunUntil([&] { return game.GameState == gs::Title; }, 20000));
    }
  });
  ASSERT_EQ(host.MessageBoxes.size(), 2u);
  const replaygame::ReplayResult r = replaygame::Replay(path, Dir());
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(r.boxes.size(), 2u);
}

}  // namespace

// ---------------------------------------------------------------- hostile files

namespace {

// The peak resident memory of this process (VmHWM, kB).
uint64_t PeakResidentKb() { return testgame::ProcStatusKb("VmHWM"); }

// gzip of `head` then `fill` repeated until `bytes` bytes unpacked.
void WriteFlood(const std::string& path, const std::string& head, const std::string& fill, size_t bytes) {
  gzFile f = gzopen(path.c_str(), "wb9");
  ASSERT_NE(f, nullptr);
  gzwrite(f, head.data(), unsigned(head.size()));
  std::string block;
  while (block.size() < (1u << 20)) block += fill;
  for (size_t done = head.size(); done < bytes; done += block.size()) gzwrite(f, block.data(), unsigned(block.size()));
  gzclose(f);
}

}  // namespace

// A small file that unpacks to a flood, and what is no file at all: each is
// refused with a message naming it, at once (a named pipe once waited for a
// writer forever), and within a bounded memory: a 200 KB gzip of newlines
// once took gigabytes, one string a line. Each read runs in a child whose
// peak memory is measured from its start, ended by an alarm if it blocks.
TEST(ReplayReader, AFloodOrAPipeIsRefusedQuicklyAndInBoundedMemory) {
  char tmpl[] = "/tmp/velmora-flood-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  const std::string header = "velmora-replay " + std::to_string(plat::kReplayVersion) + "\nclock 0\ntick 0\nbegin\n";
  WriteFlood(dir + "/newlines.vrp", "", "\n", 200u << 20);
  WriteFlood(dir + "/newlines-after-header.vrp", header, "\n", 200u << 20);
  WriteFlood(dir + "/ticks.vrp", header, "t1\n", 200u << 20);
  ASSERT_EQ(mkfifo((dir + "/pipe.vrp").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string path;
    std::string says;
  } cases[] = {
      {"newlines", dir + "/newlines.vrp", "not a recording"},
      {"newlines after a header", dir + "/newlines-after-header.vrp", "empty line"},
      {"two hundred megabytes of tick reads", dir + "/ticks.vrp", "larger than any recording"},
      {"a named pipe", dir + "/pipe.vrp", "not a regular file"},
      {"a device", "/dev/zero", "not a regular file"},
  };
  EXPECT_LT(fs::file_size(dir + "/newlines.vrp"), 400u << 10);
  for (const auto& c : cases) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      alarm(20);
      std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
      const uint64_t before = PeakResidentKb();
      plat::Recording rec;
      std::string error;
      const bool read = plat::ReadRecording(c.path, rec, error);
      const uint64_t grown = PeakResidentKb() - before;
      if (read) _exit(1);
      if (error.find(c.path) == std::string::npos || error.find(c.says) == std::string::npos) {
        std::fprintf(stderr, "%s: %s\n", c.name, error.c_str());
        _exit(2);
      }
      if (grown > (100u << 10)) {
        std::fprintf(stderr, "%s: %llu kB\n", c.name, static_cast<unsigned long long>(grown));
        _exit(3);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.name << ": " << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status)) : "ended by a signal");
  }
  fs::remove_all(dir);
}
