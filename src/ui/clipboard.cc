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
  sent_osc52_ = false;
}

bool Clipboard::Copy(std::string_view cp437_text, int clear_after_seconds, ClipboardWays ways) {
  std::string utf8 = platform::Cp437ToUtf8(cp437_text);
  const bool taken = CopyUtf8(utf8, clear_after_seconds, ways);
  std::fill(utf8.begin(), utf8.end(), '\0');
  return taken;
}

bool Clipboard::CopyUtf8(std::string_view utf8_text, int clear_after_seconds, ClipboardWays ways) {
  if (pending_) tk_.CancelTimer(timer_);
  Forget();
  if (ways == ClipboardWays::kOff) return false;
  std::string utf8(utf8_text);
  const platform::ClipboardEnvironment env = platform::ClipboardEnvironment::FromProcess();
  const bool osc52 = ways == ClipboardWays::kBoth || ways == ClipboardWays::kOsc52;
  if (osc52) tk_.backend().SendClipboard(utf8);
  const platform::ClipboardProgram program = ways == ClipboardWays::kOsc52
                                                 ? platform::ClipboardProgram::kNone
                                                 : platform::CopyWithProgram(env, utf8);
  const bool taken = osc52 || program != platform::ClipboardProgram::kNone;
  if (clear_after_seconds <= 0 || !taken) {
    std::fill(utf8.begin(), utf8.end(), '\0');
    return taken;
  }
  utf8_ = std::move(utf8);
  program_ = program;
  sent_osc52_ = osc52;
  // tmux keeps a paste buffer of what an OSC 52 sequence sent.
  in_tmux_ = env.tmux && osc52;
  pending_ = true;
  timer_ = tk_.StartTimer(static_cast<uint32_t>(clear_after_seconds) * 1000U, [this] {
    ClearNow();
    if (on_cleared) on_cleared();
  });
  return true;
}

void Clipboard::ClearNow() {
  if (!pending_) return;
  tk_.CancelTimer(timer_);
  if (sent_osc52_) tk_.backend().SendClipboard("");
  platform::ClearWithProgram(program_);
  if (in_tmux_) platform::ClearTmuxBuffer(utf8_);
  Forget();
}

}  // namespace ui
