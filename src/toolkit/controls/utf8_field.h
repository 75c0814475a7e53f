// A text field that edits UTF-8 text of any script: a std::string the
// caller owns, kept in NFC, at most `limit` code points long (code points,
// not graphemes: a limit that bounds the bytes a file must hold, 4 a code
// point at most). Every change is in the string at once.
//
// The field shows `width` cells of the text (the spec's width, or its
// length) and scrolls sideways to keep the edit position in view; a wide
// character takes two cells. The edit position stands between grapheme
// clusters: Left, Right, Backspace and Del step over a whole one (a letter
// with its accents, a flag, a joined emoji); Home and End go to the ends of
// the text. A typed combining mark joins the character before it.
// Typed characters are the CP437 keys' characters and the CharKeys
// (keys.h); control characters never go in.
//
// Replace-on-type as in the DOS field (text_field.h): the first character
// typed after the field receives the focus replaces the whole text; a
// movement key first keeps it, Backspace or Del first delete it.
//
// A pasted text is taken whole up to the limit; what the limit refuses,
// and every refused key, is answered as field_refusals.h says. A text
// that was longer than the limit when bound is kept whole, never cut: it
// only takes nothing more.
//
// A password field shows one '*' per grapheme unless the form reveals it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "toolkit/controls/control.h"
#include "toolkit/controls/field_refusals.h"

namespace tk {

class Utf8Field : public Control {
 public:
  Utf8Field(const ControlSpec& spec, const FormColours& colours, std::string* text, int limit);

  bool TakesText() const override { return true; }
  int Width() const override { return width_; }
  int Height() const override { return 1; }

  // The edit position in graphemes from the start, and the first cell in
  // view.
  int edit_position() const { return static_cast<int>(pos_); }
  int scroll() const { return scroll_; }
  int limit() const { return limit_; }

  void Reload() override;
  void OnFocus() override;
  void Draw(Canvas& canvas, const DrawState& state) const override;
  EventCode HandleKey(int key, Toolkit& toolkit) override;
  // The character typed, as the terminal sent it: a Greek mu stays a mu,
  // where its key is CP437's micro sign that looks like it.
  EventCode HandleCharKey(int key, char32_t ch, Toolkit& toolkit) override;
  EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) override;
  std::optional<std::pair<int, int>> Cursor() const override;

 private:
  size_t grapheme_count() const { return bounds_.size() - 1; }
  // Takes text_ as the new text (in NFC) and stores it in the string.
  void Store();
  void LayOut();
  void MoveTo(size_t pos);
  // Inserts a character at the edit position; false when the limit or the
  // field's rules refuse it.
  bool Insert(char32_t ch, Toolkit& toolkit);
  void EraseGrapheme(size_t index);
  int CellOf(size_t pos) const { return cell_of_[pos]; }

  int width_;
  std::string* bound_;
  int limit_;
  std::u32string text_;
  std::vector<size_t> bounds_{0};  // grapheme starts, then text_.size()
  std::vector<Cell> cells_;        // the text laid out, attribute 0
  std::vector<int> cell_of_{0};    // first cell of each grapheme, then the total
  size_t pos_ = 0;                 // in graphemes
  int scroll_ = 0;                 // in cells
  bool replace_pending_ = false;
  FieldRefusals refusals_;
};

}  // namespace tk
