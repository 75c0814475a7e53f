#include "toolkit/resource_file.h"

#include <cctype>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "toolkit/keys.h"

namespace tk {

namespace {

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

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a quoted text starting at line[*pos] == '"'. Returns a fault, or an
// empty string when the text was read.
std::string ReadQuoted(std::string_view line, size_t* pos, std::string* out) {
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
    if (i + 1 >= line.size()) break;
    const char e = line[i + 1];
    if (e == '"' || e == '\\') {
      out->push_back(e);
      i += 2;
    } else if (e == 'x') {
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
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return "control character in the line";
  }
  size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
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
          if (t.value.empty()) return "no value after '" + t.key + "='";
        }
      }
    }
    if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
      return std::string("unexpected '") + line[i] + "' after '" + (t.has_key ? t.key + "=" : "") +
             t.value + "'";
    }
    tokens->push_back(std::move(t));
  }
}

std::optional<int> ParseNumber(std::string_view text, int lo, int hi) {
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
    if (auto f = ParseNumber(std::string_view(n).substr(1), 1, 12)) return kKeyF1 + *f - 1;
    return std::nullopt;
  }
  if (n.size() == 5 && n.compare(0, 4, "alt-") == 0 && n[4] >= 'a' && n[4] <= 'z') {
    return AltKey(n[4]);
  }
  return std::nullopt;
}

const char* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kButton: return "button";
    case ControlKind::kStaticText: return "static text";
    case ControlKind::kChoice: return "choice";
    case ControlKind::kList: return "list";
    case ControlKind::kTextField: return "field";
  }
  return "control";
}

bool IsInput(const ControlSpec& c) {
  return c.kind == ControlKind::kTextField || c.kind == ControlKind::kChoice;
}

// The data bytes an input control edits: [first, second).
std::pair<int, int> DataBytes(const ControlSpec& c) {
  return {c.offset, c.offset + (c.kind == ControlKind::kChoice ? 1 : c.length)};
}

bool Overlap(const ControlSpec& a, const ControlSpec& b) {
  return a.row < b.row + b.height && b.row < a.row + a.height && a.col < b.col + b.width &&
         b.col < a.col + a.width;
}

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

}  // namespace

std::string ResourceError::ToString() const {
  if (line <= 0) return file + ": " + fault;
  return file + ", line " + std::to_string(line) + ": " + fault;
}

std::string CaptionText(std::string_view caption) {
  std::string out;
  for (char c : caption) {
    if (c != '~') out.push_back(c);
  }
  return out;
}

char HotLetter(std::string_view caption) {
  const size_t open = caption.find('~');
  if (open == std::string_view::npos || open + 1 >= caption.size() || caption[open + 1] == '~') {
    return 0;
  }
  return static_cast<char>(std::toupper(static_cast<unsigned char>(caption[open + 1])));
}

const FormSpec* ResourceFile::Form(int number) const {
  auto it = forms_.find(number);
  return it == forms_.end() ? nullptr : &it->second;
}

const MenuSpec* ResourceFile::Menu(int number) const {
  auto it = menus_.find(number);
  return it == menus_.end() ? nullptr : &it->second;
}

const StatusLineSpec* ResourceFile::StatusLine(int number) const {
  auto it = status_lines_.find(number);
  return it == status_lines_.end() ? nullptr : &it->second;
}

class ResourceFile::Parser {
 public:
  explicit Parser(std::string_view file_name) { error_.file = std::string(file_name); }

  std::variant<ResourceFile, ResourceError> Run(std::string_view text) {
    size_t start = 0;
    int number = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      line_ = ++number;
      std::vector<Token> tokens;
      if (std::string fault = Tokenize(line, &tokens); !fault.empty()) {
        Fail(std::move(fault));
        return error_;
      }
      if (!tokens.empty() && !Statement(tokens)) return error_;
      start = end + 1;
    }
    if (block_ != Block::kNone) {
      FailAt(block_line_, BlockName() + " has no 'end'");
      return error_;
    }
    return std::move(result_);
  }

 private:
  enum class Block { kNone, kForm, kMenu, kStatus };

  bool Fail(std::string fault) { return FailAt(line_, std::move(fault)); }
  bool FailAt(int line, std::string fault) {
    error_.line = line;
    error_.fault = std::move(fault);
    return false;
  }

  std::string BlockName() const {
    switch (block_) {
      case Block::kForm: return "form " + std::to_string(form_.number) + " (" + form_.name + ")";
      case Block::kMenu: return "menu " + std::to_string(menu_.number) + " (" + menu_.name + ")";
      case Block::kStatus:
        return "status line " + std::to_string(status_.number) + " (" + status_.name + ")";
      case Block::kNone: break;
    }
    return "the file";
  }

  bool Statement(const std::vector<Token>& tokens) {
    const Token& head = tokens[0];
    if (head.has_key || head.quoted) return Fail("a line must start with a keyword");
    const std::string& word = head.value;
    if (word == "form" || word == "menu" || word == "status") {
      if (block_ != Block::kNone) {
        return Fail("'" + word + "' inside " + BlockName() + ", which started on line " +
                    std::to_string(block_line_) + ": 'end' missing");
      }
      return Begin(word == "form"   ? Block::kForm
                   : word == "menu" ? Block::kMenu
                                    : Block::kStatus,
                   tokens);
    }
    if (word == "end") {
      if (block_ == Block::kNone) return Fail("'end' outside a form, menu or status line");
      if (tokens.size() != 1) return Fail("'end' takes nothing after it");
      const bool ok = block_ == Block::kForm   ? FinishForm()
                      : block_ == Block::kMenu ? FinishMenu()
                                               : FinishStatus();
      block_ = Block::kNone;
      return ok;
    }
    switch (block_) {
      case Block::kForm: return FormStatement(word, tokens);
      case Block::kMenu: return MenuStatement(word, tokens);
      case Block::kStatus: return StatusStatement(word, tokens);
      case Block::kNone: break;
    }
    return Fail("unknown keyword '" + word + "' (expected form, menu or status)");
  }

  bool Begin(Block block, const std::vector<Token>& tokens) {
    const std::string& word = tokens[0].value;
    if (tokens.size() != 3 || tokens[1].has_key || tokens[2].has_key || tokens[1].quoted ||
        tokens[2].quoted) {
      return Fail("expected '" + word + " NUMBER NAME'");
    }
    const auto number = ParseNumber(tokens[1].value, 1, kMaxNumber);
    if (!number) return Fail("bad " + word + " number '" + tokens[1].value + "'");
    const std::string& name = tokens[2].value;
    if (!IsName(name)) return Fail("bad " + word + " name '" + name + "'");
    const int kind = static_cast<int>(block);
    if (numbers_[kind].count(*number)) {
      return Fail("second " + word + " numbered " + std::to_string(*number));
    }
    if (!names_[kind].insert(name).second) return Fail("second " + word + " named " + name);
    numbers_[kind].insert(*number);
    block_ = block;
    block_line_ = line_;
    seen_.clear();
    switch (block) {
      case Block::kForm:
        form_ = FormSpec{};
        form_.number = *number;
        form_.name = name;
        control_lines_.clear();
        has_size_ = has_buffer_ = false;
        title_line_ = 0;
        break;
      case Block::kMenu:
        menu_ = MenuSpec{};
        menu_.number = *number;
        menu_.name = name;
        item_lines_.clear();
        break;
      case Block::kStatus:
        status_ = StatusLineSpec{};
        status_.number = *number;
        status_.name = name;
        item_lines_.clear();
        break;
      case Block::kNone: break;
    }
    return true;
  }

  // The statements that may appear once in a block.
  bool Once(const std::string& word) {
    if (!seen_.insert(word).second) return Fail("second '" + word + "' in " + BlockName());
    return true;
  }

  // Exactly `count` plain values after the keyword.
  bool Values(const std::vector<Token>& tokens, size_t count, std::string_view usage) {
    if (tokens.size() != count + 1) return Fail("expected '" + std::string(usage) + "'");
    for (size_t i = 1; i < tokens.size(); ++i) {
      if (tokens[i].has_key) return Fail("expected '" + std::string(usage) + "'");
    }
    return true;
  }

  bool Number(std::string_view text, std::string_view what, int lo, int hi, int* out) {
    const auto n = ParseNumber(text, lo, hi);
    if (!n) {
      return Fail("bad number '" + std::string(text) + "' for " + std::string(what) +
                  " (expected " + std::to_string(lo) + " to " + std::to_string(hi) + ")");
    }
    *out = *n;
    return true;
  }

  // Reads attribute `key` as a number; a missing one is a fault when required.
  bool Attr(const AttributeSet& a, std::string_view key, int lo, int hi, bool required, int* out,
            std::string_view what) {
    const Token* t = a.Get(key);
    if (!t) {
      if (required) return Fail(std::string(what) + " needs " + std::string(key) + "=");
      return true;
    }
    return Number(t->value, key, lo, hi, out);
  }

  bool Colours(const std::vector<Token>& tokens,
               std::initializer_list<std::pair<std::string_view, uint8_t*>> slots) {
    if (!Once("colours")) return false;
    if (tokens.size() < 2) return Fail("'colours' needs name=HH values");
    std::set<std::string> given;
    for (size_t i = 1; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (!t.has_key) return Fail("expected name=HH in 'colours', found '" + t.value + "'");
      uint8_t* slot = nullptr;
      for (const auto& [name, target] : slots) {
        if (name == t.key) slot = target;
      }
      if (!slot) return Fail("unknown colour '" + t.key + "' in " + BlockName());
      if (!given.insert(t.key).second) return Fail("colour '" + t.key + "' given twice");
      if (t.value.size() != 2 || HexDigit(t.value[0]) < 0 || HexDigit(t.value[1]) < 0) {
        return Fail("bad colour '" + t.value + "' for " + t.key + " (expected two hex digits)");
      }
      *slot = static_cast<uint8_t>(HexDigit(t.value[0]) * 16 + HexDigit(t.value[1]));
    }
    return true;
  }

  bool FormStatement(const std::string& word, const std::vector<Token>& tokens) {
    if (word == "size") {
      if (!Once(word) || !Values(tokens, 2, "size ROWS COLS")) return false;
      if (!Number(tokens[1].value, "the rows", 3, kMaxRows, &form_.rows)) return false;
      if (!Number(tokens[2].value, "the columns", 3, kMaxCols, &form_.cols)) return false;
      has_size_ = true;
      return true;
    }
    if (word == "title") {
      if (!Once(word) || !Values(tokens, 1, "title \"Text\"")) return false;
      form_.title = tokens[1].value;
      title_line_ = line_;
      return true;
    }
    if (word == "help") {
      if (!Once(word) || !Values(tokens, 1, "help TOPIC")) return false;
      return Number(tokens[1].value, "the help topic", 0, kMaxNumber, &form_.help_topic);
    }
    if (word == "buffer") {
      if (!Once(word) || !Values(tokens, 1, "buffer BYTES")) return false;
      has_buffer_ = true;
      return Number(tokens[1].value, "the buffer size", 1, kMaxNumber, &form_.data_size);
    }
    if (word == "colours") {
      return Colours(tokens, {{"text", &form_.text_attr},
                              {"frame", &form_.frame_attr},
                              {"title", &form_.title_attr},
                              {"field", &form_.field_attr},
                              {"focus", &form_.focus_attr},
                              {"button", &form_.button_attr},
                              {"hot", &form_.hot_attr}});
    }
    if (word == "static") return Control(ControlKind::kStaticText, tokens);
    if (word == "field") return Control(ControlKind::kTextField, tokens);
    if (word == "choice") return Control(ControlKind::kChoice, tokens);
    if (word == "list") return Control(ControlKind::kList, tokens);
    if (word == "button") return Control(ControlKind::kButton, tokens);
    return Fail("unknown keyword '" + word + "' in " + BlockName());
  }

  bool Control(ControlKind kind, const std::vector<Token>& tokens) {
    const std::string what = std::string("a ") + KindName(kind);
    AttributeSet a;
    std::string fault;
    switch (kind) {
      case ControlKind::kStaticText:
        fault = a.Load(tokens, 1, {"row", "col", "text"}, {}, what);
        break;
      case ControlKind::kTextField:
        fault = a.Load(tokens, 1, {"id", "row", "col", "width", "offset", "length", "help"},
                       {"password"}, what);
        break;
      case ControlKind::kChoice:
        fault =
            a.Load(tokens, 1, {"id", "row", "col", "width", "offset", "options", "help"}, {}, what);
        break;
      case ControlKind::kList:
        fault = a.Load(tokens, 1, {"id", "row", "col", "width", "height", "help"}, {}, what);
        break;
      case ControlKind::kButton:
        fault =
            a.Load(tokens, 1, {"id", "row", "col", "width", "text", "command", "help"}, {}, what);
        break;
    }
    if (!fault.empty()) return Fail(std::move(fault));

    ControlSpec c;
    c.kind = kind;
    const bool needs_id = kind != ControlKind::kStaticText && kind != ControlKind::kButton;
    if (kind != ControlKind::kStaticText && !Attr(a, "id", 1, 255, needs_id, &c.id, what)) {
      return false;
    }
    if (!Attr(a, "row", 1, kMaxRows - 2, true, &c.row, what)) return false;
    if (!Attr(a, "col", 1, kMaxCols - 2, true, &c.col, what)) return false;
    const bool needs_width = kind == ControlKind::kChoice || kind == ControlKind::kList;
    if (kind != ControlKind::kStaticText &&
        !Attr(a, "width", 1, kMaxCols - 2, needs_width, &c.width, what)) {
      return false;
    }
    if (kind != ControlKind::kStaticText &&
        !Attr(a, "help", 0, kMaxNumber, false, &c.help_topic, what)) {
      return false;
    }

    switch (kind) {
      case ControlKind::kStaticText: {
        if (!Caption(a, what, &c.caption)) return false;
        if (c.caption.find('~') != std::string::npos) return Fail("'~' in a static text");
        c.width = static_cast<int>(c.caption.size());
        break;
      }
      case ControlKind::kButton: {
        if (!Caption(a, what, &c.caption)) return false;
        if (std::string f = CheckMarkup(c.caption, true); !f.empty()) return Fail(std::move(f));
        if (!Attr(a, "command", 1, kMaxNumber, true, &c.command, what)) return false;
        const int shown = static_cast<int>(CaptionText(c.caption).size());
        if (c.width == 0) c.width = shown + 2;
        if (c.width < shown) return Fail("the button is narrower than its caption");
        break;
      }
      case ControlKind::kTextField: {
        if (!Attr(a, "offset", 0, kMaxNumber, true, &c.offset, what)) return false;
        if (!Attr(a, "length", 1, kMaxNumber, true, &c.length, what)) return false;
        if (c.width == 0) c.width = c.length;
        if (c.width > c.length) {
          return Fail("field width " + std::to_string(c.width) + " is more than its length " +
                      std::to_string(c.length));
        }
        c.password = a.Flag("password");
        break;
      }
      case ControlKind::kChoice: {
        if (!Attr(a, "offset", 0, kMaxNumber, true, &c.offset, what)) return false;
        std::string options;
        if (!Caption(a, what, &options, "options")) return false;
        size_t start = 0;
        for (;;) {
          const size_t bar = options.find('|', start);
          std::string option = options.substr(start, bar == std::string::npos ? bar : bar - start);
          if (CaptionText(option).empty()) return Fail("empty option in the choice");
          if (std::string f = CheckMarkup(option, true); !f.empty()) return Fail(std::move(f));
          if (static_cast<int>(CaptionText(option).size()) > c.width) {
            return Fail("option \"" + CaptionText(option) + "\" is wider than the choice");
          }
          c.options.push_back(std::move(option));
          if (bar == std::string::npos) break;
          start = bar + 1;
        }
        c.height = static_cast<int>(c.options.size());
        break;
      }
      case ControlKind::kList:
        if (!Attr(a, "height", 1, kMaxRows - 2, true, &c.height, what)) return false;
        break;
    }
    form_.controls.push_back(std::move(c));
    control_lines_.push_back(line_);
    return true;
  }

  // A caption attribute that must be there and must not be empty.
  bool Caption(const AttributeSet& a, std::string_view what, std::string* out,
               std::string_view key = "text") {
    const Token* t = a.Get(key);
    if (!t) return Fail(std::string(what) + " needs " + std::string(key) + "=");
    if (CaptionText(t->value).empty())
      return Fail("empty " + std::string(key) + " for " + std::string(what));
    *out = t->value;
    return true;
  }

  bool FinishForm() {
    if (!has_size_) return FailAt(block_line_, BlockName() + " has no 'size'");
    if (form_.controls.empty()) return FailAt(block_line_, BlockName() + " has no controls");
    const int inner_rows = form_.rows - 2;
    const int inner_cols = form_.cols - 2;
    if (title_line_ && static_cast<int>(form_.title.size()) > form_.cols - 4) {
      return FailAt(title_line_, "the title is wider than the form");
    }
    std::map<int, int> id_lines;
    std::map<char, int> hot_lines;
    for (size_t i = 0; i < form_.controls.size(); ++i) {
      const ControlSpec& c = form_.controls[i];
      const int line = control_lines_[i];
      const std::string what = KindName(c.kind);
      if (c.row + c.height - 1 > inner_rows) {
        return FailAt(line, "the " + what + " reaches row " + std::to_string(c.row + c.height - 1) +
                                ", outside the form's " + std::to_string(inner_rows) +
                                " inner rows");
      }
      if (c.col + c.width - 1 > inner_cols) {
        return FailAt(line, "the " + what + " reaches column " +
                                std::to_string(c.col + c.width - 1) + ", outside the form's " +
                                std::to_string(inner_cols) + " inner columns");
      }
      for (size_t j = 0; j < i; ++j) {
        if (Overlap(c, form_.controls[j])) {
          return FailAt(line, "the " + what + " overlaps the " + KindName(form_.controls[j].kind) +
                                  " of line " + std::to_string(control_lines_[j]));
        }
      }
      if (c.id > 0) {
        if (auto [it, fresh] = id_lines.emplace(c.id, line); !fresh) {
          return FailAt(line, "control id " + std::to_string(c.id) + " is also used on line " +
                                  std::to_string(it->second));
        }
      }
      if (IsInput(c)) {
        if (!has_buffer_) return FailAt(line, "the " + what + " needs the form's 'buffer' size");
        const auto [first, last] = DataBytes(c);
        if (last > form_.data_size) {
          return FailAt(line, "the " + what + " edits bytes " + std::to_string(first) + " to " +
                                  std::to_string(last - 1) + ", outside the " +
                                  std::to_string(form_.data_size) + "-byte buffer");
        }
        for (size_t j = 0; j < i; ++j) {
          const ControlSpec& o = form_.controls[j];
          if (!IsInput(o)) continue;
          const auto [ofirst, olast] = DataBytes(o);
          if (first < olast && ofirst < last) {
            return FailAt(line, "the " + what + " edits bytes the " + KindName(o.kind) +
                                    " of line " + std::to_string(control_lines_[j]) + " edits");
          }
        }
      }
      std::vector<std::string_view> captions;
      if (c.kind == ControlKind::kButton) captions.push_back(c.caption);
      for (const std::string& o : c.options) captions.push_back(o);
      for (std::string_view caption : captions) {
        const char hot = HotLetter(caption);
        if (auto [it, fresh] = hot_lines.emplace(hot, line); !fresh) {
          return FailAt(line, std::string("hot letter ") + hot + " is also used on line " +
                                  std::to_string(it->second));
        }
      }
    }
    result_.forms_.emplace(form_.number, std::move(form_));
    return true;
  }

  bool MenuStatement(const std::string& word, const std::vector<Token>& tokens) {
    if (word == "title") {
      if (!Once(word) || !Values(tokens, 1, "title \"Text\"")) return false;
      menu_.title = tokens[1].value;
      return true;
    }
    if (word == "colours") {
      return Colours(tokens, {{"text", &menu_.text_attr},
                              {"hot", &menu_.hot_attr},
                              {"bar", &menu_.bar_attr},
                              {"barhot", &menu_.bar_hot_attr},
                              {"frame", &menu_.frame_attr},
                              {"title", &menu_.title_attr}});
    }
    if (word == "item") {
      if (tokens.size() < 2 || tokens[1].has_key)
        return Fail("expected 'item \"Text\" command=K help=T'");
      AttributeSet a;
      if (std::string f = a.Load(tokens, 2, {"command", "help"}, {}, "a menu item"); !f.empty()) {
        return Fail(std::move(f));
      }
      MenuItemSpec item;
      item.text = tokens[1].value;
      if (std::string f = CheckMarkup(item.text, true); !f.empty()) return Fail(std::move(f));
      if (!Attr(a, "command", 1, kMaxNumber, true, &item.command, "a menu item")) return false;
      if (!Attr(a, "help", 0, kMaxNumber, false, &item.help_topic, "a menu item")) return false;
      menu_.items.push_back(std::move(item));
      item_lines_.push_back(line_);
      return true;
    }
    return Fail("unknown keyword '" + word + "' in " + BlockName());
  }

  bool FinishMenu() {
    if (menu_.items.empty()) return FailAt(block_line_, BlockName() + " has no items");
    std::map<char, int> hot_lines;
    std::map<int, int> command_lines;
    for (size_t i = 0; i < menu_.items.size(); ++i) {
      const MenuItemSpec& item = menu_.items[i];
      const int line = item_lines_[i];
      const char hot = HotLetter(item.text);
      if (auto [it, fresh] = hot_lines.emplace(hot, line); !fresh) {
        return FailAt(line, std::string("hot letter ") + hot + " is also used on line " +
                                std::to_string(it->second));
      }
      if (auto [it, fresh] = command_lines.emplace(item.command, line); !fresh) {
        return FailAt(line, "command " + std::to_string(item.command) + " is also used on line " +
                                std::to_string(it->second));
      }
    }
    result_.menus_.emplace(menu_.number, std::move(menu_));
    return true;
  }

  bool StatusStatement(const std::string& word, const std::vector<Token>& tokens) {
    if (word == "colours") {
      return Colours(tokens, {{"text", &status_.text_attr}, {"hot", &status_.hot_attr}});
    }
    if (word == "item") {
      if (tokens.size() < 2 || tokens[1].has_key)
        return Fail("expected 'item \"Text\" key=KEY command=K'");
      AttributeSet a;
      if (std::string f = a.Load(tokens, 2, {"key", "command"}, {}, "a status item"); !f.empty()) {
        return Fail(std::move(f));
      }
      StatusItemSpec item;
      item.text = tokens[1].value;
      if (CaptionText(item.text).empty()) return Fail("empty status item");
      if (std::string f = CheckMarkup(item.text, false); !f.empty()) return Fail(std::move(f));
      const Token* key = a.Get("key");
      if (!key) return Fail("a status item needs key=");
      const auto code = ParseKeyName(key->value);
      if (!code) return Fail("unknown key '" + key->value + "' (expected F1..F12 or Alt-A..Alt-Z)");
      item.key = *code;
      if (!Attr(a, "command", 1, kMaxNumber, true, &item.command, "a status item")) return false;
      status_.items.push_back(std::move(item));
      item_lines_.push_back(line_);
      return true;
    }
    return Fail("unknown keyword '" + word + "' in " + BlockName());
  }

  bool FinishStatus() {
    if (status_.items.empty()) return FailAt(block_line_, BlockName() + " has no items");
    std::map<int, int> key_lines;
    for (size_t i = 0; i < status_.items.size(); ++i) {
      if (auto [it, fresh] = key_lines.emplace(status_.items[i].key, item_lines_[i]); !fresh) {
        return FailAt(item_lines_[i], "the key is also used on line " + std::to_string(it->second));
      }
    }
    result_.status_lines_.emplace(status_.number, std::move(status_));
    return true;
  }

  ResourceError error_;
  ResourceFile result_;
  int line_ = 0;
  Block block_ = Block::kNone;
  int block_line_ = 0;
  std::set<std::string> seen_;
  // Numbers and names in use, by block kind.
  std::set<int> numbers_[4];
  std::set<std::string> names_[4];

  FormSpec form_;
  std::vector<int> control_lines_;
  bool has_size_ = false;
  bool has_buffer_ = false;
  int title_line_ = 0;
  MenuSpec menu_;
  StatusLineSpec status_;
  std::vector<int> item_lines_;
};

std::variant<ResourceFile, ResourceError> ResourceFile::Parse(std::string_view text,
                                                              std::string_view file_name) {
  return Parser(file_name).Run(text);
}

}  // namespace tk
