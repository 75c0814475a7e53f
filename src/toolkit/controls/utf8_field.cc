/*
 * Edits a caller's UTF-8 string as a row of graphemes, holding it decoded and NFC-normalised
 * between keys. Each edit changes the code points, then Store normalises them, lays them out again
 * and writes the string back; the caller of Store must then use MoveTo, since the old position may
 * no longer fit. Three units are in play: the edit position counts graphemes, the scroll offset
 * counts screen cells and the limit counts code points. The layout tables translate between them
 * for drawing, clicks and the cursor.
 */
#include "toolkit/controls/utf8_field.h"

#include <algorithm>

#include "platform/unicode_text.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {

Utf8Field::Utf8Field(const ControlSpec& spec, const FormColours& colours, std::string* text,
                     int limit)
    : Control(spec, colours),
      width_(spec.width > 0 ? spec.width : std::max(spec.length, 1)),
      bound_(text),
      limit_(limit) {
  Reload();
}

// Only reads the bound string: its normalised form is written back at the next edit, not here.
// Text already longer than the limit is kept whole, as the limit is checked only on insertion.
void Utf8Field::Reload() {
  text_ = bound_ ? platform::NormalizeNfc(platform::DecodeUtf8(*bound_)) : std::u32string();
  LayOut();
  MoveTo(std::min(pos_, grapheme_count()));
}

void Utf8Field::Store() {
  text_ = platform::NormalizeNfc(text_);
  LayOut();
  if (bound_) *bound_ = platform::EncodeUtf8(text_);
}

// cell_of_ gets one entry more than there are graphemes, the last being the cell after the text.
// For a narrow, a wide and a narrow character it holds 0, 1, 3, 4. The attribute 0 is a filler
// that Draw replaces.
void Utf8Field::LayOut() {
  bounds_ = platform::GraphemeBoundaries(text_);
  cells_.clear();
  cell_of_.clear();
  for (size_t i = 0; i + 1 < bounds_.size(); ++i) {
    cell_of_.push_back(static_cast<int>(cells_.size()));
    // A password is laid out as its stars, one a grapheme.
    if (spec().password) {
      cells_.push_back(Cell{'*', 0});
    } else {
      AppendGraphemeCells(text_, bounds_[i], bounds_[i + 1], 0, cells_);
    }
  }
  cell_of_.push_back(static_cast<int>(cells_.size()));
}

void Utf8Field::OnFocus() {
  replace_pending_ = true;
  refusals_.OtherKey();
  scroll_ = 0;
  MoveTo(0);
}

void Utf8Field::MoveTo(size_t pos) {
  pos_ = std::min(pos, grapheme_count());
  const int begin = CellOf(pos_);
  // The cursor at the end has a cell of its own after the text; a wide
  // character before the edge needs both of its cells in view.
  const int end = pos_ < grapheme_count() ? CellOf(pos_ + 1) : begin + 1;
  // With a width of 10 and ten narrow characters, moving to the end gives begin 10 and end 11, so
  // the view scrolls to 1 and the cursor gets the last cell.
  if (begin < scroll_) scroll_ = begin;
  if (end > scroll_ + width_) scroll_ = end - width_;
  scroll_ = std::clamp(scroll_, 0, std::max(cell_of_.back() + 1 - width_, 0));
}

// Builds the new text aside and commits it only once it passes every check, so a refused character
// leaves the text, the position and a pending replace as they were.
bool Utf8Field::Insert(char32_t ch, Toolkit& toolkit) {
  const bool digit_refused = spec().digits_only && (ch < '0' || ch > '9');
  if (digit_refused || platform::IsControlChar(ch)) {
    refusals_.Refused(FieldRefusals::Why::kCannotKeep, limit_, toolkit);
    return false;
  }
  std::u32string before = replace_pending_ ? std::u32string() : text_.substr(0, bounds_[pos_]);
  const std::u32string after = replace_pending_ ? std::u32string() : text_.substr(bounds_[pos_]);
  before.push_back(ch);
  before = platform::NormalizeNfc(before);
  const std::u32string joined = platform::NormalizeNfc(before + after);
  // The length is taken after normalising, so a combining acute typed after the e of "cafe" still
  // fits a limit of 4: the two become one code point.
  if (static_cast<int>(joined.size()) > limit_) {
    refusals_.Refused(FieldRefusals::Why::kFull, limit_, toolkit);
    return false;
  }
  refusals_.Accepted();
  replace_pending_ = false;
  text_ = joined;
  Store();
  // The edit position goes after the typed character, or after the
  // grapheme it joined.
  const auto at = std::lower_bound(bounds_.begin(), bounds_.end(), before.size());
  // If the typed character merged with what follows, before.size() falls inside a grapheme and the
  // search gives that grapheme's end.
  MoveTo(static_cast<size_t>(at - bounds_.begin()));
  return true;
}

// An index at the end is ignored, which makes Del there harmless.
void Utf8Field::EraseGrapheme(size_t index) {
  if (index >= grapheme_count()) return;
  text_.erase(bounds_[index], bounds_[index + 1] - bounds_[index]);
  Store();
}

EventCode Utf8Field::HandleCharKey(int key, char32_t ch, Toolkit& toolkit) {
  // The character that came with the key takes precedence over the one the key code itself stands
  // for.
  if (ch != 0 && TypedChar(key) != 0) {
    Insert(ch, toolkit);
    return kEvNone;
  }
  return HandleKey(key, toolkit);
}

EventCode Utf8Field::HandleKey(int key, Toolkit& toolkit) {
  if (key == kKeyPasteBegin) {
    refusals_.PasteBegins();
    return kEvNone;
  }
  if (key == kKeyPasteEnd) {
    refusals_.PasteEnds(toolkit, limit_);
    return kEvNone;
  }
  const char32_t typed = TypedChar(key);
  if (typed != 0) {
    Insert(typed, toolkit);
    return kEvNone;
  }
  refusals_.OtherKey();
  if ((key == kKeyBackspace || key == kKeyDel) && replace_pending_) {
    text_.clear();
    Store();
    MoveTo(0);
    replace_pending_ = false;
    return kEvNone;
  }
  switch (key) {
    case kKeyLeft: MoveTo(pos_ > 0 ? pos_ - 1 : 0); break;
    case kKeyRight: MoveTo(pos_ + 1); break;
    case kKeyHome: MoveTo(0); break;
    case kKeyEnd: MoveTo(grapheme_count()); break;
    case kKeyBackspace:
      if (pos_ > 0) {
        EraseGrapheme(pos_ - 1);
        MoveTo(pos_ - 1);
      }
      break;
    case kKeyDel:
      EraseGrapheme(pos_);
      // The text is shorter now, so the position and the scroll offset have to be fitted to it
      // again.
      MoveTo(pos_);
      break;
    default: return kNotHandled;
  }
  // Keys the field has no use for returned above, so they leave a pending replace in force.
  replace_pending_ = false;
  return kEvNone;
}

EventCode Utf8Field::HandleClick(const ControlClick& click, Toolkit&) {
  const int cell = scroll_ + click.col - spec().col;
  // The grapheme whose cells hold the click, or the end.
  const auto after = std::upper_bound(cell_of_.begin(), cell_of_.end(), cell);
  // Stepping back one entry finds the grapheme that starts at or before the cell. With starts 0,
  // 1, 3, 4, a click on cell 2, the right half of the wide character, gives 1; a click far to the
  // right gives 3, the end.
  const size_t pos =
      after == cell_of_.begin() ? 0 : static_cast<size_t>(after - cell_of_.begin()) - 1;
  MoveTo(pos);
  if (!click.focus_arrived) replace_pending_ = false;
  return kEvNone;
}

void Utf8Field::Draw(Canvas& canvas, const DrawState& state) const {
  const uint8_t attr = state.focused ? colours().focus : colours().field;
  const int row = spec().row;
  const int col = spec().col;
  canvas.Fill(row, col, width_, ' ', attr);
  std::vector<Cell> revealed;
  int first = scroll_;
  if (spec().password && state.reveal) {
    // The stars' cells count graphemes: the revealed text starts with the
    // grapheme the first star in view stands for.
    for (size_t i = static_cast<size_t>(scroll_); i < grapheme_count(); ++i)
      AppendGraphemeCells(text_, bounds_[i], bounds_[i + 1], 0, revealed);
    first = 0;
  }
  const std::vector<Cell>& cells = revealed.empty() ? cells_ : revealed;
  const int shown = std::min(width_, static_cast<int>(cells.size()) - first);
  for (int i = 0; i < shown; ++i) {
    Cell cell = cells[static_cast<size_t>(first) + static_cast<size_t>(i)];
    // Cells are laid out without colour, so a change of focus needs no new layout.
    cell.attr = attr;
    // Halves of a wide character cut by either edge show as blanks.
    const bool halved = (cell.part == CellPart::kWideRight && i == 0) ||
                        (cell.part == CellPart::kWideLeft && i + 1 == width_);
    if (halved) cell = Cell{' ', attr};
    canvas.Set(row, col + i, cell);
  }
}

std::optional<std::pair<int, int>> Utf8Field::Cursor() const {
  const int cell = std::min(CellOf(pos_) - scroll_, width_ - 1);
  return std::make_pair(spec().row, spec().col + cell);
}

}  // namespace tk
