// Game paths and whole-file reads and writes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>

#include "platform/Platform.h"
#include "platform/PlayerFolders.h"

namespace plat {

namespace {

// The executable's real folder (system encoding, usually UTF-8) as handed out
// by ExecutableDir. A game path that starts with it keeps those bytes as they
// are: only the part the game added is scanned as Shift-JIS, so a folder
// named in UTF-8 cannot swallow the separator that follows it.
std::mutex gFolderMutex;
std::string gRealFolder;  // without the trailing backslash

void AppendMapped(std::string& out, const std::string& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (IsSjisLead(c) && i + 1 < s.size()) {
      out += s[i];
      out += s[++i];  // second byte of a two-byte character, even if it is 0x5C
    } else {
      out += c == '\\' ? '/' : s[i];
    }
  }
}

}  // namespace

std::string MapPath(const std::string& gamePath) {
  std::string out;
  out.reserve(gamePath.size());
  size_t from = 0;
  {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    const size_t n = gRealFolder.size();
    if (n && gamePath.size() > n && gamePath.compare(0, n, gRealFolder) == 0 && gamePath[n] == '\\') {
      out = gRealFolder;
      out += '/';
      from = n + 1;
    }
  }
  AppendMapped(out, gamePath, from);
  return out;
}

std::string ExecutableDir() {
  std::string exe(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
  std::string dir(1, '.');
  if (n > 0) {
    exe.resize(size_t(n));
    const size_t slash = exe.rfind('/');
    if (slash != std::string::npos) dir = exe.substr(0, std::max<size_t>(slash, 1));
  }
  // An installed copy keeps its pictures, scripts and music apart from the
  // executable; the game sees that folder as its own.
  bool installed = false;
  dir = LocateGameFolder(dir, installed);
  SetGameFolderInstalled(installed);
  {
    std::lock_guard<std::mutex> lock(gFolderMutex);
    gRealFolder = dir;
  }
  return dir + "\\";
}

bool ReadFile(const std::string& gamePath, std::vector<uint8_t>& out) {
  out.clear();
  FILE* f = std::fopen(MapPath(gamePath).c_str(), "rb");
  if (!f) return false;
  uint8_t buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + got);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

std::vector<std::string> ReadLines(const std::string& gamePath) {
  std::vector<uint8_t> bytes;
  if (!ReadFile(gamePath, bytes)) throw Error("Cannot open file \"" + gamePath + "\"");
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;  // a line has begun that no line end closed yet
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = char(bytes[i]);
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      cur += c;
      open = true;
    }
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

namespace {

bool WriteAll(int fd, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool WriteFile(const std::string& gamePath, const std::vector<uint8_t>& data) {
  const int fd = ::open(MapPath(gamePath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data);
  return ::close(fd) == 0 && ok;
}

bool WriteFileAtomic(const std::string& gamePath, const std::vector<uint8_t>& data) {
  const std::string real = MapPath(gamePath);
  const size_t slash = real.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : real.substr(0, slash));

  // The temporary file sits beside the target so that the rename stays
  // within one file system and replaces the old file in one step.
  static std::mt19937 rng(std::random_device{}());
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", unsigned(rng()));
    temp = real + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return false;

  bool ok = WriteAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(temp.c_str(), real.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here no longer endangers data.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace plat
