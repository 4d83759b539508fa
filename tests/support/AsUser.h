// Runs a piece of a test as another, unprivileged user in a forked child, so
// that what the game does is checked with the permissions a player has (a
// test run as root would be allowed everything). The child ends by alarm
// after a while, so a call that blocks fails the test instead of hanging it.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testgame {

// Two users of no account at all: the player and the one who plants links.
constexpr uid_t kPlayerUid = 60601;
constexpr uid_t kOtherUid = 60602;

// Whether this process may take another user's id (it runs as root).
inline bool CanActAsOtherUsers() { return ::geteuid() == 0; }

// Runs body in a child as uid (and gid = uid); the child's exit code is
// body's result (0 = the check held). 100 when the ids could not be taken,
// 101 when the child was ended by the alarm or a signal.
inline int RunAsUser(uid_t uid, const std::function<int()>& body, unsigned alarmSeconds = 20) {
  const pid_t pid = ::fork();
  if (pid < 0) return 100;
  if (pid == 0) {
    ::alarm(alarmSeconds);
    if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(100);
    ::_exit(body());
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

}  // namespace testgame
