#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/child_process.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using platform_test::RunInChild;

TEST(SignalsTest, TerminationSignalsSetTheFlag) {
  for (const int sig : {SIGHUP, SIGTERM, SIGQUIT}) {
    const int code = RunInChild([sig] {
      InstallTerminationHandlers();
      if (TerminationRequested() || TerminationSignal() != 0) return 1;
      raise(sig);
      return TerminationRequested() && TerminationSignal() == sig ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "signal " << sig;
  }
}

TEST(SignalsTest, HandlersDoNotRestartBlockingCalls) {
  const int code = RunInChild([] {
    InstallTerminationHandlers();
    InstallResizeHandler();
    for (const int sig : {SIGHUP, SIGTERM, SIGQUIT, SIGWINCH}) {
      struct sigaction action;
      sigaction(sig, nullptr, &action);
      if ((action.sa_flags & SA_RESTART) != 0 || action.sa_handler == SIG_DFL) return 1;
    }
    return 0;
  });
  EXPECT_EQ(code, 0);
}

TEST(SignalsTest, ABlockingReadReturnsWithEintr) {
  int ready[2], never[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(never), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    InstallTerminationHandlers();
    (void)!write(ready[1], "r", 1);
    char c;
    const ssize_t n = read(never[0], &c, 1);
    _exit(n < 0 && errno == EINTR && TerminationSignal() == SIGHUP ? 0 : 1);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  int status = 0;
  // The signal may come before the read starts; then the next one ends it.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGHUP);
    usleep(20000);
  }
  for (const int fd : {ready[0], ready[1], never[0], never[1]}) close(fd);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SignalsTest, ResizeFlagIsTakenOnce) {
  const int code = RunInChild([] {
    InstallResizeHandler();
    if (TakeResizeFlag()) return 1;
    raise(SIGWINCH);
    raise(SIGWINCH);
    if (!TakeResizeFlag()) return 2;
    return TakeResizeFlag() ? 3 : 0;
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace platform
