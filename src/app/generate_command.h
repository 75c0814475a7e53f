// `linkvlt --generate`: one password (or passphrase) on standard output
// and a line end, for scripts. The options that shape it are parsed here,
// apart from the rest of the command line:
//   --length N      characters (default 15, the width of a DOS password field)
//   --words N       a passphrase of N words from the word list instead
//   --no-upper --no-lower --no-digits --no-symbols   leave a class out
//   --no-lookalikes leave out 0 O o 1 l I |
// A bad value, a class list with nothing left or a passphrase without a
// word list is a usage error (status 2).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "sites/generator/password_generator.h"
#include "sites/password_buffer.h"

namespace app {

inline constexpr int kCommandLineGeneratedLength = 15;

// True for the options above, "--generate" included.
bool IsGenerateOption(const std::string& word);

// Reads the generator's options from the arguments (all of them, up to
// "--"); nothing, with `error` set, when one is bad.
std::optional<sites::GeneratorOptions> ParseGenerateOptions(
    const std::vector<std::string>& arguments, std::string* error);

// Draws one into *password (the word list read from the settings for
// --words); false, with *error set, when none could be made.
bool DrawCommandLinePassword(const sites::GeneratorOptions& options,
                             const settings::SettingsFiles& files, sites::PasswordBuffer* password,
                             std::string* error);

// Draws and prints one; the status the program ends with.
int RunGenerateCommand(const sites::GeneratorOptions& options, const settings::SettingsFiles& files,
                       std::ostream& output, std::ostream& errors);

}  // namespace app
