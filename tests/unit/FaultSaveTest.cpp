// A save and a configuration that stop part-way, at every byte: the
// file-size limit makes the k-th byte the last one the system accepts. Once
// as a failed write (the game keeps the old file; for the save it says
// "かけんがな"), once as a process killed in the middle of writing (as by a
// crash or a power cut), once killed between its temporary file and the
// rename (the next start clears what it left). And both files as links.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "support/FileFaults.h"

namespace {

namespace fs = std::filesystem;

class FaultSaveTest : public GameFixture {
 protected:
  std::vector<uint8_t> SaveFile() {
    std::vector<uint8_t> v;
    plat::ReadFile(ExeDir() + "data\\mpgo00.onp", v);
    return v;
  }
  int FilesInData() {
    int n = 0;
    for (const auto& e : fs::directory_iterator(Dir() + "/data")) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

using testgame::FileSizeLimit;

TEST_F(FaultSaveTest, WriteFailingAtAnyByteKeepsTheOldSaveAndSaysSo) {
  WriteMinimalAssets();
  Boot();
  ASSERT_TRUE(RunUntilState(2, 20000));

  // The old save: a scene follows scenario 3. The new one: a battle follows.
  form->GameState = 51;
  form->ChapterNo = 1, form->ScenarioNo = 3, form->StageNo = 1;
  form->SaveGame();
  const std::vector<uint8_t> oldSave = SaveFile();
  ASSERT_EQ(oldSave.size(), 92u);
  form->GameState = 50;
  form->ScenarioNo = 4;
  form->Roster[0].Exp = 42;

  // A write past the limit fails with EFBIG instead of ending the process.
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &before);
  for (rlim_t k = 0; k < 92; ++k) {
    SCOPED_TRACE("the write stops after " + std::to_string(k) + " bytes");
    host.MessageBoxes.clear();
    {
      FileSizeLimit limit(k);
      form->SaveGame();
    }
    EXPECT_EQ(SaveFile(), oldSave);
    ASSERT_EQ(host.MessageBoxes.size(), 1u);
    EXPECT_EQ(host.MessageBoxes[0], TForm1::SJ("かけんがな"));
    EXPECT_EQ(FilesInData(), 1) << "a temporary file was left behind";
  }
  sigaction(SIGXFSZ, &before, nullptr);

  host.MessageBoxes.clear();
  form->SaveGame();
  const std::vector<uint8_t> newSave = SaveFile();
  EXPECT_TRUE(host.MessageBoxes.empty());
  ASSERT_EQ(newSave.size(), 92u);
  EXPECT_EQ(newSave[0], 1);
  EXPECT_EQ(newSave[2], 4);
}

// Either file, killed at any byte of its write: the old file or the new
// one, whole. Each through the writer the game uses for it.
TEST_F(FaultSaveTest, ProcessKilledAtAnyByteLeavesTheOldOrTheNewFileWhole) {
  struct Case {
    const char* rel;
    size_t size;
    bool (*write)(const std::string&, const std::vector<uint8_t>&);
  } cases[] = {
      {"data\\mpgo00.onp", 92,
       [](const std::string& p, const std::vector<uint8_t>& d) {
         return plat::WriteFileAtomic(p, d, plat::Links::Follow);
       }},
      {"data\\mpgo00.ask", 4, &WriteSettingsFile},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> oldFile(c.size, 0), newFile(c.size, 0);
    for (size_t i = 0; i < c.size; ++i) {
      oldFile[i] = uint8_t(i + 1);
      newFile[i] = uint8_t(200 - i);
    }
    const std::string path = ExeDir() + c.rel;
    for (rlim_t k = 0; k <= c.size; ++k) {
      SCOPED_TRACE(std::string(c.rel) + " killed at byte " + std::to_string(k));
      for (const auto& e : fs::directory_iterator(Dir() + "/data")) fs::remove(e.path());
      ASSERT_TRUE(plat::WriteFile(path, oldFile));
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // The child writes the new file; the byte past the limit ends it
        // with SIGXFSZ, as abruptly as a crash.
        signal(SIGXFSZ, SIG_DFL);
        rlimit l{k, k};
        setrlimit(RLIMIT_FSIZE, &l);
        _exit(c.write(path, newFile) ? 0 : 3);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      std::vector<uint8_t> now;
      ASSERT_TRUE(plat::ReadFile(path, now));
      if (k < c.size) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
        EXPECT_EQ(now, oldFile);
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        EXPECT_EQ(now, newFile);
      }
    }
  }
}

// The configuration is written by the game as the window closes: under a
// limit that stops it at any byte, the game itself turns the signal off
// (the test does not), the write fails and the old file stays.
TEST_F(FaultSaveTest, ConfigWriteFailingAtAnyByteKeepsTheOldOne) {
  WriteMinimalAssets();
  const std::vector<uint8_t> oldConfig = {1, 1, 0, 0};
  WriteBytes("data\\mpgo00.ask", oldConfig);
  Boot();
  ASSERT_TRUE(RunUntilState(2, 20000));
  form->FullScreen = 0, form->MidiMode = 2, form->SoundOn = 1, form->AnimationOn = 1;
  for (rlim_t k = 0; k < 4; ++k) {
    SCOPED_TRACE("the write stops after " + std::to_string(k) + " bytes");
    {
      FileSizeLimit limit(k);
      form->SaveConfig();
    }
    std::vector<uint8_t> now;
    ASSERT_TRUE(plat::ReadFile(ExeDir() + "data\\mpgo00.ask", now));
    EXPECT_EQ(now, oldConfig);
    EXPECT_EQ(FilesInData(), 1) << "a temporary file was left behind";
  }
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN) << "a write past the limit would end the game";
  form->SaveConfig();
  std::vector<uint8_t> written;
  ASSERT_TRUE(plat::ReadFile(ExeDir() + "data\\mpgo00.ask", written));
  EXPECT_EQ(written, (std::vector<uint8_t>{0, 2, 1, 1}));
}

// Killed after its temporary file and before the rename: the old files are
// whole, and the next start removes the temporaries of the game's own
// names (and nothing else).
TEST_F(FaultSaveTest, TemporariesLeftByAKillAreRemovedAtTheNextStart) {
  WriteMinimalAssets();
  WriteBytes("data\\mpgo00.ask", {1, 1, 0, 0});
  for (const char* rel : {"data\\mpgo00.ask.tmp0badc0de", "data\\mpgo00.onp.tmp12345678"}) WriteBytes(rel, {9, 9});
  for (const char* rel : {"data\\mpgo00.onp.tmp123", "data\\notes.tmp12345678", "data\\mpgo00.onp.bak"})
    WriteBytes(rel, {7});
  Boot();
  ASSERT_TRUE(RunUntilState(2, 20000));
  EXPECT_EQ(form->FullScreen, 1);  // the old configuration, read whole
  std::set<std::string> left;
  for (const auto& e : fs::directory_iterator(Dir() + "/data")) left.insert(e.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"mpgo00.ask", "mpgo00.onp.tmp123", "notes.tmp12345678", "mpgo00.onp.bak"}));
}

// A configuration that is a link is replaced by a plain file: the file it
// pointed to keeps its bytes. A save that is a link (kept in another
// folder) stays a link and the file it points to gets the new save; a link
// to something that is not a regular file is replaced.
TEST_F(FaultSaveTest, LinksAreNeverWrittenThroughAndASaveLinkIsKept) {
  WriteMinimalAssets();
  fs::create_directories(Dir() + "/elsewhere");
  WriteBytes("elsewhere\\other", {'k', 'e', 'e', 'p'});
  fs::create_symlink(Dir() + "/elsewhere/other", Dir() + "/data/mpgo00.ask");
  WriteBytes("elsewhere\\save", {2, 0, 0, 0});
  fs::create_symlink("../elsewhere/save", Dir() + "/data/mpgo00.onp");  // relative, as a player may make it
  Boot();
  ASSERT_TRUE(RunUntilState(2, 20000));
  form->SaveConfig();
  form->GameState = 51;
  form->ChapterNo = 1, form->ScenarioNo = 3, form->StageNo = 1;
  form->SaveGame();
  EXPECT_TRUE(host.MessageBoxes.empty());

  std::vector<uint8_t> other, config, save;
  ASSERT_TRUE(plat::ReadFile(ExeDir() + "elsewhere\\other", other));
  EXPECT_EQ(other, (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(Dir() + "/data/mpgo00.ask"));
  ASSERT_TRUE(plat::ReadFile(ExeDir() + "data\\mpgo00.ask", config));
  EXPECT_EQ(config.size(), 4u);

  EXPECT_TRUE(fs::is_symlink(Dir() + "/data/mpgo00.onp"));
  ASSERT_TRUE(plat::ReadFile(ExeDir() + "elsewhere\\save", save));
  ASSERT_EQ(save.size(), 92u);
  EXPECT_EQ(save[0], 2);
  EXPECT_EQ(save[2], 3);
  for (const char* sub : {"/data", "/elsewhere"})  // no temporary file left in either folder
    for (const auto& e : fs::directory_iterator(Dir() + sub))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();

  // A save link to a named pipe: replaced by the save, the pipe left alone.
  ASSERT_EQ(mkfifo((Dir() + "/elsewhere/pipe").c_str(), 0644), 0);
  fs::remove(Dir() + "/data/mpgo00.onp");
  fs::create_symlink(Dir() + "/elsewhere/pipe", Dir() + "/data/mpgo00.onp");
  form->SaveGame();
  EXPECT_TRUE(host.MessageBoxes.empty());
  EXPECT_TRUE(fs::is_fifo(Dir() + "/elsewhere/pipe"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Dir() + "/data/mpgo00.onp")));
}

}  // namespace
