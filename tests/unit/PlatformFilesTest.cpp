// Game paths and files: separator mapping that respects Shift-JIS, text
// lines with every line end, whole-file reads and the atomic write.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace {

class TempDir : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    char tmpl[] = "/tmp/velmora-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream f(dir + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

}  // namespace

TEST(MapPath, MapsOnlyRealSeparators) {
  struct {
    std::string in, out;
  } cases[] = {
      {"lc\\title.lc", "lc/title.lc"},
      {"C\\a\\b\\", "C/a/b/"},
      {"/plain/path.bmp", "/plain/path.bmp"},
      // 表 = 0x95 0x5C and ソ = 0x83 0x5C: their second byte stays
      {std::string("sx\\\x95\x5C.sx"), std::string("sx/\x95\x5C.sx")},
      {std::string("\x83\x5C\\x"), std::string("\x83\x5C/x")},
      // half-width katakana (0xA1-0xDF) are single bytes: the next backslash maps
      {std::string("\xB1\\y"), std::string("\xB1/y")},
      // a lead byte at the very end has no second byte
      {std::string("a\\\x95"), std::string("a/\x95")},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::MapPath(c.in), c.out) << c.in;
}

TEST(MapPath, ExecutableFolderKeepsItsOwnBytes) {
  const std::string exe = plat::ExecutableDir();
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(exe.back(), '\\');
  const std::string real = plat::MapPath(exe + "lc\\title.lc");
  EXPECT_EQ(real, exe.substr(0, exe.size() - 1) + "/lc/title.lc");
  EXPECT_TRUE(std::filesystem::is_directory(plat::MapPath(exe)));
}

class ReadLinesTest : public TempDir {};

TEST_F(ReadLinesTest, SplitsAtEveryKindOfLineEnd) {
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"lf", "a\nb", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"mixed", "a\r\n\r\nb\n\rc", {"a", "", "b", "", "c"}},
      {"empty", "", {}},
      {"only end", "\r\n", {""}},
      {"blank lines", "\n\n", {"", ""}},
      {"bytes kept", std::string("\x95\x5C\t \x00z;\r\n", 8), {std::string("\x95\x5C\t \x00z;", 7)}},
  };
  for (const auto& c : cases) {
    Put("t.sx", c.bytes);
    EXPECT_EQ(plat::ReadLines(dir + "\\t.sx"), c.lines) << c.name;
  }
}

TEST_F(ReadLinesTest, MissingFileThrowsNamingIt) {
  try {
    plat::ReadLines(dir + "\\sx\\snr_99.sx");
    FAIL() << "no error";
  } catch (const plat::Error& e) {
    EXPECT_NE(std::string(e.what()).find("sx\\snr_99.sx"), std::string::npos) << e.what();
  }
  std::vector<uint8_t> out = {1, 2};
  EXPECT_FALSE(plat::ReadFile(dir + "\\none.bin", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(plat::ReadFile(dir, out));  // a folder is not a file
}

class WriteFileTest : public TempDir {};

TEST_F(WriteFileTest, WritesReadsAndReplaces) {
  const std::vector<uint8_t> a = {0, 1, 2, 255}, b = {9};
  ASSERT_TRUE(plat::WriteFile(dir + "\\x.bin", a));
  std::vector<uint8_t> got;
  ASSERT_TRUE(plat::ReadFile(dir + "\\x.bin", got));
  EXPECT_EQ(got, a);
  ASSERT_TRUE(plat::WriteFileAtomic(dir + "\\x.bin", b));
  ASSERT_TRUE(plat::ReadFile(dir + "\\x.bin", got));
  EXPECT_EQ(got, b);
  // no temporary file is left behind
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(WriteFileTest, FailedAtomicWriteKeepsTheOldFile) {
  Put("save.onp", "old save");
  // The target is a folder that cannot be replaced by a file: the write
  // itself succeeds into the temporary file, the rename fails (even as root).
  std::filesystem::create_directory(dir + "/busy");
  Put("busy/inner", "x");
  EXPECT_FALSE(plat::WriteFileAtomic(dir + "\\busy", {1, 2, 3}));
  EXPECT_EQ(Get("busy/inner"), "x");
  // A folder that is a regular file: the temporary file cannot even be made.
  EXPECT_FALSE(plat::WriteFileAtomic(dir + "\\save.onp\\sub", {1}));
  EXPECT_FALSE(plat::WriteFile(dir + "\\save.onp\\sub", {1}));
  EXPECT_EQ(Get("save.onp"), "old save");
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 2);  // save.onp and busy: no stray temporary file
}
