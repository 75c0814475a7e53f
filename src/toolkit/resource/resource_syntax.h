// The words of a resource file line, for its reader (resource_file.h): a
// line split into tokens, the name=value attributes of a statement, and the
// numbers, names, hot-letter markup and key names found in them. Readers
// that find faults return them as text (empty when the text reads), for the
// parser to report with its line.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tk::resource_syntax {

// Help topics and command numbers are 16-bit signed values in the program.
constexpr int kMaxNumber = 32767;
constexpr int kMaxRows = 25;
constexpr int kMaxCols = 80;

struct Token {
  std::string key;  // the name before '=', when has_key
  std::string value;
  bool has_key = false;
  bool quoted = false;
};

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c);

// Reads a quoted text starting at line[*pos] == '"'. Returns a fault, or an
// empty string when the text was read.
std::string ReadQuoted(std::string_view line, size_t* pos, std::string* out);

// Splits a line into tokens: words, "texts", name=word and name="text".
// Returns a fault, or an empty string.
std::string Tokenize(std::string_view line, std::vector<Token>* tokens);

std::optional<int> ParseNumber(std::string_view text, int lo, int hi);

bool IsName(std::string_view text);

// Checks the '~' pairs of a caption. one_letter: exactly one pair, around a
// single letter or digit (buttons, options, menu items). Returns a fault.
std::string CheckMarkup(std::string_view caption, bool one_letter);

std::optional<int> ParseKeyName(std::string_view name);

// The name=value attributes and bare flags of one statement.
class AttributeSet {
 public:
  // Takes tokens[first...]; returns a fault, or an empty string.
  std::string Load(const std::vector<Token>& tokens, size_t first,
                   std::initializer_list<std::string_view> keys,
                   std::initializer_list<std::string_view> flags, std::string_view what) {
    for (size_t i = first; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (t.has_key) {
        if (!Contains(keys, t.key))
          return "unknown attribute '" + t.key + "' for " + std::string(what);
        if (!values_.emplace(t.key, t).second) return "'" + t.key + "' given twice";
      } else if (t.quoted) {
        return "text \"" + t.value + "\" without a name (write name=\"...\")";
      } else {
        if (!Contains(flags, t.value))
          return "unknown word '" + t.value + "' in " + std::string(what);
        if (!flags_.insert(t.value).second) return "'" + t.value + "' given twice";
      }
    }
    return {};
  }
  const Token* Get(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  bool Flag(std::string_view flag) const { return flags_.count(flag) > 0; }

 private:
  static bool Contains(std::initializer_list<std::string_view> list, std::string_view s) {
    for (std::string_view x : list) {
      if (x == s) return true;
    }
    return false;
  }
  std::map<std::string, Token, std::less<>> values_;
  std::set<std::string, std::less<>> flags_;
};

}  // namespace tk::resource_syntax
