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

CommandLine UsageError(std::string what) {
  CommandLine line;
  line.action = CommandAction::kUsageError;
  line.error = std::move(what);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool help = false;
  bool version = false;
  bool generate = false;
  bool generator_option = false;
  std::vector<std::string> words;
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
    if (word == "--") {
      options_ended = true;
    } else if (IsGenerateOption(word)) {
      // Read apart below; skip the number of "--length N" and "--words N".
      if ((word == "--length" || word == "--words") && i + 1 < arguments.size()) ++i;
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
      const CommandAction action = word == "--long" ? CommandAction::kToLong : CommandAction::kToDos;
      if (line.action != CommandAction::kRun && line.action != action) {
        return UsageError(word + " goes with no other command");
      }
      line.action = action;
    } else if (word == "--cut") {
      line.cut = true;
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
  if (help) return CommandLine{CommandAction::kHelp, {}, {}, {}, {}};
  if (version) return CommandLine{CommandAction::kVersion, {}, {}, {}, {}};
  if (line.cut && line.action != CommandAction::kToDos) return UsageError("--cut goes with --dos");
  if (generator_option) {
    if (!generate) return UsageError("--length, --words and --no-... go with --generate");
    if (line.action != CommandAction::kRun || !words.empty()) {
      return UsageError("--generate takes no data file or other command");
    }
    std::string error;
    const std::optional<sites::GeneratorOptions> options = ParseGenerateOptions(arguments, &error);
    if (!options) return UsageError(error);
    line.action = CommandAction::kGenerate;
    line.generate = *options;
    return line;
  }
  for (size_t i = 0; i < words.size(); ++i) {
    if (i) line.file_text.push_back(' ');
    line.file_text += words[i];
  }
  if (line.action != CommandAction::kRun &&
      line.file_text.find_first_not_of(' ') == std::string::npos) {
    return UsageError("the option needs the name of a data file");
  }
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
         "  --generate                print one random password and exit; with\n"
         "    --length N              its length (default 15), or --words N for N words,\n"
         "    --no-upper --no-lower --no-digits --no-symbols --no-lookalikes\n"
         "  -h, --help                show this help and exit\n"
         "  -V, --version             show the version and exit\n"
         "  --                        end of options: the rest is the file name\n"
         "\n"
         "See linkvlt(1) for the screens, the keys and the files.\n";
}

std::string VersionText() { return "linkvlt 1.0\n"; }

}  // namespace app
