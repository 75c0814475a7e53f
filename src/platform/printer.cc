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

Status PrinterOutput::Open(std::string_view device, const PrinterRoutes& routes) {
  IgnoreError(Close(), "a previous output the caller did not close was given up");
  device_ = std::string(device);
  if (!IsPrinterDevice(device)) return Status::FromErrno(ENODEV, device_);
  const std::string port = routes.device_prefix + static_cast<char>(device[3] - 1);
  fd_ = sys::Open(port, O_WRONLY | O_NOCTTY);
  if (fd_ < 0) {
    if (Status s = StartSpooler(routes); !s.ok()) return s;
  }
  writer_.emplace(fd_, 0, false, device_);
  return Status();
}

Status PrinterOutput::StartSpooler(const PrinterRoutes& routes) {
  Status not_ready = Status::Failure(ErrorKind::kSystem, ENODEV, device_ + " is not ready");
  if (const int error = CheckFault(FileOp::kOpen)) return Status::FromErrno(error, device_);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Status::FromErrno(errno, device_);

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

  std::string program = routes.spooler;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipe_fds[0]);
  if (error != 0) {
    ::close(pipe_fds[1]);
    return not_ready;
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
    const bool spooled = waited > 0 && WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0;
    if (!spooled && status.ok()) {
      status = Status::Failure(ErrorKind::kSystem, EIO,
                               device_ + ": the print spooler did not take the text");
    }
  }
  return status;
}

std::unique_ptr<OutputStream> OpenOutput(const std::string& name, OutputMode mode,
                                         Status* status) {
  if (IsPrinterDevice(name)) {
    auto printer = std::make_unique<PrinterOutput>();
    *status = printer->Open(name);
    if (!status->ok()) return nullptr;
    return printer;
  }
  auto file = std::make_unique<OutputFile>();
  *status = file->Open(name, mode);
  if (!status->ok()) return nullptr;
  return file;
}

}  // namespace platform
