// One copy of the game at a time: an exclusive lock on a file in the user's
// runtime folder (or /tmp). The lock goes with the process, so a copy that crashed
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
#include "platform/PlayerFolders.h"

namespace plat {

namespace {

int g_lockFd = -1;

}  // namespace

std::string InstanceLockPath(const std::string& name) {
  // Tests only: each test's game gets a lock of its own. Never set in play.
  const char* dir = std::getenv("VELMORA_LOCK_DIR");
  // Not XDG_RUNTIME_DIR: every copy of one user must meet the same lock,
  // however it was started.
  const unsigned uid = unsigned(::getuid());
  return ChooseLockPath(name, uid, dir ? dir : "", StatFolder("/run/user/" + std::to_string(uid)));
}

bool AcquireInstanceLock(const std::string& name, std::string* problem) {
  if (g_lockFd >= 0) return true;
  const std::string path = InstanceLockPath(name);
  auto trouble = [&](const std::string& what) {
    std::fprintf(stderr, "velmora: %s\n", what.c_str());
    if (problem) *problem = what;
    return false;
  };
  // Never follow a link planted under the name, never leak the descriptor
  // into a child process.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return trouble("Cannot open the lock file " + path + ": " + std::strerror(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
    ::close(fd);
    return trouble("The lock file " + path + " belongs to someone else; remove it to start the game");
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    ::close(fd);
    // Held by the copy that runs: leave silently.
    if (err == EWOULDBLOCK) return false;
    return trouble("Cannot lock " + path + ": " + std::strerror(err));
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
