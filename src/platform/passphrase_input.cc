#include "platform/passphrase_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core_dumps.h"
#include "platform/sys_io.h"

namespace platform {

Status ReadPassphraseLine(int fd, SecureBytes* passphrase) {
  KeepSecretsOutOfCoreDumps();
  SecureBytes line(kMaxPassphraseBytes + 1);
  if (line.size() != kMaxPassphraseBytes + 1) return Status::FromErrno(ENOMEM, "passphrase");
  size_t used = 0;
  bool got_any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Status::FromErrno(errno, "passphrase descriptor " + std::to_string(fd));
    if (n == 0) break;
    got_any = true;
    if (c == '\n') break;
    if (used == kMaxPassphraseBytes) {
      return Status::Failure(ErrorKind::kSystem, E2BIG, "The passphrase is too long");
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

Status PromptPassphrase(const std::string& prompt, SecureBytes* passphrase) {
  sys::UniqueFd tty(sys::Open("/dev/tty", O_RDWR | O_NOCTTY));
  if (!tty.valid()) {
    return Status::Failure(ErrorKind::kSystem, errno,
                           "No terminal to ask for the passphrase on (use --passphrase-fd)");
  }
  termios saved;
  if (tcgetattr(tty.get(), &saved) != 0) return Status::FromErrno(errno, "/dev/tty");
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  quiet.c_lflag |= ICANON;
  if (tcsetattr(tty.get(), TCSAFLUSH, &quiet) != 0) return Status::FromErrno(errno, "/dev/tty");
  (void)sys::WriteAll(tty.get(), prompt.data(), prompt.size(), 0, false);
  Status read = ReadPassphraseLine(tty.get(), passphrase);
  tcsetattr(tty.get(), TCSAFLUSH, &saved);
  (void)sys::WriteAll(tty.get(), "\n", 1, 0, false);
  return read;
}

}  // namespace platform
