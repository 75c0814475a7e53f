#include "platform/passphrase_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core_dumps.h"
#include "platform/sys_io.h"

namespace platform {

namespace {

// Echo off on a terminal for as long as it lives; the settings before it
// come back at its end.
class EchoOff {
 public:
  EchoOff(int fd, int when) : fd_(fd), when_(when) {
    if (tcgetattr(fd, &saved_) != 0) return;
    termios quiet = saved_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ICANON;
    ok_ = tcsetattr(fd, when, &quiet) == 0;
    if (!ok_) error_ = errno;
  }
  ~EchoOff() {
    if (ok_) tcsetattr(fd_, when_, &saved_);
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;
  bool ok() const { return ok_; }
  int error() const { return error_; }

 private:
  int fd_;
  int when_;
  termios saved_{};
  bool ok_ = false;
  int error_ = ENOTTY;
};

std::string DescriptorName(int fd) { return "passphrase descriptor " + std::to_string(fd); }

Status ReadLine(int fd, SecureBytes* passphrase) {
  KeepSecretsOutOfCoreDumps();
  SecureBytes line(kMaxPassphraseBytes + 1);
  if (line.size() != kMaxPassphraseBytes + 1) return Status::FromErrno(ENOMEM, "passphrase");
  size_t used = 0;
  bool got_any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno, DescriptorName(fd));
    if (n == 0) break;
    got_any = true;
    if (c == '\n') break;
    if (c == '\0') {
      return Status::Failure(ErrorKind::kSystem, EINVAL,
                             "The passphrase holds a NUL byte, which no passphrase may hold");
    }
    if (used == kMaxPassphraseBytes) {
      return Status::Failure(
          ErrorKind::kSystem, E2BIG,
          "The passphrase is too long (at most " + std::to_string(kMaxPassphraseBytes) + " bytes)");
    }
    line.data()[used++] = static_cast<uint8_t>(c);
  }
  if (!got_any) {
    return Status::Failure(ErrorKind::kSystem, ENODATA,
                           "No passphrase on descriptor " + std::to_string(fd));
  }
  if (used > 0 && line.data()[used - 1] == '\r') --used;
  while (used > 0 && line.data()[used - 1] == ' ') --used;
  line.Resize(used);
  *passphrase = std::move(line);
  return Status();
}

}  // namespace

Status CheckPassphraseDescriptor(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) {
    return Status::Failure(
        ErrorKind::kSystem, errno,
        "--passphrase-fd " + std::to_string(fd) + ": the descriptor is not open");
  }
  if ((flags & O_ACCMODE) == O_WRONLY) {
    return Status::Failure(
        ErrorKind::kSystem, EBADF,
        "--passphrase-fd " + std::to_string(fd) + ": the descriptor is not open for reading");
  }
  return Status();
}

Status ReadPassphraseLine(int fd, SecureBytes* passphrase) {
  if (!isatty(fd)) return ReadLine(fd, passphrase);
  // A terminal given as the descriptor gets what the prompt gets: no echo.
  // Keys typed ahead are kept (TCSADRAIN), as a script may have sent them.
  EchoOff quiet(fd, TCSADRAIN);
  if (!quiet.ok()) return Status::FromErrno(quiet.error(), DescriptorName(fd));
  Status read = ReadLine(fd, passphrase);
  (void)sys::WriteAll(fd, "\n", 1, 0, false);
  return read;
}

Status PromptPassphrase(const std::string& prompt, SecureBytes* passphrase) {
  sys::UniqueFd tty(sys::Open("/dev/tty", O_RDWR | O_NOCTTY));
  if (!tty.valid()) {
    return Status::Failure(ErrorKind::kSystem, errno,
                           "No terminal to ask for the passphrase on (use --passphrase-fd)");
  }
  EchoOff quiet(tty.get(), TCSAFLUSH);
  if (!quiet.ok()) return Status::FromErrno(quiet.error(), "/dev/tty");
  (void)sys::WriteAll(tty.get(), prompt.data(), prompt.size(), 0, false);
  Status read = ReadLine(tty.get(), passphrase);
  (void)sys::WriteAll(tty.get(), "\n", 1, 0, false);
  return read;
}

Status AskOnTerminal(const std::string& question, bool* yes) {
  *yes = false;
  sys::UniqueFd tty(sys::Open("/dev/tty", O_RDWR | O_NOCTTY));
  if (!tty.valid()) return Status::FromErrno(errno, "/dev/tty");
  (void)sys::WriteAll(tty.get(), question.data(), question.size(), 0, false);
  char first = 0;
  bool started = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(tty.get(), &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') break;
    if (!started && c != ' ') {
      first = c;
      started = true;
    }
  }
  *yes = first == 'y' || first == 'Y';
  return Status();
}

}  // namespace platform
