// Runs a piece of a test in a child process: for locks held by "another
// program", crashes and signals.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform_test {

// Runs `body` in a child process and returns its exit code (128 + n when the
// child was killed by signal n, -1 when it could not be waited for).
template <typename Body>
int RunInChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace platform_test
