/*
 * Turns command-line words into ScriptOptions in two stages. ReadScriptOption is offered one word
 * at a time and matches it against the tables of commands, values and flags, without regard to
 * which options belong together. CheckScriptOptions then judges the combination, which is possible
 * only once all words are read, because "--cut --add" is as good as "--add --cut".
 */
#include "app/cli_options.h"

#include <cctype>

namespace app {

namespace {

struct CommandOption {
  const char* option;
  ScriptCommand command;
  bool takes_value;
};

constexpr CommandOption kCommands[] = {
    {"--find", ScriptCommand::kFind, true},     {"--list", ScriptCommand::kList, false},
    {"--show", ScriptCommand::kShow, true},     {"--copy", ScriptCommand::kCopy, true},
    {"--add", ScriptCommand::kAdd, false},      {"--edit", ScriptCommand::kEdit, true},
    {"--delete", ScriptCommand::kDelete, true},
};

struct ValueOption {
  const char* option;
  sites::Field field;
};

constexpr ValueOption kValues[] = {
    {"--name", sites::Field::kSiteName},   {"--address", sites::Field::kAddress},
    {"--type", sites::Field::kSiteType},   {"--user", sites::Field::kUsername},
    {"--comment", sites::Field::kComment},
};

// Indexed by the value of sites::Field, in both directions: FieldOfWord casts an index back to a
// field. The order must follow the enum, or words would name the wrong fields.
constexpr const char* kFieldWords[sites::kFieldCount] = {"name", "address",  "type",
                                                         "user", "password", "comment"};

// "--opt VALUE" or "--opt=VALUE": true when the word is that option, with
// *value set; *missing when the value is not there.
bool OptionValue(const std::vector<std::string>& arguments, size_t* i, const std::string& option,
                 std::string* value, bool* missing) {
  const std::string& word = arguments[*i];
  if (word == option) {
    // The next word is the value whatever it looks like: "--find --list" searches for "--list".
    // Only the end of the arguments counts as missing, and *i then stays put.
    if (*i + 1 == arguments.size()) {
      *missing = true;
      return true;
    }
    *value = arguments[++*i];
    return true;
  }
  // The "=" is part of the comparison, so "--names=x" is not taken for --name. Only the first "="
  // divides: "--name=a=b" gives "a=b", and "--name=" gives an empty value, which is not a missing
  // one.
  if (word.rfind(option + "=", 0) == 0) {
    *value = word.substr(option.size() + 1);
    return true;
  }
  return false;
}

bool Changes(ScriptCommand c) { return c == ScriptCommand::kAdd || c == ScriptCommand::kEdit; }

}  // namespace

// Case does not matter: "User" becomes "user", found at index 3. The cast to unsigned char is
// needed because tolower is undefined for negative values, which bytes of UTF-8 text may be.
std::optional<sites::Field> FieldOfWord(const std::string& word) {
  std::string lower;
  for (const char c : word)
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  for (int f = 0; f < sites::kFieldCount; ++f) {
    if (lower == kFieldWords[f]) return static_cast<sites::Field>(f);
  }
  return std::nullopt;
}

const char* WordOfField(sites::Field field) { return kFieldWords[static_cast<int>(field)]; }

// On kTaken, *i stands on the last word used: the option itself, or its value when that was a
// separate word. On kNotMine neither *i nor the options have changed, so the caller can try the
// word elsewhere. *error is set only with kError.
ScriptOptionRead ReadScriptOption(const std::vector<std::string>& arguments, size_t* i,
                                  ScriptOptions* options, std::string* error) {
  const std::string& word = arguments[*i];
  std::string value;
  bool missing = false;
  for (const CommandOption& c : kCommands) {
    // An option without a value must be the whole word, so "--list=x" is not taken here.
    const bool mine =
        c.takes_value ? OptionValue(arguments, i, c.option, &value, &missing) : word == c.option;
    if (!mine) continue;
    if (missing) {
      *error = std::string(c.option) +
               (c.command == ScriptCommand::kFind ? " needs a text" : " needs a site");
      return ScriptOptionRead::kError;
    }
    // Giving the same command twice is refused as well.
    if (options->command != ScriptCommand::kNone) {
      *error = "only one of --find, --list, --show, --copy, --add, --edit and --delete at a time";
      return ScriptOptionRead::kError;
    }
    options->command = c.command;
    options->target = value;
    return ScriptOptionRead::kTaken;
  }
  for (const ValueOption& v : kValues) {
    if (!OptionValue(arguments, i, v.option, &value, &missing)) continue;
    if (missing) {
      *error = std::string(v.option) + " needs a value";
      return ScriptOptionRead::kError;
    }
    // A repeated option overwrites the earlier value. An empty value is stored too, which differs
    // from the option not being given.
    options->values[static_cast<int>(v.field)] = value;
    return ScriptOptionRead::kTaken;
  }
  if (OptionValue(arguments, i, "--field", &value, &missing)) {
    // A missing value and an unknown word both end as nullopt and share one message.
    options->field = missing ? std::nullopt : FieldOfWord(value);
    if (!options->field) {
      *error = "--field needs one of name, address, type, user, password, comment";
      return ScriptOptionRead::kError;
    }
    return ScriptOptionRead::kTaken;
  }
  struct Flag {
    const char* option;
    bool ScriptOptions::*member;
  };
  static constexpr Flag kFlags[] = {{"--yes", &ScriptOptions::yes},
                                    {"--json", &ScriptOptions::json},
                                    {"--cut", &ScriptOptions::cut},
                                    {"--password-stdin", &ScriptOptions::password_from_input}};
  for (const Flag& f : kFlags) {
    if (word != f.option) continue;
    options->*f.member = true;
    return ScriptOptionRead::kTaken;
  }
  return ScriptOptionRead::kNotMine;
}

// Returns the message for the first rule broken, or an empty string when the options go together.
std::string CheckScriptOptions(const ScriptOptions& o) {
  const ScriptCommand c = o.command;
  bool any_value = false;
  // Tests whether a value was given, not whether it has text: --comment "" counts.
  for (const auto& v : o.values) any_value |= v.has_value();
  if (c == ScriptCommand::kNone) {
    if (any_value || o.field || o.yes || o.json || o.cut || o.password_from_input) {
      return "--name, --field, --json and the like go with --find, --list, --show, --copy, "
             "--add, --edit or --delete";
    }
    return "";
  }
  if ((any_value || o.cut || o.password_from_input || o.generate) && !Changes(c)) {
    return "--name, --address, --type, --user, --comment, --password-stdin, --generate and "
           "--cut go with --add or --edit";
  }
  if (o.generate && o.password_from_input)
    return "--generate and --password-stdin do not go together";
  if (o.json && c != ScriptCommand::kFind && c != ScriptCommand::kList &&
      c != ScriptCommand::kShow) {
    return "--json goes with --find, --list or --show";
  }
  if (o.field && c != ScriptCommand::kShow && c != ScriptCommand::kCopy) {
    return "--field goes with --show or --copy";
  }
  if (o.yes && c != ScriptCommand::kDelete) return "--yes goes with --delete";
  // Show, copy, edit and delete need a target with something besides spaces. --find may have an
  // empty text, and --list and --add take no target.
  if (c != ScriptCommand::kFind && c != ScriptCommand::kList && c != ScriptCommand::kAdd &&
      o.target.find_first_not_of(' ') == std::string::npos) {
    return "the site is a number or a name, not nothing";
  }
  return "";
}

// Written by hand, not built from the tables above, so a new option has to be added here and in
// the messages that list the options.
std::string ScriptUsageText() {
  return "For scripts (the data file as above; SITE is a site number or a name):\n"
         "  --find TEXT               list the sites that hold TEXT (not in passwords)\n"
         "  --list                    list every site: number, name, address, user name\n"
         "  --show SITE               print the site's fields, the password only with\n"
         "    --field F               one field alone (name, address, type, user,\n"
         "                            password, comment)\n"
         "  --copy SITE               put the password (or --field F) on the clipboard\n"
         "  --add                     add a site from --name, --address, --type, --user,\n"
         "                            --comment; the password from standard input, or\n"
         "                            --generate (and its options)\n"
         "  --edit SITE               change the fields given (--password-stdin or\n"
         "                            --generate for a new password)\n"
         "  --delete SITE [--yes]     delete the site (asks unless --yes)\n"
         "  --json                    --find, --list and --show as one JSON document\n"
         "  --cut                     cut text too long for its field instead of refusing\n";
}

}  // namespace app
