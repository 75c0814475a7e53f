#include "app/passphrase_form.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"

namespace app {

namespace {

constexpr int kTries = 3;
constexpr size_t kFieldBytes = 100;  // the form's buffer

// The typed text as the passphrase: trailing spaces are the field's
// filling, and the key is derived from UTF-8, as a passphrase given on a
// descriptor or at the terminal prompt is.
platform::SecureBytes TypedPassphrase(const platform::SecureBytes& field) {
  size_t end = field.size();
  while (end > 0 && field.data()[end - 1] == ' ') --end;
  std::string utf8 = platform::Cp437ToUtf8(field.view().substr(0, end));
  platform::SecureBytes passphrase(utf8.size());
  if (!utf8.empty()) std::memcpy(passphrase.data(), utf8.data(), utf8.size());
  // Best effort for the one ordinary copy the conversion made.
  std::fill(utf8.begin(), utf8.end(), '\0');
  return passphrase;
}

// Shows the form once; false when the user gave up.
bool AskOnce(Program& program, platform::SecureBytes& field, const std::string& title) {
  std::fill(field.data(), field.data() + field.size(), static_cast<uint8_t>(' '));
  bool accepted = false;
  ui::FormRun run;
  run.number = ui::kFormPassphrase;
  run.name = "passphrase";
  run.data = field.span();
  run.setup = [&title](tk::Form& form) { form.SetTitle(title); };
  run.on_event = [&accepted](const tk::Event& event, tk::Form&) {
    switch (event.code) {
      case tk::kEvAccept:
      case ui::kCmdSave: accepted = true; return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdCancelForm: return ui::FormStep::kClose;
      default: return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(program.ui, run);
  return accepted;
}

}  // namespace

UnsealResult UnsealWithForm(Program& program, platform::SealedFile& file,
                            const std::string& title) {
  platform::SecureBytes field(kFieldBytes);
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (!AskOnce(program, field, title)) return {UnsealOutcome::kCancelled, {}};
    const platform::SecureBytes passphrase = TypedPassphrase(field);
    std::fill(field.data(), field.data() + field.size(), static_cast<uint8_t>(' '));
    platform::Status opened;
    {
      // Deriving the key takes a moment on purpose: say what is going on.
      ui::MessageWindow wait(program.ui, 3, 40, "Encrypted Data File");
      wait.WriteCentred(2, "Opening...");
      wait.Show();
      opened = file.Unseal(passphrase);
    }
    if (opened.ok()) return {UnsealOutcome::kOpened, {}};
    if (opened.kind() != platform::ErrorKind::kWrongPassphrase) {
      ui::ShowError(program.ui, opened.message());
      return {UnsealOutcome::kFailed, opened};
    }
    ui::ShowError(program.ui,
                  attempt < kTries ? "Wrong passphrase, try again" : "Wrong passphrase");
  }
  return {UnsealOutcome::kWrong, platform::Status::Failure(platform::ErrorKind::kWrongPassphrase,
                                                           EACCES, "wrong passphrase")};
}

}  // namespace app
