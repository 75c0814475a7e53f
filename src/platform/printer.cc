#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/fault_injection.h"
#include "platform/sys_io.h"

extern char** environ;

namespace platform {
bool IsPrinterDevice(std::string_view name) {
  return name == "LPT1:" || name == "LPT2:" || name == "LPT3:";
}

PrinterOutput::~PrinterOutput() {
  IgnoreError(Close(), "a destructor cannot report; callers that care close first");
}

Status PrinterOutput::Open(std::string_view device, const PrinterRoutes& routes,
                           std::pmr::memory_resource* memory) {
  IgnoreError(Close(), "a previous output the caller did not close was given up");
  device_ = std::string(device);
  if (!IsPrinterDevice(device)) return Status::FromErrno(ENODEV, device_);
  const std::string port = routes.device_prefix + static_cast<char>(device[3] - 1);
  fd_ = sys::Open(port, O_WRONLY | O_NOCTTY);
  if (fd_ < 0) {
    const std::string device_error = port + ": " + ErrnoText(errno);
    if (Status s = StartSpooler(routes); !s.ok()) {
      return Status::Failure(ErrorKind::kSystem, s.code(),
                             device_ + " is not ready: " + device_error + "; " + s.message());
    }
  }
  writer_.emplace(fd_, 0, false, device_, memory);
  return Status();
}

Status PrinterOutput::StartSpooler(const PrinterRoutes& routes) {
  const std::string subject = "the print spooler " + routes.spooler + " could not be started";
  if (const int error = CheckFault(FileOp::kOpen)) return Status::FromErrno(error, subject);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::FromErrno(errno, subject);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  for (const int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGWINCH}) {
    sigaddset(&signals, sig);
  }
  posix_spawnattr_setsigdefault(&attr, &signals);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  spooler_ = routes.spooler;
  std::string program = routes.spooler;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipe_fds[0]);
  if (error != 0) {
    ::close(pipe_fds[1]);
    return Status::FromErrno(error, subject);
  }
  fd_ = pipe_fds[1];
  spooler_pid_ = pid;
  return Status();
}

Status PrinterOutput::Write(std::string_view bytes) {
  if (!writer_) return Status::FromErrno(EBADF, device_);
  return writer_->Write(bytes);
}

Status PrinterOutput::Close() {
  if (fd_ < 0) return Status();
  Status status = writer_->Flush();
  writer_.reset();
  const int fd = fd_;
  fd_ = -1;
  if (sys::Close(fd) != 0 && status.ok()) status = Status::FromErrno(errno, device_);
  if (spooler_pid_ > 0) {
    int wait_status = 0;
    pid_t waited;
    do {
      waited = waitpid(spooler_pid_, &wait_status, 0);
    } while (waited < 0 && errno == EINTR);
    spooler_pid_ = -1;
    std::string failure;
    if (waited < 0) {
      failure = ErrnoText(errno);
    } else if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) != 0) {
      failure = "exit status " + std::to_string(WEXITSTATUS(wait_status));
    } else if (WIFSIGNALED(wait_status)) {
      failure = "ended by signal " + std::to_string(WTERMSIG(wait_status));
    }
    // The spooler's own verdict counts first: a write it did not read
    // (EPIPE) follows from its failure.
    if (!failure.empty()) {
      status = Status::Failure(
          ErrorKind::kSystem, EIO,
          device_ + " the print spooler " + spooler_ + " did not take the text (" + failure + ")");
    }
  }
  return status;
}

}  // namespace platform
