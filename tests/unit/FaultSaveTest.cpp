// A save that stops part-way, at every byte: the file-size limit makes the
// k-th byte the last one the system accepts. Once as a failed write (the
// game is told, says "かけんがな" and keeps the old save), once as a process
// killed in the middle of writing (as by a crash or a power cut).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "GameFixture.h"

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

struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit l = old;
    l.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &l);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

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

TEST_F(FaultSaveTest, ProcessKilledAtAnyByteLeavesTheOldOrTheNewSaveWhole) {
  std::vector<uint8_t> oldSave(92, 0), newSave(92, 0);
  for (size_t i = 0; i < 92; ++i) {
    oldSave[i] = uint8_t(i + 1);
    newSave[i] = uint8_t(200 - i);
  }
  const std::string path = ExeDir() + "data\\mpgo00.onp";
  for (rlim_t k = 0; k <= 92; ++k) {
    SCOPED_TRACE("killed at byte " + std::to_string(k));
    for (const auto& e : fs::directory_iterator(Dir() + "/data")) fs::remove(e.path());
    ASSERT_TRUE(plat::WriteFile(path, oldSave));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child writes the new save; the byte past the limit ends it
      // with SIGXFSZ, as abruptly as a crash.
      signal(SIGXFSZ, SIG_DFL);
      rlimit l{k, k};
      setrlimit(RLIMIT_FSIZE, &l);
      _exit(plat::WriteFileAtomic(path, newSave) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    const std::vector<uint8_t> now = SaveFile();
    if (k < 92) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
      EXPECT_EQ(now, oldSave);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      EXPECT_EQ(now, newSave);
    }
  }
}

}  // namespace
