// One copy of the game at a time: an exclusive lock on a file in the user's
// runtime folder. The lock goes with the process, so a copy that crashed
// never blocks the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Platform.h"

namespace plat {

namespace {

int g_lockFd = -1;

// The runtime folder only counts when it is a folder of ours that no one
// else may write to.
bool UsableRuntimeDir(const char* dir) {
  if (!dir || dir[0] != '/') return false;
  struct stat st;
  return ::stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0022) == 0;
}

std::string LockPath(const std::string& name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  if (UsableRuntimeDir(dir)) return std::string(dir) + "/" + name + ".lock";
  return "/tmp/" + name + "-" + std::to_string(unsigned(::getuid())) + ".lock";
}

}  // namespace

bool AcquireInstanceLock(const std::string& name) {
  if (g_lockFd >= 0) return true;
  const std::string path = LockPath(name);
  // Never follow a link planted under the name, never leak the descriptor
  // into a child process.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "velmora: cannot open the lock file %s: %s\n", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    std::fprintf(stderr, "velmora: the lock file %s is not ours\n", path.c_str());
    ::close(fd);
    return false;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    // Held by the copy that runs: leave silently. Anything else is worth a line.
    if (err != EWOULDBLOCK) std::fprintf(stderr, "velmora: cannot lock %s: %s\n", path.c_str(), std::strerror(err));
    return false;
  }
  g_lockFd = fd;
  return true;
}

void ReleaseInstanceLock() {
  if (g_lockFd < 0) return;
  ::flock(g_lockFd, LOCK_UN);
  ::close(g_lockFd);
  g_lockFd = -1;
}

}  // namespace plat
