#pragma once
// A process killed at a chosen change to the file system: fn runs in a child
// process (a fork of the test) that ends abruptly, as at a kill, just before the
// step-th change the platform's file operations make (see platform/atomicfile.h).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "platform/atomicfile.h"

namespace vltest {

namespace stopdetail {
inline int g_stopAt = 0;
inline int g_steps = 0;
constexpr int kKilled = 86;
constexpr int kRanThrough = 87;
}  // namespace stopdetail

// True when the child was stopped at that step; false when fn ran through with
// fewer steps (or the child failed otherwise).
inline bool StoppedAtStep(int step, const std::function<void()>& fn) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    stopdetail::g_stopAt = step;
    stopdetail::g_steps = 0;
    platform::SetFileStepHook([](const char*, const QString&) {
      if (++stopdetail::g_steps == stopdetail::g_stopAt) ::_exit(stopdetail::kKilled);
    });
    fn();
    ::_exit(stopdetail::kRanThrough);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == stopdetail::kKilled;
}

}  // namespace vltest
