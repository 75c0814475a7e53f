/*
 * Cuts one line of a resource file into tokens and checks the small forms of value found in them.
 * Tokenize walks the line with a single index and calls ReadQuoted wherever a text begins; the
 * other functions take a token's value and need no state between calls. Tokenize, ReadQuoted and
 * CheckMarkup return a fault as text and the number and key readers return no value, so the caller
 * adds the line number and the context.
 */
#include "toolkit/resource/resource_syntax.h"

#include <cctype>

#include "toolkit/screen/keys.h"

namespace tk::resource_syntax {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at line[*pos] == '"'. Returns a fault, or an
// empty string when the text was read.
std::string ReadQuoted(std::string_view line, size_t* pos, std::string* out) {
  // On a fault *pos stays where it was and *out may hold part of the text, so neither should be
  // used then.
  size_t i = *pos + 1;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      *pos = i + 1;
      return {};
    }
    if (c != '\\') {
      out->push_back(c);
      ++i;
      continue;
    }
    // A backslash that ends the line has nothing to escape, and the text counts as unterminated.
    if (i + 1 >= line.size()) break;
    const char e = line[i + 1];
    if (e == '"' || e == '\\') {
      out->push_back(e);
      i += 2;
    } else if (e == 'x') {
      // The bounds are tested before each digit is read, so a line ending in "\x4" gives a fault.
      // With both digits, "\x41" gives 4 * 16 + 1 = 65, the letter A.
      const int hi = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
      const int lo = i + 3 < line.size() ? HexDigit(line[i + 3]) : -1;
      if (hi < 0 || lo < 0) return "\\x needs two hex digits";
      if (hi == 0 && lo == 0) return "\\x00 is not allowed in a text";
      out->push_back(static_cast<char>(hi * 16 + lo));
      i += 4;
    } else {
      return std::string("unknown escape \\") + e;
    }
  }
  return "unterminated quote";
}

// Splits a line into tokens: words, "texts", name=word and name="text".
// Returns a fault, or an empty string.
std::string Tokenize(std::string_view line, std::vector<Token>* tokens) {
  for (char c : line) {
    // The cast keeps bytes from 0x80 up from looking negative, so they are let through. Control
    // characters can still enter a text as \x escapes.
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return "control character in the line";
  }
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    // A '#' inside quotes never gets here, since ReadQuoted consumes the whole text.
    if (i >= line.size() || line[i] == '#') return {};
    Token t;
    if (line[i] == '"') {
      t.quoted = true;
      if (std::string fault = ReadQuoted(line, &i, &t.value); !fault.empty()) return fault;
    } else {
      const size_t start = i;
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '=' && line[i] != '"' &&
             line[i] != '#') {
        ++i;
      }
      t.value = std::string(line.substr(start, i - start));
      if (i < line.size() && line[i] == '=') {
        if (t.value.empty()) return "'=' without a name before it";
        t.has_key = true;
        t.key = std::move(t.value);
        // A moved-from string has no defined content, and ReadQuoted appends, so the value must be
        // emptied first.
        t.value.clear();
        ++i;
        if (i < line.size() && line[i] == '"') {
          t.quoted = true;
          if (std::string fault = ReadQuoted(line, &i, &t.value); !fault.empty()) return fault;
        } else {
          const size_t vstart = i;
          while (i < line.size() && !IsBlank(line[i]) && line[i] != '=' && line[i] != '"' &&
                 line[i] != '#') {
            ++i;
          }
          t.value = std::string(line.substr(vstart, i - vstart));
          // Only an unquoted value must be non-empty; name="" is accepted with an empty value.
          if (t.value.empty()) return "no value after '" + t.key + "='";
        }
      }
    }
    // Tokens must be parted by blanks or ended by a comment. "a=b=c" stops here with "unexpected
    // '=' after 'a=b'".
    if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
      return std::string("unexpected '") + line[i] + "' after '" + (t.has_key ? t.key + "=" : "") +
             t.value + "'";
    }
    tokens->push_back(std::move(t));
  }
}

std::optional<int> ParseNumber(std::string_view text, int lo, int hi) {
  // Six digits at most keep the value within 999999, so the sum below cannot overflow an int.
  // Signs are refused; leading zeros are accepted.
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

bool IsName(std::string_view text) {
  if (text.empty()) return false;
  // The cast is needed because the character tests are undefined for negative values.
  if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_') return false;
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// Checks the '~' pairs of a caption. one_letter: exactly one pair, around a
// single letter or digit (buttons, options, menu items). Returns a fault.
std::string CheckMarkup(std::string_view caption, bool one_letter) {
  int pairs = 0;
  size_t i = 0;
  while ((i = caption.find('~', i)) != std::string_view::npos) {
    const size_t close = caption.find('~', i + 1);
    if (close == std::string_view::npos) return "unpaired '~' in \"" + std::string(caption) + "\"";
    const std::string_view inner = caption.substr(i + 1, close - i - 1);
    if (inner.empty()) return "empty '~~' in \"" + std::string(caption) + "\"";
    if (one_letter && (inner.size() != 1 || !std::isalnum(static_cast<unsigned char>(inner[0])))) {
      return "'~' must enclose one letter or digit in \"" + std::string(caption) + "\"";
    }
    ++pairs;
    // Continue behind the closing '~', or it would be taken as the opening one of the next pair.
    i = close + 1;
  }
  if (one_letter && pairs != 1) {
    return "\"" + std::string(caption) + "\" needs one hot letter marked with '~'";
  }
  return {};
}

std::optional<int> ParseKeyName(std::string_view name) {
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
  };
  const std::string n = lower(name);
  if (n.size() >= 2 && n[0] == 'f') {
    // Counts on the codes of F1 to F12 being consecutive: "F3" gives kKeyF1 + 2.
    if (auto f = ParseNumber(std::string_view(n).substr(1), 1, 12)) return kKeyF1 + *f - 1;
    return std::nullopt;
  }
  if (n.size() == 5 && n.compare(0, 4, "alt-") == 0 && n[4] >= 'a' && n[4] <= 'z') {
    return AltKey(n[4]);
  }
  return std::nullopt;
}

}  // namespace tk::resource_syntax
