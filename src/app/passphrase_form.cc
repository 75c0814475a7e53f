#include "app/passphrase_form.h"

#include <algorithm>
#include <cstring>

#include "platform/passphrase_text.h"
#include "toolkit/screen/events.h"
#include "ui/commands.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"

namespace app {

namespace {

constexpr int kTries = 3;
constexpr size_t kFieldCells = platform::kMaxPassphraseBytes;  // the form's field
constexpr int kFieldId = 1;

// The characters typed, up to the last that is not a space: trailing spaces
// are the field's filling (and never part of a passphrase on any path).
std::span<const char32_t> TypedCharacters(const platform::SecureBytes& cells) {
  const auto* chars = reinterpret_cast<const char32_t*>(cells.data());
  size_t end = cells.size() / sizeof(char32_t);
  while (end > 0 && chars[end - 1] == U' ') --end;
  return {chars, end};
}

void Blank(platform::SecureBytes& field, platform::SecureBytes& cells) {
  std::fill(field.data(), field.data() + field.size(), static_cast<uint8_t>(' '));
  auto* chars = reinterpret_cast<char32_t*>(cells.data());
  std::fill(chars, chars + cells.size() / sizeof(char32_t), U' ');
}

// Shows the form once; false when the user gave up. The field's bytes only
// show the stars; the characters typed are kept in `cells`.
bool AskOnce(ui::UiContext& ui, platform::SecureBytes& field, platform::SecureBytes& cells,
             const std::string& title) {
  Blank(field, cells);
  bool accepted = false;
  ui::FormRun run;
  run.number = ui::kFormPassphrase;
  run.name = "passphrase";
  run.data = field.span();
  run.setup = [&title, &cells](tk::Form& form) {
    form.SetTitle(title);
    form.KeepCharacters(
        kFieldId, {reinterpret_cast<char32_t*>(cells.data()), cells.size() / sizeof(char32_t)});
  };
  run.on_event = [&accepted](const tk::Event& event, tk::Form&) {
    switch (event.code) {
      case tk::kEvAccept:
      case ui::kCmdSave: accepted = true; return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdCancelForm: return ui::FormStep::kClose;
      default: return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(ui, run);
  return accepted;
}

}  // namespace

platform::Status AskPassphraseInForm(ui::UiContext& ui, const std::string& title,
                                     platform::Passphrase* passphrase) {
  platform::SecureBytes field(kFieldCells);
  platform::SecureBytes cells(kFieldCells * sizeof(char32_t));
  if (field.size() != kFieldCells || cells.size() != kFieldCells * sizeof(char32_t)) {
    return platform::Status::FromErrno(ENOMEM, "passphrase");
  }
  if (!AskOnce(ui, field, cells, title)) {
    return platform::Status::Failure(platform::ErrorKind::kRefused, ECANCELED,
                                     "No passphrase was given");
  }
  platform::Status made = platform::PassphraseFromCharacters(TypedCharacters(cells), passphrase);
  Blank(field, cells);
  return made;
}

UnsealResult UnsealWithForm(ui::UiContext& ui, platform::SealedFile& file,
                            const std::string& title) {
  platform::SecureBytes field(kFieldCells);
  platform::SecureBytes cells(kFieldCells * sizeof(char32_t));
  if (field.size() != kFieldCells || cells.size() != kFieldCells * sizeof(char32_t)) {
    const platform::Status none = platform::Status::FromErrno(ENOMEM, "passphrase");
    ui::ShowError(ui, none.message());
    return {UnsealOutcome::kFailed, none};
  }
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    if (!AskOnce(ui, field, cells, title)) return {UnsealOutcome::kCancelled, {}};
    platform::Passphrase passphrase;
    const platform::Status made =
        platform::PassphraseFromCharacters(TypedCharacters(cells), &passphrase);
    Blank(field, cells);
    if (!made.ok()) {
      // Too long for any passphrase: as good as a wrong one.
      if (attempt < kTries) {
        ui::ShowErrorTypingOn(ui, made.message());
      } else {
        ui::ShowError(ui, made.message());
      }
      continue;
    }
    platform::Status opened;
    {
      // Deriving the key takes a moment on purpose: say what is going on.
      ui::MessageWindow wait(ui, 3, 40, "Encrypted Data File");
      wait.WriteCentred(2, "Opening...");
      wait.Show();
      opened = file.Unseal(passphrase);
    }
    if (opened.ok()) return {UnsealOutcome::kOpened, {}};
    if (opened.kind() != platform::ErrorKind::kWrongPassphrase) {
      ui::ShowError(ui, opened.message());
      return {UnsealOutcome::kFailed, opened};
    }
    if (attempt < kTries) {
      // The key that closes the box is the first of the next try.
      ui::ShowErrorTypingOn(ui, "Wrong passphrase, try again");
    } else {
      ui::ShowError(ui, "Wrong passphrase");
    }
  }
  return {UnsealOutcome::kWrong, platform::Status::Failure(platform::ErrorKind::kWrongPassphrase,
                                                           EACCES, "wrong passphrase")};
}

}  // namespace app
