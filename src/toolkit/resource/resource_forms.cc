/*
 * Reads the statements of a form block and checks the form as a whole. FormStatement stores a
 * setting in form_ or passes a control line to Control, which checks what that line alone can show
 * and appends the control. FinishForm makes the checks that need the complete form, as 'size' and
 * 'buffer' may come after the controls, and then moves the form into result_. control_lines_ runs
 * parallel to form_.controls, so that these late faults can still name the line.
 */
#include <algorithm>
#include <utility>

#include "toolkit/resource/resource_parser.h"

namespace tk {

using namespace resource_syntax;

namespace {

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
  // A choice holds its value in one byte, whatever number of options it has. A field with offset
  // 10 and length 20 gives [10, 30), so a choice at offset 30 is its neighbour and shares nothing
  // with it.
  return {c.offset, c.offset + (c.kind == ControlKind::kChoice ? 1 : c.length)};
}

// Two rectangles share a cell only if both their row ranges and their column ranges meet. Controls
// that merely touch are fine: col 1 with width 5 ends at column 5, and another may start at 6.
bool Overlap(const ControlSpec& a, const ControlSpec& b) {
  return a.row < b.row + b.height && b.row < a.row + a.height && a.col < b.col + b.width &&
         b.col < a.col + a.width;
}

}  // namespace

bool ResourceFile::Parser::FormStatement(const std::string& word,
                                         const std::vector<Token>& tokens) {
  if (word == "size") {
    // The count of values is checked before tokens[1] and tokens[2] are read.
    if (!Once(word) || !Values(tokens, 2, "size ROWS COLS")) return false;
    // The minimum of 3 leaves one inner row once the two frame rows are taken off; the same holds
    // for the columns.
    if (!Number(tokens[1].value, "the rows", 3, kMaxRows, &form_.rows)) return false;
    if (!Number(tokens[2].value, "the columns", 3, kMaxCols, &form_.cols)) return false;
    has_size_ = true;
    return true;
  }
  if (word == "title") {
    if (!Once(word) || !Values(tokens, 1, "title \"Text\"")) return false;
    form_.title = tokens[1].value;
    // Kept for FinishForm, which can compare the title with the columns only when the size is
    // known. A nonzero line also tells it that there is a title to check.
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

// Works in three steps: load the line against the attributes its kind allows, read the attributes
// that several kinds share, then read those of the one kind and settle its width and height. The
// control is stored only when all of this has succeeded.
bool ResourceFile::Parser::Control(ControlKind kind, const std::vector<Token>& tokens) {
  const std::string what = std::string("a ") + KindName(kind);
  AttributeSet a;
  std::string fault;
  switch (kind) {
    case ControlKind::kStaticText:
      fault = a.Load(tokens, 1, {"row", "col", "text"}, {}, what);
      break;
    case ControlKind::kTextField:
      fault = a.Load(tokens, 1, {"id", "row", "col", "width", "offset", "length", "help"},
                     {"password", "digits"}, what);
      break;
    case ControlKind::kChoice:
      fault =
          a.Load(tokens, 1, {"id", "row", "col", "width", "offset", "options", "help"}, {}, what);
      break;
    case ControlKind::kList:
      fault = a.Load(tokens, 1, {"id", "row", "col", "width", "height", "help"}, {}, what);
      break;
    case ControlKind::kButton:
      fault = a.Load(tokens, 1, {"id", "row", "col", "width", "text", "command", "help"}, {}, what);
      break;
  }
  if (!fault.empty()) return Fail(std::move(fault));

  ControlSpec c;
  c.kind = kind;
  // A button may go without an id. It then keeps 0, which FinishForm leaves out of its search for
  // duplicates.
  const bool needs_id = kind != ControlKind::kStaticText && kind != ControlKind::kButton;
  if (kind != ControlKind::kStaticText && !Attr(a, "id", 1, 255, needs_id, &c.id, what)) {
    return false;
  }
  // These limits come from the largest possible form. Whether the control fits its own form is
  // tested in FinishForm.
  if (!Attr(a, "row", 1, kMaxRows - 2, true, &c.row, what)) return false;
  if (!Attr(a, "col", 1, kMaxCols - 2, true, &c.col, what)) return false;
  // Buttons and fields can derive a width from their caption or length; a choice or a list has
  // nothing to derive it from.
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
      // With '~' ruled out, each character of the caption is shown, so its size is also its width.
      if (c.caption.find('~') != std::string::npos) return Fail("'~' in a static text");
      c.width = static_cast<int>(c.caption.size());
      break;
    }
    case ControlKind::kButton: {
      if (!Caption(a, what, &c.caption)) return false;
      if (std::string f = CheckMarkup(c.caption, true); !f.empty()) return Fail(std::move(f));
      if (!CommandAttr(a, &c.command, what)) return false;
      const int shown = static_cast<int>(CaptionText(c.caption).size());
      // "~S~ave" shows 4 characters, so the default width is 6. A stated width of 4 is still
      // accepted, but 3 is refused below.
      if (c.width == 0) c.width = shown + 2;
      if (c.width < shown) return Fail("the button is narrower than its caption");
      break;
    }
    case ControlKind::kTextField: {
      if (!Attr(a, "offset", 0, kMaxNumber, true, &c.offset, what)) return false;
      if (!Attr(a, "length", 1, kMaxNumber, true, &c.length, what)) return false;
      if (c.width == 0) c.width = c.length;
      // A field may be narrower than its data but never wider. Without a stated width it takes its
      // length, which passes this test.
      if (c.width > c.length) {
        return Fail("field width " + std::to_string(c.width) + " is more than its length " +
                    std::to_string(c.length));
      }
      c.password = a.Flag("password");
      c.digits_only = a.Flag("digits");
      break;
    }
    case ControlKind::kChoice: {
      if (!Attr(a, "offset", 0, kMaxNumber, true, &c.offset, what)) return false;
      std::string options;
      if (!Caption(a, what, &options, "options")) return false;
      // Splits the options at each '|'. For "~A~|~B~" the bar is at 3, so the first option is
      // "~A~"; start becomes 4, no further bar is found, and the rest "~B~" ends the loop.
      size_t start = 0;
      for (;;) {
        const size_t bar = options.find('|', start);
        // With no bar left, npos as the count takes the rest of the string. After a trailing '|'
        // start equals the size, which substr allows; the empty result is then refused as an empty
        // option.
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
      // One row per option, so the row and overlap checks in FinishForm cover the whole choice.
      c.height = static_cast<int>(c.options.size());
      break;
    }
    case ControlKind::kList:
      if (!Attr(a, "height", 1, kMaxRows - 2, true, &c.height, what)) return false;
      break;
  }
  form_.controls.push_back(std::move(c));
  // Must be appended together with the control, because FinishForm uses one index for both
  // vectors.
  control_lines_.push_back(line_);
  return true;
}

// Fetches a required text under the given key, which is also how a choice gets its options. A text
// of nothing but '~' counts as empty. The value is passed on with its marks, since HotLetter needs
// them later.
bool ResourceFile::Parser::Caption(const AttributeSet& a, std::string_view what, std::string* out,
                                   std::string_view key) {
  const Token* t = a.Get(key);
  if (!t) return Fail(std::string(what) + " needs " + std::string(key) + "=");
  if (CaptionText(t->value).empty())
    return Fail("empty " + std::string(key) + " for " + std::string(what));
  *out = t->value;
  return true;
}

bool ResourceFile::Parser::FinishForm() {
  if (!has_size_) return FailAt(block_line_, BlockName() + " has no 'size'");
  if (form_.controls.empty()) return FailAt(block_line_, BlockName() + " has no controls");
  const int inner_rows = form_.rows - 2;
  const int inner_cols = form_.cols - 2;
  if (title_line_ && static_cast<int>(form_.title.size()) > form_.cols - 4) {
    return FailAt(title_line_, "the title is wider than the form");
  }
  // Both maps keep the line of first use. emplace does not replace an existing entry, so on a
  // clash it->second is the earlier line for the message.
  std::map<int, int> id_lines;
  std::map<char, int> hot_lines;
  for (size_t i = 0; i < form_.controls.size(); ++i) {
    const ControlSpec& c = form_.controls[i];
    const int line = control_lines_[i];
    const std::string what = KindName(c.kind);
    // The last row is row + height - 1: a control at row 3 with height 4 ends at row 6 and needs a
    // form of at least 8 rows.
    if (c.row + c.height - 1 > inner_rows) {
      return FailAt(line, "the " + what + " reaches row " + std::to_string(c.row + c.height - 1) +
                              ", outside the form's " + std::to_string(inner_rows) + " inner rows");
    }
    if (c.col + c.width - 1 > inner_cols) {
      return FailAt(line, "the " + what + " reaches column " + std::to_string(c.col + c.width - 1) +
                              ", outside the form's " + std::to_string(inner_cols) +
                              " inner columns");
    }
    // Comparing with earlier controls only tests each pair once and puts the fault on the later
    // line.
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
      // last is one past the final byte, so a field at offset 10 with length 20 just fits a
      // 30-byte buffer. The message prints last - 1 for that reason.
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
          return FailAt(line, "the " + what + " edits bytes the " + KindName(o.kind) + " of line " +
                                  std::to_string(control_lines_[j]) + " edits");
        }
      }
    }
    // Buttons and choice options share one set of hot letters within the form. The views point
    // into form_.controls, which must not change while they are in use.
    std::vector<std::string_view> captions;
    if (c.kind == ControlKind::kButton) captions.push_back(c.caption);
    for (const std::string& o : c.options) captions.push_back(o);
    for (std::string_view caption : captions) {
      // HotLetter returns upper case, so "~s~ave" and "~S~end" clash.
      const char hot = HotLetter(caption);
      if (auto [it, fresh] = hot_lines.emplace(hot, line); !fresh) {
        return FailAt(line, std::string("hot letter ") + hot + " is also used on line " +
                                std::to_string(it->second));
      }
    }
  }
  // Moving comes last because every check above reads form_, whose strings and controls are given
  // up here.
  result_.forms_.emplace(form_.number, std::move(form_));
  return true;
}

}  // namespace tk
