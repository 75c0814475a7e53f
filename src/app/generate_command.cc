/*
 * Turns the words of a command line into generator options, then draws one password from them and
 * prints it. Parsing starts from the generator's defaults, lets each matching word overwrite one
 * field, and judges the combination only after the last word. Drawing reads the word list only
 * when words were asked for. Its failures come back as text, which the run step prints before
 * returning 2.
 */
#include "app/generate_command.h"

#include <charconv>

#include "sites/generator/word_list.h"

namespace app {

namespace {

struct ClassOption {
  // The value is stored per option because the fields differ in sense: --no-upper clears its
  // field, while --no-lookalikes sets one.
  const char* option;
  bool sites::GeneratorOptions::*member;
  bool value;
};

constexpr ClassOption kClassOptions[] = {
    {"--no-upper", &sites::GeneratorOptions::upper, false},
    {"--no-lower", &sites::GeneratorOptions::lower, false},
    {"--no-digits", &sites::GeneratorOptions::digits, false},
    {"--no-symbols", &sites::GeneratorOptions::symbols, false},
    {"--no-lookalikes", &sites::GeneratorOptions::no_lookalikes, true},
};

// The whole text must be a number from 1 to `most`: "12x" stops before the end, "+5" and "" do not
// parse, and an overflow comes back as an error.
std::optional<int> Count(const std::string& text, int most) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 1 || value > most) return std::nullopt;
  return value;
}

// The "=" belongs to the prefix compared, so "--length=20" matches and "--lengthy" does not.
bool IsNumberOption(const std::string& word, const std::string& name) {
  return word == name || word.rfind(name + "=", 0) == 0;
}

}  // namespace

bool IsGenerateOption(const std::string& word) {
  if (word == "--generate") return true;
  if (IsNumberOption(word, "--length") || IsNumberOption(word, "--words")) return true;
  for (const ClassOption& c : kClassOptions) {
    if (word == c.option) return true;
  }
  return false;
}

std::optional<sites::GeneratorOptions> ParseGenerateOptions(
    const std::vector<std::string>& arguments, std::string* error) {
  sites::GeneratorOptions options;
  options.length = kCommandLineGeneratedLength;
  bool length_given = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--") break;
    for (const ClassOption& c : kClassOptions) {
      if (word == c.option) options.*c.member = c.value;
    }
    for (const char* name : {"--length", "--words"}) {
      if (!IsNumberOption(word, name)) continue;
      const bool length = name[2] == 'l';
      std::string text;
      if (word == name) {
        if (i + 1 == arguments.size()) {
          *error = std::string(name) + " needs a number";
          return std::nullopt;
        }
        // Steps past the number so that the outer loop does not read it as an option; `word` still
        // refers to the option itself.
        text = arguments[++i];
      } else {
        text = word.substr(word.find('=') + 1);
      }
      const std::optional<int> n =
          Count(text, length ? sites::kMaxGeneratedLength : sites::kMaxGeneratedWords);
      if (!n) {
        *error = std::string(name) + " needs a number from 1 to " +
                 std::to_string(length ? sites::kMaxGeneratedLength : sites::kMaxGeneratedWords) +
                 ", not " + text;
        return std::nullopt;
      }
      (length ? options.length : options.words) = *n;
      // The length has a default, so its value cannot tell whether --length was given: "--length
      // 15 --words 4" must still be refused.
      length_given |= length;
    }
  }
  if (length_given && options.words > 0) {
    *error = "--length and --words do not go together";
    return std::nullopt;
  }
  // With --words 4 this check is skipped, even when all four classes are off.
  if (options.words == 0 && sites::GeneratorAlphabet(options).empty()) {
    *error = "--generate has no character class left";
    return std::nullopt;
  }
  return options;
}

bool DrawCommandLinePassword(const sites::GeneratorOptions& options,
                             const settings::SettingsFiles& files, sites::PasswordBuffer* password,
                             std::string* error) {
  std::optional<std::vector<std::string>> words;
  if (options.words > 0) {
    const std::string list_path = sites::WordListPath(files);
    words = sites::LoadWordList(list_path);
    if (!words) {
      *error = "--words needs a word list; " + list_path +
               " cannot be read (install wamerican or set WordList=)";
      return false;
    }
  }
  *password = sites::GeneratePassword(options, words ? &*words : nullptr, 0);
  if (password->empty()) {
    *error = "no password could be made";
    return false;
  }
  return true;
}

int RunGenerateCommand(const sites::GeneratorOptions& options, const settings::SettingsFiles& files,
                       std::ostream& output, std::ostream& errors) {
  sites::PasswordBuffer password;
  if (std::string error; !DrawCommandLinePassword(options, files, &password, &error)) {
    errors << "linkvlt: " << error << "\n";
    return 2;
  }
  output.write(password.view().data(), static_cast<std::streamsize>(password.size()));
  output << '\n';
  // Flushed before the stream is tested, so that a write failing only at the flush still gives
  // status 1.
  output.flush();
  return output ? 0 : 1;
}

}  // namespace app
