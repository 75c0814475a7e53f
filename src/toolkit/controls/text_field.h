// A text field edits a fixed-length byte area [offset, offset + length) of
// the form's data buffer in place; every change is in the buffer at once.
// It shows `width` cells (the whole length when width is 0) and scrolls
// sideways to keep the edit position in view.
//
// Typing inserts at the edit position: the bytes after it move right and the
// last byte of the area falls off. The edit position runs from 0 to length;
// at length the area is full and further characters are refused. Any byte
// 32..255 is stored as typed (the back-end delivers CP437); control bytes
// are not. Backspace and Del close the gap with a space at the end; Left,
// Right, Home and End (after the last non-space byte) move.
//
// Replace-on-type: the first character typed
// after the field receives the focus clears the whole area first; a
// movement key before it keeps the text and cancels that, and Backspace or
// Del before it delete the text it would have replaced.
//
// A refused character (the area is full, a digits-only field was given
// anything but a digit, or a character CP437 lacks was typed) is answered
// as field_refusals.h says: a beep, a note on the status row ("Field full:
// 15 characters at most", or how much of a paste was kept), and for a full
// field the toolkit's field-full hook. The bytes in the area never change
// for a refused key.
//
// A password field shows '*' for every byte up to its last non-space byte,
// unless the form asks it to reveal its text (F2).
//
// A field may also keep the characters typed (KeepCharacters): beside its
// bytes, a cell per byte holds the character the terminal sent (a Greek mu,
// where the byte holds the CP437 micro sign that looks like it), moved and
// erased with the bytes. Such a field takes characters with no CP437 form
// too (CharKey), shown as '?'.
#pragma once

#include "toolkit/controls/control.h"
#include "toolkit/controls/field_refusals.h"

namespace tk {

class TextField : public Control {
 public:
  TextField(const ControlSpec& spec, const FormColours& colours);

  bool TakesText() const override { return true; }
  int Width() const override { return width_; }
  int Height() const override { return 1; }

  int edit_position() const { return pos_; }
  int scroll() const { return scroll_; }
  bool replace_pending() const { return replace_pending_; }

  void BindData(std::span<uint8_t> data) override;
  // `cells` holds one character per byte of the area (the caller's memory,
  // which must outlive the field); it is filled with spaces now.
  void KeepCharacters(std::span<char32_t> cells);
  void Reload() override;
  void OnFocus() override;
  void Draw(Canvas& canvas, const DrawState& state) const override;
  EventCode HandleKey(int key, Toolkit& toolkit) override;
  EventCode HandleCharKey(int key, char32_t ch, Toolkit& toolkit) override;
  EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) override;
  std::optional<std::pair<int, int>> Cursor() const override;

 private:
  int length() const { return static_cast<int>(area_.size()); }
  // One past the last non-space byte.
  int TextEnd() const;
  void MoveTo(int pos);
  void Insert(uint8_t byte, char32_t ch);
  void Clear();
  void Erase(int at);
  // Whether a typed character may go in; says why not when not.
  bool Accept(uint8_t ch, Toolkit& toolkit);

  int width_;
  std::span<uint8_t> area_;    // empty when the buffer does not hold the area
  std::span<char32_t> chars_;  // as many as area_ when the characters are kept
  char32_t typed_ = 0;         // the character of the key being handled
  int pos_ = 0;
  int scroll_ = 0;
  bool replace_pending_ = false;
  FieldRefusals refusals_;
};

}  // namespace tk
