#include "toolkit/controls/text_field.h"

#include <string>

#include "platform/cp437.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/toolkit.h"

namespace tk {

TextField::TextField(const ControlSpec& spec, const FormColours& colours)
    : Control(spec, colours), width_(spec.width > 0 ? spec.width : std::max(spec.length, 1)) {}

void TextField::BindData(std::span<uint8_t> data) {
  const int offset = spec().offset;
  const int len = spec().length;
  if (offset >= 0 && len > 0 && offset + len <= static_cast<int>(data.size())) {
    area_ = data.subspan(static_cast<size_t>(offset), static_cast<size_t>(len));
  } else {
    area_ = {};
  }
  Reload();
}

void TextField::KeepCharacters(std::span<char32_t> cells) {
  chars_ = cells.size() == area_.size() ? cells : std::span<char32_t>();
  std::fill(chars_.begin(), chars_.end(), U' ');
}

void TextField::Clear() {
  std::fill(area_.begin(), area_.end(), uint8_t{' '});
  std::fill(chars_.begin(), chars_.end(), U' ');
  MoveTo(0);
}

void TextField::Reload() { MoveTo(std::min(pos_, length())); }

void TextField::OnFocus() {
  replace_pending_ = true;
  refusals_.OtherKey();
  scroll_ = 0;
  MoveTo(0);
}

int TextField::TextEnd() const {
  int end = length();
  while (end > 0 && area_[end - 1] == ' ') --end;
  return end;
}

void TextField::MoveTo(int pos) {
  pos_ = std::clamp(pos, 0, length());
  // The edit position at `length` has no cell of its own; it is shown on
  // the last one, so the view never scrolls past the area's end.
  const int cell = std::min(pos_, std::max(length() - 1, 0));
  if (cell < scroll_) scroll_ = cell;
  if (cell >= scroll_ + width_) scroll_ = cell - width_ + 1;
  scroll_ = std::clamp(scroll_, 0, std::max(length() - width_, 0));
}

void TextField::Insert(uint8_t byte, char32_t ch) {
  if (pos_ >= length()) return;
  for (int i = length() - 1; i > pos_; --i) area_[i] = area_[i - 1];
  area_[pos_] = byte;
  if (!chars_.empty()) {
    for (int i = length() - 1; i > pos_; --i) chars_[i] = chars_[i - 1];
    chars_[pos_] = ch != 0 ? ch : platform::Cp437ToUnicode(byte);
  }
  MoveTo(pos_ + 1);
}

void TextField::Erase(int at) {
  if (at < 0 || at >= length()) return;
  for (int i = at; i < length() - 1; ++i) area_[i] = area_[i + 1];
  area_[length() - 1] = ' ';
  if (!chars_.empty()) {
    for (int i = at; i < length() - 1; ++i) chars_[i] = chars_[i + 1];
    chars_[length() - 1] = U' ';
  }
}

bool TextField::Accept(uint8_t ch, Toolkit& toolkit) {
  const bool digit_refused = spec().digits_only && (ch < '0' || ch > '9');
  // The replace empties the area first, so only a field without one
  // pending can be full.
  const bool full = !(replace_pending_) && pos_ >= length();
  if (!digit_refused && !full) {
    refusals_.Accepted();
    return true;
  }
  refusals_.Refused(digit_refused ? FieldRefusals::Why::kCannotKeep : FieldRefusals::Why::kFull,
                    length(), toolkit);
  return false;
}

EventCode TextField::HandleCharKey(int key, char32_t ch, Toolkit& toolkit) {
  typed_ = chars_.empty() ? 0 : ch;
  EventCode code = kNotHandled;
  if (IsUnicodeCharKey(key)) {
    // Without kept characters there is nothing to keep it in.
    code = chars_.empty() ? HandleKey(key, toolkit) : HandleKey('?', toolkit);
  } else {
    code = HandleKey(key, toolkit);
  }
  typed_ = 0;
  return code;
}

EventCode TextField::HandleKey(int key, Toolkit& toolkit) {
  if (key == kKeyPasteBegin) {
    refusals_.PasteBegins();
    return kEvNone;
  }
  if (key == kKeyPasteEnd) {
    refusals_.PasteEnds(toolkit, length());
    return kEvNone;
  }
  if (IsUnicodeCharKey(key)) {
    // Typed text a CP437 byte cannot hold stays out of the area.
    refusals_.Refused(FieldRefusals::Why::kCannotKeep, length(), toolkit);
    return kEvNone;
  }
  if (key >= 32 && key <= 255) {
    if (!Accept(static_cast<uint8_t>(key), toolkit)) return kEvNone;
    if (replace_pending_) Clear();
    replace_pending_ = false;
    Insert(static_cast<uint8_t>(key), typed_);
    return kEvNone;
  }
  refusals_.OtherKey();
  if ((key == kKeyBackspace || key == kKeyDel) && replace_pending_) {
    // What the next character would have replaced is what the user meant
    // to delete.
    Clear();
    replace_pending_ = false;
    return kEvNone;
  }
  switch (key) {
    case kKeyLeft: MoveTo(pos_ - 1); break;
    case kKeyRight: MoveTo(pos_ + 1); break;
    case kKeyHome: MoveTo(0); break;
    case kKeyEnd: MoveTo(TextEnd()); break;
    case kKeyBackspace:
      if (pos_ > 0) {
        Erase(pos_ - 1);
        MoveTo(pos_ - 1);
      }
      break;
    case kKeyDel: Erase(pos_); break;
    default: return kNotHandled;
  }
  replace_pending_ = false;
  return kEvNone;
}

EventCode TextField::HandleClick(const ControlClick& click, Toolkit&) {
  // The click that gave the field the focus leaves the replace pending; a
  // click in the focused field only moves the edit position, like a
  // movement key.
  MoveTo(std::min(scroll_ + click.col - spec().col, TextEnd()));
  if (!click.focus_arrived) replace_pending_ = false;
  return kEvNone;
}

void TextField::Draw(Canvas& canvas, const DrawState& state) const {
  const uint8_t attr = state.focused ? colours().focus : colours().field;
  const int row = spec().row;
  const int col = spec().col;
  canvas.Fill(row, col, width_, ' ', attr);
  const bool mask = spec().password && !state.reveal;
  const int end = TextEnd();
  for (int i = 0; i < width_ && scroll_ + i < length(); ++i) {
    const int k = scroll_ + i;
    const uint8_t ch = mask ? (k < end ? uint8_t{'*'} : uint8_t{' '}) : area_[k];
    canvas.Set(row, col + i, ch, attr);
  }
}

std::optional<std::pair<int, int>> TextField::Cursor() const {
  const int cell = std::min(pos_, std::max(length() - 1, 0));
  return std::make_pair(spec().row, spec().col + cell - scroll_);
}

}  // namespace tk
