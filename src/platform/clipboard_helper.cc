#include "platform/clipboard_helper.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/process.h"
#include "platform/secure_memory.h"

namespace platform {

namespace {

// How long tmux may take to answer; it is a local server.
constexpr int kTmuxTimeoutMs = 2000;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

ClipboardEnvironment ClipboardEnvironment::FromProcess() {
  ClipboardEnvironment env;
  env.wayland = Set("WAYLAND_DISPLAY");
  env.x11 = Set("DISPLAY");
  env.tmux = Set("TMUX");
  return env;
}

ClipboardProgram CopyWithProgram(const ClipboardEnvironment& env, std::string_view utf8_text) {
  if (env.wayland && StartDetached({"wl-copy"}, utf8_text).ok()) return ClipboardProgram::kWlCopy;
  if (env.x11) {
    if (StartDetached({"xclip", "-selection", "clipboard", "-in"}, utf8_text).ok())
      return ClipboardProgram::kXclip;
    if (StartDetached({"xsel", "--clipboard", "--input"}, utf8_text).ok())
      return ClipboardProgram::kXsel;
  }
  return ClipboardProgram::kNone;
}

void ClearWithProgram(ClipboardProgram program) {
  Status started;
  switch (program) {
    case ClipboardProgram::kNone: return;
    case ClipboardProgram::kWlCopy: started = StartDetached({"wl-copy", "--clear"}); break;
    case ClipboardProgram::kXclip:
      started = StartDetached({"xclip", "-selection", "clipboard", "-in"});
      break;
    case ClipboardProgram::kXsel:
      started = StartDetached({"xsel", "--clipboard", "--clear"});
      break;
  }
  IgnoreError(started, "the program took the copy a moment ago; nothing else could clear it");
}

Status ClearWithProgramLater(ClipboardProgram program, int seconds) {
  if (program == ClipboardProgram::kNone) return Status();
  const pid_t child = fork();
  if (child < 0) return Status::FromErrno(errno, "the process that clears the clipboard");
  if (child > 0) return Status();
  // The child: away from the caller's terminal and pipes, so that a shell
  // reading the caller's output is not kept waiting for this one's end.
  setsid();
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) dup2(null, fd);
    if (null > 2) close(null);
  }
  timespec left{seconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  ClearWithProgram(program);
  _exit(0);
}

void ClearTmuxBuffer(std::string_view utf8_text) {
  std::optional<std::string> newest = RunForOutput({"tmux", "show-buffer"}, kTmuxTimeoutMs);
  if (!newest) return;
  const bool ours = *newest == utf8_text;
  // It may be the password that was copied: not left in freed memory.
  WipeString(*newest);
  if (ours) RunForOutput({"tmux", "delete-buffer"}, kTmuxTimeoutMs);
}

}  // namespace platform
