// One copy of the game at a time: an exclusive lock on a file in the user's
// runtime folder (or /tmp). The lock goes with the process, so a copy that crashed
// never blocks the next start.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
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
// Set by the signal a second start sends; read and cleared by the host.
volatile std::sig_atomic_t g_forwardAsked = 0;

void OnForwardSignal(int) { g_forwardAsked = 1; }

// The copy that holds the lock answers a second start's signal, and names
// itself in the lock file so the second start knows whom to signal. The
// handler comes first: the signal's own action would end the game.
void AnswerSecondStarts(int fd) {
  struct sigaction sa {};
  sa.sa_handler = OnForwardSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGUSR1, &sa, nullptr);
  const std::string pid = std::to_string(long(::getpid())) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != ssize_t(pid.size()))
    std::fprintf(stderr, "velmora: cannot name this copy in its lock file: %s\n", std::strerror(errno));
}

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
  AnswerSecondStarts(fd);
  return true;
}

bool AskRunningCopyForward(const std::string& name) {
  const int fd = ::open(InstanceLockPath(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  char text[24] = {};
  const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
  const ssize_t n = own ? ::pread(fd, text, sizeof text - 1, 0) : -1;
  // Only a copy that holds the lock now: a pid left in a file no one
  // holds may name another program by now.
  const bool held = own && ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  if (n <= 0 || !held) return false;
  char* end = nullptr;
  const long pid = std::strtol(text, &end, 10);
  if (pid <= 1 || end == text || (*end != '\n' && *end != '\0')) return false;
  return ::kill(pid_t(pid), SIGUSR1) == 0;
}

bool TakeForwardRequest() {
  if (!g_forwardAsked) return false;
  g_forwardAsked = 0;
  return true;
}

void ReleaseInstanceLock() {
  if (g_lockFd < 0) return;
  ::flock(g_lockFd, LOCK_UN);
  ::close(g_lockFd);
  g_lockFd = -1;
}

}  // namespace plat
