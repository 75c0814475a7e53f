// The password generator form `generator`, opened by F3 on the Password
// field of the site entry form. It shows a candidate and its strength
// (zxcvbn's estimate in bits, with the reason when it is weak); every change
// of the length, the words or a class draws a new one, as does New or F3;
// Enter or OK hands it back, Esc or Cancel hands back nothing. A passphrase
// is offered only when the word list (WordList= of [General], else
// /usr/share/dict/words) can be read.
#pragma once

#include "settings/settings_file.h"
#include "sites/generator/password_generator.h"
#include "sites/password_buffer.h"
#include "ui/ui_context.h"

namespace view {

// `options` starts the form and keeps the choices made in it; nothing the
// form hands back is longer than `field_width` bytes.
sites::PasswordBuffer RunGeneratorForm(ui::UiContext& ui, const settings::SettingsFiles& files,
                                       sites::GeneratorOptions& options, int field_width);

}  // namespace view
