// Writes stopped part-way, for the tests of the files the game keeps: the
// file-size limit makes the k-th byte the last one the system accepts.
//
//   { FileSizeLimit limit(k); write(); }   // a write that fails (SIGXFSZ ignored)
//   int status = WriteKilledAt(k, write);  // a child killed by SIGXFSZ mid-write
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testgame {

// The limit for this process while the object lives.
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

// Runs write() in a child whose byte past k ends it with SIGXFSZ, as
// abruptly as a crash; returns the child's wait status (-1: no child).
inline int WriteKilledAt(rlim_t k, const std::function<bool()>& write) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    signal(SIGXFSZ, SIG_DFL);
    rlimit l{k, k};
    setrlimit(RLIMIT_FSIZE, &l);
    _exit(write() ? 0 : 3);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

}  // namespace testgame
