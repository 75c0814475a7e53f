/*
 * Drives the reading of a resource text and holds the value readers that the block statements
 * share. Run passes each line through Tokenize to Statement, which opens a block with Begin,
 * closes it with the Finish method of its kind, or hands the line to the statement method of the
 * open block. Every step returns false after storing a fault in error_, and that false stops the
 * reading, so the caller gets the first fault or the whole result. The open block lives in form_,
 * menu_ or status_, with block_ telling which.
 */
#include "toolkit/resource/resource_parser.h"

#include <utility>

#include "toolkit/resource/text_lines.h"

namespace tk {

using namespace resource_syntax;

ResourceFile::Parser::Parser(std::string_view file_name) { error_.file = std::string(file_name); }

// Call this once per Parser: the result is moved out at the end, and the numbers and names in use
// are not reset.
std::variant<ResourceFile, ResourceError> ResourceFile::Parser::Run(std::string_view text) {
  const bool read = ForEachTextLine(text, [this](std::string_view line, int number) {
    // Set before anything can fail, because Fail reports this line.
    line_ = number;
    std::vector<Token> tokens;
    if (std::string fault = Tokenize(line, &tokens); !fault.empty()) return Fail(std::move(fault));
    // A line that is blank or holds only a '#' comment gives no tokens and is passed over, in or
    // out of a block.
    return tokens.empty() || Statement(tokens);
  });
  if (!read) return error_;
  if (block_ != Block::kNone) {
    // The fault points at the line that opened the block, since the last line of the text says
    // little about which 'end' is absent.
    FailAt(block_line_, BlockName() + " has no 'end'");
    return error_;
  }
  return std::move(result_);
}

bool ResourceFile::Parser::Fail(std::string fault) { return FailAt(line_, std::move(fault)); }

// Always false, so that a caller can record a fault and leave with one return statement.
bool ResourceFile::Parser::FailAt(int line, std::string fault) {
  error_.line = line;
  error_.fault = std::move(fault);
  return false;
}

// Reads the number and name from the spec of the open block, so it must be called before block_ is
// reset or the spec is moved into result_.
std::string ResourceFile::Parser::BlockName() const {
  switch (block_) {
    case Block::kForm: return "form " + std::to_string(form_.number) + " (" + form_.name + ")";
    case Block::kMenu: return "menu " + std::to_string(menu_.number) + " (" + menu_.name + ")";
    case Block::kStatus:
      return "status line " + std::to_string(status_.number) + " (" + status_.name + ")";
    case Block::kNone: break;
  }
  return "the file";
}

bool ResourceFile::Parser::Statement(const std::vector<Token>& tokens) {
  const Token& head = tokens[0];
  if (head.has_key || head.quoted) return Fail("a line must start with a keyword");
  const std::string& word = head.value;
  if (word == "form" || word == "menu" || word == "status") {
    // These words open a block wherever they start a line, so inside a block they reveal a
    // forgotten 'end'.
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
    // Reset only after the Finish method has run, because its faults name the block through
    // BlockName.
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

bool ResourceFile::Parser::Begin(Block block, const std::vector<Token>& tokens) {
  const std::string& word = tokens[0].value;
  if (tokens.size() != 3 || tokens[1].has_key || tokens[2].has_key || tokens[1].quoted ||
      tokens[2].quoted) {
    return Fail("expected '" + word + " NUMBER NAME'");
  }
  const auto number = ParseNumber(tokens[1].value, 1, kMaxNumber);
  if (!number) return Fail("bad " + word + " number '" + tokens[1].value + "'");
  const std::string& name = tokens[2].value;
  if (!IsName(name)) return Fail("bad " + word + " name: '" + name + "'");
  const int kind = static_cast<int>(block);
  // Numbers are kept apart by kind: form 1 and menu 1 may both exist, a second form 1 may not.
  if (numbers_[kind].count(*number)) {
    return Fail("second " + word + " numbered " + std::to_string(*number));
  }
  if (!names_[kind].insert(name).second) return Fail("second " + word + " with the name " + name);
  numbers_[kind].insert(*number);
  block_ = block;
  block_line_ = line_;
  seen_.clear();
  switch (block) {
    case Block::kForm:
      // The last form was moved into result_, so a new spec is needed to bring back the defaults
      // and drop old controls.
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

// Relies on Begin to clear seen_, so the same word may appear again in the next block.
bool ResourceFile::Parser::Once(const std::string& word) {
  if (!seen_.insert(word).second) return Fail("second '" + word + "' in " + BlockName());
  return true;
}

bool ResourceFile::Parser::Values(const std::vector<Token>& tokens, size_t count,
                                  std::string_view usage) {
  if (tokens.size() != count + 1) return Fail("expected '" + std::string(usage) + "'");
  for (size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].has_key) return Fail("expected '" + std::string(usage) + "'");
  }
  return true;
}

bool ResourceFile::Parser::Number(std::string_view text, std::string_view what, int lo, int hi,
                                  int* out) {
  const auto n = ParseNumber(text, lo, hi);
  if (!n) {
    return Fail("bad number '" + std::string(text) + "' for " + std::string(what) + " (expected " +
                std::to_string(lo) + " to " + std::to_string(hi) + ")");
  }
  *out = *n;
  return true;
}

bool ResourceFile::Parser::Attr(const AttributeSet& a, std::string_view key, int lo, int hi,
                                bool required, int* out, std::string_view what) {
  const Token* t = a.Get(key);
  // When an optional attribute is absent, *out keeps what the caller put there, which serves as
  // the default.
  if (!t) {
    if (required) return Fail(std::string(what) + " needs " + std::string(key) + "=");
    return true;
  }
  return Number(t->value, key, lo, hi, out);
}

// The range starts at 1, so command=0 is refused. The number becomes an EventCode only after it
// has passed the check.
bool ResourceFile::Parser::CommandAttr(const AttributeSet& a, EventCode* out,
                                       std::string_view what) {
  int number = 0;
  if (!Attr(a, "command", 1, kMaxNumber, true, &number, what)) return false;
  *out = EventCodeOf(number);
  return true;
}

bool ResourceFile::Parser::Colours(
    const std::vector<Token>& tokens,
    std::initializer_list<std::pair<std::string_view, uint8_t*>> slots) {
  if (!Once("colours")) return false;
  if (tokens.size() < 2) return Fail("'colours' needs name=HH values");
  std::set<std::string> given;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (!t.has_key) return Fail("expected name=HH in 'colours', found '" + t.value + "'");
    uint8_t* slot = nullptr;
    for (const auto& [name, target] : slots) {
      // The slots point into the spec of the open block, so a colour that is not given keeps its
      // default there.
      if (name == t.key) slot = target;
    }
    if (!slot) return Fail("unknown colour '" + t.key + "' in " + BlockName());
    if (!given.insert(t.key).second) return Fail("colour '" + t.key + "' given twice");
    // Exactly two digits: "1F" gives 1 * 16 + 15 = 31, while "F" and "01F" are refused.
    if (t.value.size() != 2 || HexDigit(t.value[0]) < 0 || HexDigit(t.value[1]) < 0) {
      return Fail("bad colour '" + t.value + "' for " + t.key + " (expected two hex digits)");
    }
    *slot = static_cast<uint8_t>(HexDigit(t.value[0]) * 16 + HexDigit(t.value[1]));
  }
  return true;
}

}  // namespace tk
