// The command line's options for scripts and launchers: one command that
// finds, lists, shows, copies, adds, edits or deletes sites of the data file
// without the full screen, and the options that go with it. Read apart from
// the rest of the command line (command_line.h), which hands each word here
// first.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "sites/generator/password_generator.h"
#include "sites/site_record.h"

namespace app {

enum class ScriptCommand { kNone, kFind, kList, kShow, kCopy, kAdd, kEdit, kDelete };

struct ScriptOptions {
  ScriptCommand command = ScriptCommand::kNone;
  // --find's text, or the SITE of --show, --copy, --edit and --delete: a
  // site number or a name.
  std::string target;
  std::optional<sites::Field> field;  // --field F
  // --name, --address, --type, --user and --comment, in record order; the
  // password slot stays empty (a password never comes from an argument).
  std::array<std::optional<std::string>, sites::kFieldCount> values;
  bool password_from_input = false;  // --password-stdin (the default of --add)
  bool generate = false;             // --generate with --add or --edit
  sites::GeneratorOptions generator;
  bool yes = false;   // --delete without asking
  bool json = false;  // --json
  bool cut = false;   // --cut: fit text that is too long for its field
};

enum class ScriptOptionRead { kNotMine, kTaken, kError };

// Reads the option at arguments[*i] into *options when it is one of these,
// moving *i past its value; kError sets *error.
ScriptOptionRead ReadScriptOption(const std::vector<std::string>& arguments, size_t* i,
                                  ScriptOptions* options, std::string* error);

// The checks once every word is read: one command at most, the options that
// need one, and the options only some commands take. "" when it is fine.
std::string CheckScriptOptions(const ScriptOptions& options);

// The field a --field word names (name, address, type, user, password,
// comment; any case); nothing for another word.
std::optional<sites::Field> FieldOfWord(const std::string& word);
// The word a field is named by in output and JSON.
const char* WordOfField(sites::Field field);

// The usage lines of these options, for --help.
std::string ScriptUsageText();

}  // namespace app
