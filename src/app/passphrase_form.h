// The passphrase form (form 10) in front of an encrypted data file: masked,
// keeping the characters typed (a Greek mu stays a mu) for the key,
// F2 shows the text, three tries, Esc or Cancel gives up. Used before the
// About box, by Open data file and by the idle lock.
#pragma once

#include <string>

#include "platform/sealed_file.h"
#include "platform/status.h"
#include "ui/ui_context.h"

namespace app {

enum class UnsealOutcome {
  kOpened,     // the table is open
  kCancelled,  // Esc or Cancel
  kWrong,      // three wrong passphrases
  kFailed,     // something else went wrong (status says what; already shown)
};

struct UnsealResult {
  UnsealOutcome outcome = UnsealOutcome::kCancelled;
  platform::Status status;
};

// Asks for the passphrase of `file` (open, still sealed) until it opens,
// the user gives up or three tries were wrong. `title` heads the form.
UnsealResult UnsealWithForm(ui::UiContext& ui, platform::SealedFile& file,
                            const std::string& title);

// Asks one passphrase in the form, for a file the caller opens itself (a
// conflict copy to merge). Fails with kRefused when the user gave up.
platform::Status AskPassphraseInForm(ui::UiContext& ui, const std::string& title,
                                     platform::Passphrase* passphrase);

}  // namespace app
