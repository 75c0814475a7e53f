#include "ui/clipboard.h"

#include <algorithm>

#include "platform/cp437.h"

namespace ui {

Clipboard::~Clipboard() {
  if (pending_) tk_.CancelTimer(timer_);
  Forget();
}

void Clipboard::Forget() {
  // The text may be a password: its bytes do not stay behind in freed memory.
  std::fill(utf8_.begin(), utf8_.end(), '\0');
  utf8_.clear();
  pending_ = false;
  program_ = platform::ClipboardProgram::kNone;
  in_tmux_ = false;
}

void Clipboard::Copy(std::string_view cp437_text, int clear_after_seconds) {
  if (pending_) tk_.CancelTimer(timer_);
  Forget();
  std::string utf8 = platform::Cp437ToUtf8(cp437_text);
  const platform::ClipboardEnvironment env = platform::ClipboardEnvironment::FromProcess();
  tk_.backend().SendClipboard(utf8);
  const platform::ClipboardProgram program = platform::CopyWithProgram(env, utf8);
  if (clear_after_seconds <= 0) {
    std::fill(utf8.begin(), utf8.end(), '\0');
    return;
  }
  utf8_ = std::move(utf8);
  program_ = program;
  in_tmux_ = env.tmux;
  pending_ = true;
  timer_ = tk_.StartTimer(static_cast<uint32_t>(clear_after_seconds) * 1000U, [this] {
    ClearNow();
    if (on_cleared) on_cleared();
  });
}

void Clipboard::ClearNow() {
  if (!pending_) return;
  tk_.CancelTimer(timer_);
  tk_.backend().SendClipboard("");
  platform::ClearWithProgram(program_);
  if (in_tmux_) platform::ClearTmuxBuffer(utf8_);
  Forget();
}

}  // namespace ui
