#include "app/command_line.h"

#include <charconv>

#include "app/generate_command.h"

namespace app {

namespace {

struct FileCommand {
  const char* option;
  CommandAction action;
};

constexpr FileCommand kFileCommands[] = {
    {"--encrypt", CommandAction::kEncrypt},
    {"--decrypt", CommandAction::kDecrypt},
    {"--change-passphrase", CommandAction::kChangePassphrase},
};

constexpr char kPassphraseFd[] = "--passphrase-fd";

std::optional<int> DescriptorNumber(const std::string& text) {
  int value = -1;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 0) return std::nullopt;
  return value;
}

// A command that takes nothing else (help, version).
CommandLine Only(CommandAction action) {
  CommandLine line;
  line.action = action;
  return line;
}

CommandLine UsageError(std::string what) {
  CommandLine line;
  line.action = CommandAction::kUsageError;
  line.error = std::move(what);
  return line;
}

// The merge options: "--merge OTHER", "--dry-run" and
// "--merge-driver BASE OURS THEIRS" (git's %O %A %B). Takes the option at
// arguments[*i] and its operands; false when it is none of them. A misuse
// sets line->error.
bool TakeMergeOption(const std::vector<std::string>& arguments, size_t* i, CommandLine* line) {
  const std::string& word = arguments[*i];
  if (word == "--dry-run") {
    line->dry_run = true;
    return true;
  }
  const bool driver = word == "--merge-driver";
  if (!driver && word != "--merge") return false;
  const size_t operands = driver ? 3 : 1;
  // "--merge --dry-run OTHER" as well as "--merge OTHER --dry-run".
  while (!driver && *i + 1 < arguments.size() && arguments[*i + 1] == "--dry-run") {
    line->dry_run = true;
    ++*i;
  }
  if (line->action != CommandAction::kRun) {
    line->error = "only one of the file commands at a time";
  } else if (*i + operands >= arguments.size()) {
    line->error = driver ? "--merge-driver needs three files: BASE OURS THEIRS"
                         : "--merge needs the file to merge";
  }
  if (!line->error.empty()) return true;
  line->action = driver ? CommandAction::kMergeDriver : CommandAction::kMerge;
  for (size_t k = 1; k <= operands; ++k) {
    if (driver) {
      line->merge_driver_files.push_back(arguments[*i + k]);
    } else {
      line->merge_other = arguments[*i + k];
    }
  }
  *i += operands;
  return true;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool generate = false;
  bool generator_option = false;
  std::vector<std::string> words;
  std::vector<std::string> generator_words;
  bool options_ended = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // The short spellings of the two options every program answers; any
    // other word with one dash still names a file, as it always did.
    if (!options_ended && (word == "-h" || word == "-V")) {
      (word == "-h" ? help : version) = true;
      continue;
    }
    if (options_ended || word.rfind("--", 0) != 0) {
      words.push_back(word);
      continue;
    }
    // The commands for scripts and their options.
    if (std::string error; word != "--") {
      const ScriptOptionRead read = ReadScriptOption(arguments, &i, &line.script, &error);
      if (read == ScriptOptionRead::kError) return UsageError(error);
      if (read == ScriptOptionRead::kTaken) continue;
    }
    if (word == "--") {
      options_ended = true;
    } else if (IsGenerateOption(word)) {
      // Read apart below, with the number of "--length N" and "--words N".
      generator_words.push_back(word);
      if ((word == "--length" || word == "--words") && i + 1 < arguments.size()) {
        generator_words.push_back(arguments[++i]);
      }
      generate |= word == "--generate";
      generator_option = true;
    } else if (word == "--help") {
      help = true;
    } else if (word == "--version") {
      version = true;
    } else if (word == kPassphraseFd || word.rfind(std::string(kPassphraseFd) + "=", 0) == 0) {
      std::string number;
      if (word == kPassphraseFd) {
        if (i + 1 == arguments.size()) return UsageError("--passphrase-fd needs a number");
        number = arguments[++i];
      } else {
        number = word.substr(sizeof kPassphraseFd);
      }
      line.passphrase_fd = DescriptorNumber(number);
      if (!line.passphrase_fd) return UsageError("--passphrase-fd needs a number, not " + number);
    } else if (word == "--long" || word == "--dos") {
      // The layout commands.
      const CommandAction action =
          word == "--long" ? CommandAction::kToLong : CommandAction::kToDos;
      if (line.action != CommandAction::kRun && line.action != action) {
        return UsageError(word + " goes with no other command");
      }
      line.action = action;
    } else if (word == "--cut") {
      line.cut = true;
    } else if (TakeMergeOption(arguments, &i, &line)) {
      if (!line.error.empty()) return UsageError(line.error);
    } else {
      bool known = false;
      for (const FileCommand& command : kFileCommands) {
        if (word != command.option) continue;
        known = true;
        if (line.action == CommandAction::kToLong || line.action == CommandAction::kToDos) {
          return UsageError(word + " goes with no other command");
        }
        if (line.action != CommandAction::kRun && line.action != command.action) {
          return UsageError("only one of --encrypt, --decrypt and --change-passphrase at a time");
        }
        line.action = command.action;
      }
      if (!known) return UsageError("unknown option " + word);
    }
  }
  if (help) return Only(CommandAction::kHelp);
  if (version) return Only(CommandAction::kVersion);
  // One --cut serves --dos and the commands for scripts that change a site.
  if (line.script.cut && line.script.command == ScriptCommand::kNone) {
    line.script.cut = false;
    line.cut = true;
  }
  if (line.cut && line.action != CommandAction::kToDos) return UsageError("--cut goes with --dos");
  const bool script = line.script.command != ScriptCommand::kNone;
  if (script && line.action != CommandAction::kRun) {
    return UsageError(
        "--encrypt, --decrypt, --change-passphrase, --long and --dos take no other command");
  }
  if (generator_option) {
    if (!generate) return UsageError("--length, --words and --no-... go with --generate");
  }
  if (generator_option && script) {
    // --add or --edit --generate: the generated password is the site's.
    std::string error;
    const std::optional<sites::GeneratorOptions> options =
        ParseGenerateOptions(generator_words, &error);
    if (!options) return UsageError(error);
    line.script.generate = true;
    line.script.generator = *options;
  } else if (generator_option) {
    if (line.action != CommandAction::kRun || !words.empty()) {
      return UsageError("--generate takes no data file or other command");
    }
    std::string error;
    const std::optional<sites::GeneratorOptions> options =
        ParseGenerateOptions(generator_words, &error);
    if (!options) return UsageError(error);
    line.action = CommandAction::kGenerate;
    line.generate = *options;
    return line;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) line.file_text.push_back(' ');
    line.file_text += words[i];
  }
  if (line.dry_run && line.action != CommandAction::kMerge) {
    return UsageError("--dry-run goes with --merge");
  }
  // --merge takes the data file the program would open; the driver's files
  // are its three operands.
  if (line.action == CommandAction::kMergeDriver && !words.empty()) {
    return UsageError("--merge-driver takes no data file besides its three");
  }
  if (line.action != CommandAction::kRun && line.action != CommandAction::kMerge &&
      line.action != CommandAction::kMergeDriver &&
      line.file_text.find_first_not_of(' ') == std::string::npos) {
    return UsageError("the option needs the name of a data file");
  }
  if (const std::string wrong = CheckScriptOptions(line.script); !wrong.empty()) {
    return UsageError(wrong);
  }
  if (script) line.action = CommandAction::kScript;
  return line;
}

std::string UsageText() {
  return "Usage: linkvlt [OPTION]... [--] [DATAFILE]\n"
         "Keeps a list of internet sites in DATAFILE (default LINKVLT.DAT).\n"
         "\n"
         "  --encrypt FILE            encrypt a plain data file (asks a new passphrase)\n"
         "  --decrypt FILE            turn an encrypted data file back into a plain one\n"
         "  --change-passphrase FILE  give an encrypted data file a new passphrase\n"
         "  --passphrase-fd N         read passphrases from descriptor N, one a line\n"
         "  --long FILE               turn a data file into the long-field layout\n"
         "  --dos FILE                turn a long-field data file back into the DOS\n"
         "    --cut                   layout; --cut cuts the fields that do not fit\n"
         "  --merge OTHER [FILE]      merge the sites of OTHER into the data file\n"
         "    --dry-run               only tell what the merge would do\n"
         "  --merge-driver BASE OURS THEIRS\n"
         "                            git's merge driver: the merge written over OURS\n"
         "  --generate                print one random password and exit; with\n"
         "    --length N              its length (default 15), or --words N for N words,\n"
         "    --no-upper --no-lower --no-digits --no-symbols --no-lookalikes\n"
         "  -h, --help                show this help and exit\n"
         "  -V, --version             show the version and exit\n"
         "  --                        end of options: the rest is the file name\n"
         "\n" +
         ScriptUsageText() +
         "\n"
         "See linkvlt(1) for the screens, the keys and the files.\n";
}

std::string VersionText() { return "linkvlt 1.0\n"; }

}  // namespace app
