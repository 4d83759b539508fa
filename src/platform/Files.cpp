// Game paths and whole-file reads and writes.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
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

namespace {

std::string Quoted(const std::string& gamePath) { return "\"" + gamePath + "\""; }

// A read(2) that goes on after a signal; the number of bytes, or -1.
ssize_t ReadSome(int fd, uint8_t* buf, size_t n) {
  for (;;) {
    const ssize_t got = ::read(fd, buf, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

bool ReadFile(const std::string& gamePath, std::vector<uint8_t>& out, size_t maxBytes, ReadError* error) {
  out.clear();
  auto fail = [&](bool missing, std::string message) {
    out.clear();
    out.shrink_to_fit();
    if (error) *error = ReadError{missing, std::move(message)};
    return false;
  };
  // Without O_NONBLOCK, opening a named pipe waits for a writer forever.
  const int fd = ::open(MapPath(gamePath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return fail(true, "Cannot open file " + Quoted(gamePath));
    return fail(false, "Cannot open file " + Quoted(gamePath) + ": " + std::strerror(err));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(false, "Cannot open file " + Quoted(gamePath) + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(false, "Cannot open file " + Quoted(gamePath) + ": not a regular file");
  const std::string tooLarge =
      "Cannot open file " + Quoted(gamePath) + ": larger than " + std::to_string(maxBytes) + " bytes";
  if (uint64_t(st.st_size) > maxBytes) return fail(false, tooLarge);
  // A regular file never blocks; reads go on normally from here.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The file may grow while it is read: never more than the cap, plus one
  // byte to tell that it did.
  out.resize(size_t(st.st_size) + 1 > maxBytes ? maxBytes + 1 : size_t(st.st_size) + 1);
  size_t have = 0;
  for (;;) {
    if (have == out.size()) {
      if (have > maxBytes) return fail(false, tooLarge);
      out.resize(std::min(maxBytes + 1, std::max<size_t>(have * 2, 65536)));
    }
    const ssize_t got = ReadSome(fd, out.data() + have, out.size() - have);
    if (got < 0) return fail(false, "Cannot read file " + Quoted(gamePath) + ": " + std::strerror(errno));
    if (got == 0) break;
    have += size_t(got);
  }
  if (have > maxBytes) return fail(false, tooLarge);
  out.resize(have);
  return true;
}

std::vector<std::string> ReadLines(const std::string& gamePath, size_t maxBytes) {
  std::vector<std::string> lines;
  ReadError why;
  if (!ReadLines(gamePath, lines, maxBytes, &why)) throw Error(why.message);
  return lines;
}

bool ReadLines(const std::string& gamePath, std::vector<std::string>& lines, size_t maxBytes, ReadError* error) {
  lines.clear();
  std::vector<uint8_t> bytes;
  if (!ReadFile(gamePath, bytes, maxBytes, error)) return false;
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
  return true;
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

// A write past the process's file-size limit would end the game with
// SIGXFSZ; ignored, the write fails with EFBIG and the caller keeps the old
// file.
void IgnoreFileSizeSignal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGXFSZ, SIG_IGN); });
}

bool WriteFile(const std::string& gamePath, const std::vector<uint8_t>& data) {
  IgnoreFileSizeSignal();
  const int fd = ::open(MapPath(gamePath).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data);
  return ::close(fd) == 0 && ok;
}

namespace {

std::string FolderOf(const std::string& real) {
  const size_t slash = real.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : real.substr(0, slash));
}

// Follows the chain of links at `real` (a relative target read from the
// link's folder) while `follow` allows each link (its lstat given); `to` is
// where it stopped: the first path that is no link, or the link refused
// (then false). A link that points nowhere still names the file to create.
template <class Allow>
bool WalkLinks(const std::string& real, std::string& to, Allow follow) {
  to = real;
  for (int hop = 0; hop < 16; ++hop) {
    struct stat st;
    if (::lstat(to.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    if (!follow(to, st)) return false;
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(to.c_str(), target.data(), target.size() - 1);
    if (n <= 0) return true;
    target.resize(size_t(n));
    to = target[0] == '/' ? target : FolderOf(to) + "/" + target;
  }
  return true;
}

// The file a link at `real` stands for; `real` itself when it is no link.
std::string LinkTarget(const std::string& real) {
  std::string to;
  WalkLinks(real, to, [](const std::string&, const struct stat&) { return true; });
  return to;
}

bool IsTemporaryOf(const std::string& name, const std::string& base) {
  if (name.size() != base.size() + 12 || name.compare(0, base.size(), base) != 0) return false;
  if (name.compare(base.size(), 4, ".tmp") != 0) return false;
  for (size_t i = base.size() + 4; i < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

namespace {

// Says on stderr why a file was not written (the game's own message says
// that it was not).
bool Refuse(const std::string& real, const std::string& why) {
  std::fprintf(stderr, "velmora: %s not written: %s\n", real.c_str(), why.c_str());
  return false;
}

}  // namespace

bool FollowOwnLinks(const std::string& real, std::string& to, std::string& why) {
  const unsigned uid = unsigned(::getuid());
  const bool followed = WalkLinks(real, to, [uid](const std::string& link, const struct stat& st) {
    return unsigned(st.st_uid) == uid && JudgeFolder(StatFolder(FolderOf(link)), uid) == FolderVerdict::Players;
  });
  if (!followed) why = "it is a link that is not the player's own";
  return followed;
}

int CreateTemporaryBeside(const std::string& realPath, std::string& temp, unsigned mode) {
  IgnoreFileSizeSignal();
  for (int attempt = 0; attempt < 16; ++attempt) {
    uint32_t r = 0;
    if (::getrandom(&r, sizeof r, 0) != ssize_t(sizeof r)) {
      std::random_device device;
      r = device();
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tmp%08x", unsigned(r));
    temp = realPath + suffix;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

bool WriteFileAtomic(const std::string& gamePath, const std::vector<uint8_t>& data, Links links) {
  IgnoreFileSizeSignal();
  const std::string mapped = MapPath(gamePath);
  // Replacing: the rename puts a plain file where the link was and the file
  // it pointed to stays as it is. Following: the file the link points to is
  // replaced (in its own folder) and the link stays.
  std::string real = mapped;
  std::string why;
  if (links == Links::Follow && !FollowOwnLinks(mapped, real, why)) return Refuse(mapped, why);
  // Only a link to a regular file (or to none yet) is followed: a link to a
  // device or a folder is replaced like any other.
  struct stat target;
  if (real != mapped && ::stat(real.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) real = mapped;
  const std::string folder = FolderOf(real);
  // Never in a folder another user owns or may write to: they could take
  // the file away or put theirs in its place.
  if (JudgeFolder(StatFolder(folder), unsigned(::getuid())) == FolderVerdict::NotPlayers)
    return Refuse(real, "the folder " + folder + " is not the player's own (another user's, or writable by others)");

  // The temporary file sits beside the target so that the rename stays
  // within one file system and replaces the old file in one step.
  std::string temp;
  const int fd = CreateTemporaryBeside(real, temp, 0644);
  if (fd < 0) return false;
  // A file replaced keeps its permissions.
  struct stat old;
  if (::stat(real.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);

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

int RemoveStaleTemporaries(const std::string& gamePath) {
  int removed = 0;
  const std::string mapped = MapPath(gamePath);
  const std::string target = LinkTarget(mapped);
  // Beside the name and, for a link, beside the file it points to.
  for (const std::string& real :
       target == mapped ? std::vector<std::string>{mapped} : std::vector<std::string>{mapped, target}) {
    const std::string folder = FolderOf(real);
    const std::string base = real.substr(real.rfind('/') == std::string::npos ? 0 : real.rfind('/') + 1);
    DIR* d = ::opendir(folder.c_str());
    if (!d) continue;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (!IsTemporaryOf(name, base)) continue;
      const std::string path = folder + "/" + name;
      struct stat st;
      // Only files the writer left: never a folder, and a link is removed
      // as the link alone.
      if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
  }
  return removed;
}

bool FileExists(const std::string& gamePath) {
  struct stat st;
  return ::stat(MapPath(gamePath).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& gamePath) { return ::unlink(MapPath(gamePath).c_str()) == 0; }

}  // namespace plat
