#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

namespace platform {

namespace {

// argv as exec wants it, made before fork: the child allocates nothing.
class ArgvArray {
 public:
  explicit ArgvArray(const std::vector<std::string>& argv) {
    for (const std::string& arg : argv) pointers_.push_back(const_cast<char*>(arg.c_str()));
    pointers_.push_back(nullptr);
  }
  char* const* get() const { return pointers_.data(); }

 private:
  std::vector<char*> pointers_;
};

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// In a child, before exec: the program gets default signal handling and
// none of our descriptors above 2 but `keep_also` (-1: none).
void PrepareChild(int keep_also) {
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGWINCH})
    (void)std::signal(sig, SIG_DFL);  // cannot fail for these signals
  constexpr unsigned kLast = ~0U;
  const auto keep = static_cast<unsigned>(keep_also);
  if (keep_also < 3 ? ::close_range(3, kLast, 0) == 0
                    : (keep == 3 || ::close_range(3, keep - 1, 0) == 0) &&
                          ::close_range(keep + 1, kLast, 0) == 0)
    return;
  // Kernels before close_range: the usual range of descriptors.
  for (int fd = 3; fd < 65536; ++fd)
    if (fd != keep_also) ::close(fd);
}

void RedirectToNull(int fd, int flags) {
  const int null_fd = ::open("/dev/null", flags);
  if (null_fd >= 0 && null_fd != fd) {
    ::dup2(null_fd, fd);
    ::close(null_fd);
  }
}

pid_t WaitFor(pid_t pid, int* status) {
  pid_t got;
  do {
    got = ::waitpid(pid, status, 0);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

Status StartDetached(const std::vector<std::string>& argv, std::string_view input) {
  const std::string subject = argv.empty() ? std::string("program") : argv[0];
  if (argv.empty() || argv[0].empty()) return Status::FromErrno(ENOENT, subject);
  if (input.size() > kMaxDetachedInput) return Status::FromErrno(E2BIG, subject);

  // The input is written whole before the program starts, while we hold
  // the pipe's read end, so no write can block or raise SIGPIPE.
  int in_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return Status::FromErrno(errno, subject);
  if (!input.empty() &&
      ::write(in_pipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    const int error = errno;
    CloseQuietly(in_pipe[0]);
    CloseQuietly(in_pipe[1]);
    return Status::FromErrno(error, subject);
  }
  ::close(in_pipe[1]);

  // Closed by a successful exec; a failed one writes its errno first.
  int status_pipe[2];
  if (::pipe2(status_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    CloseQuietly(in_pipe[0]);
    return Status::FromErrno(error, subject);
  }

  const ArgvArray args(argv);
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    CloseQuietly(in_pipe[0]);
    CloseQuietly(status_pipe[0]);
    CloseQuietly(status_pipe[1]);
    return Status::FromErrno(error, subject);
  }
  if (middle == 0) {
    // The middle child starts the program and ends at once, so the program
    // is nobody's child to collect, and leaves the terminal's session, so
    // the terminal's signals and a closing window do not reach it.
    ::setsid();
    const pid_t program = ::fork();
    if (program != 0) _exit(program < 0 ? 127 : 0);
    ::dup2(in_pipe[0], STDIN_FILENO);
    RedirectToNull(STDOUT_FILENO, O_WRONLY);
    RedirectToNull(STDERR_FILENO, O_WRONLY);
    PrepareChild(status_pipe[1]);
    ::execvp(args.get()[0], args.get());
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(status_pipe[1], &error, sizeof error);
    _exit(127);
  }
  ::close(in_pipe[0]);
  ::close(status_pipe[1]);
  int middle_status = 0;
  WaitFor(middle, &middle_status);
  int error = 0;
  ssize_t got;
  do {
    got = ::read(status_pipe[0], &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  ::close(status_pipe[0]);
  if (got == static_cast<ssize_t>(sizeof error)) return Status::FromErrno(error, subject);
  if (!WIFEXITED(middle_status) || WEXITSTATUS(middle_status) != 0)
    return Status::FromErrno(EAGAIN, subject);
  return Status();
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, int timeout_ms) {
  if (argv.empty() || argv[0].empty()) return std::nullopt;
  int out_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return std::nullopt;
  const ArgvArray args(argv);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    RedirectToNull(STDIN_FILENO, O_RDONLY);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    RedirectToNull(STDERR_FILENO, O_WRONLY);
    PrepareChild(-1);
    ::execvp(args.get()[0], args.get());
    _exit(127);
  }
  ::close(out_pipe[1]);

  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool timed_out = false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd ready = {out_pipe[0], POLLIN, 0};
    const int n = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      timed_out = n == 0;
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(out_pipe[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(out_pipe[0]);
  if (timed_out) ::kill(pid, SIGKILL);
  int status = 0;
  WaitFor(pid, &status);
  if (timed_out || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return output;
}

}  // namespace platform
