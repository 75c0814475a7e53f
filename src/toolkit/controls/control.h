// The controls a form is built from (text field, button, choice, static text,
// list) share this base. It is internal to forms: Form owns its controls,
// routes keys and clicks to them and asks them to draw. Rows and columns here
// are the form's 1-based interior cells, as in ControlSpec.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "toolkit/resource/resource.h"
#include "toolkit/screen/screen.h"
#include "toolkit/status_line.h"

namespace tk {

class Toolkit;

// A control's answer when it has no use for a key: the form decides then.
inline constexpr EventCode kNotHandled = EventCodeOf(-1);

// The form's colours, as every control needs them.
struct FormColours {
  uint8_t text = 0x70;
  uint8_t field = 0x1F;
  uint8_t focus = 0x1E;
  uint8_t button = 0x20;
  uint8_t hot = 0x2E;
};

// The hot letter drawn on a focused control: the focus background, so the
// control still reads as one block, with the hot letter's own foreground.
inline uint8_t FocusedHot(const FormColours& c) {
  return static_cast<uint8_t>((c.focus & 0xF0) | (c.hot & 0x0F));
}

// Drawing into a form's interior. Nothing outside the interior is touched,
// however a control is placed, so a badly laid-out form cannot draw over its
// frame or the windows around it.
class Canvas {
 public:
  Canvas(Screen& screen, int top, int left, int rows, int cols)
      : screen_(screen), top_(top), left_(left), rows_(rows), cols_(cols) {}

  void Set(int row, int col, uint8_t ch, uint8_t attr) { Set(row, col, Cell{ch, attr}); }
  void Set(int row, int col, const Cell& cell) {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return;
    screen_.Set(top_ + row - 1, left_ + col - 1, cell);
  }
  // Cells from `col` on, no further than `max_cols` of them and the
  // interior's edge; a wide character either of them would halve leaves a
  // blank.
  void PutCells(int row, int col, std::span<const Cell> cells, int max_cols) {
    const int room = std::min(max_cols, cols_ - col + 1);
    for (int i = 0; i < static_cast<int>(cells.size()) && i < room; ++i) {
      Cell cell = cells[static_cast<size_t>(i)];
      if (cell.part == CellPart::kWideLeft && i + 1 >= room) cell = Cell{' ', cell.attr};
      Set(row, col + i, cell);
    }
  }
  void Put(int row, int col, std::string_view text, uint8_t attr) {
    if (row < 1 || row > rows_) return;
    const int begin = std::max(col, 1);
    const int end = std::min(col + static_cast<int>(text.size()), cols_ + 1);
    if (begin < end)
      screen_.Put(top_ + row - 1, left_ + begin - 1,
                  text.substr(static_cast<size_t>(begin - col), static_cast<size_t>(end - begin)),
                  attr);
  }
  void Fill(int row, int col, int len, uint8_t ch, uint8_t attr) {
    if (row < 1 || row > rows_) return;
    const int begin = std::max(col, 1);
    const int end = std::min(col + len, cols_ + 1);
    if (begin < end)
      screen_.FillRow(top_ + row - 1, left_ + begin - 1, end - begin, Cell{ch, attr});
  }
  void PutHot(int row, int col, const HotText& text, uint8_t attr, uint8_t hot_attr) {
    for (size_t i = 0; i < text.plain.size(); ++i) {
      const int k = static_cast<int>(i);
      const bool hot = k >= text.hot_begin && k < text.hot_end;
      Set(row, col + k, static_cast<uint8_t>(text.plain[i]), hot ? hot_attr : attr);
    }
  }

 private:
  Screen& screen_;
  int top_;
  int left_;
  int rows_;
  int cols_;
};

// A mouse press on a control: the cell inside the form's frame (1-based),
// the toolkit's click count (2 completes a double click), and whether this
// press gave the control the focus.
struct ControlClick {
  int row = 0;
  int col = 0;
  int clicks = 1;
  bool focus_arrived = false;
};

struct DrawState {
  bool focused = false;
  bool reveal = false;  // password fields show their text (F2)
};

class Control {
 public:
  Control(const ControlSpec& spec, const FormColours& colours) : spec_(spec), colours_(colours) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlSpec& spec() const { return spec_; }
  int id() const { return spec_.id; }

  virtual bool Focusable() const { return true; }
  // A focused text field takes letters as text, so hot letters alone are off.
  virtual bool TakesText() const { return false; }
  // A hot letter that picks something in this control also focuses it.
  virtual bool FocusOnHotLetter() const { return false; }

  // Extent in interior cells, for clicks.
  virtual int Width() const { return std::max(spec_.width, 1); }
  virtual int Height() const { return std::max(spec_.height, 1); }
  bool Hit(int row, int col) const {
    return row >= spec_.row && row < spec_.row + Height() && col >= spec_.col &&
           col < spec_.col + Width();
  }

  // The form's data buffer (empty when none is bound).
  virtual void BindData(std::span<uint8_t> data) { (void)data; }
  // Re-reads whatever the control shows from its bound data.
  virtual void Reload() {}
  virtual void OnFocus() {}
  virtual void OnBlur() {}

  virtual void Draw(Canvas& canvas, const DrawState& state) const = 0;
  // Returns an event code, kEvNone when the key was used up, or kNotHandled.
  // A key with the character typed for it (0 for a named key); controls
  // that need no more than the key leave it to HandleKey.
  virtual EventCode HandleCharKey(int key, char32_t, Toolkit& toolkit) {
    return HandleKey(key, toolkit);
  }
  virtual EventCode HandleKey(int key, Toolkit& toolkit) {
    (void)key;
    (void)toolkit;
    return kNotHandled;
  }
  // A press inside Hit(); the control has the focus already.
  virtual EventCode HandleClick(const ControlClick& click, Toolkit& toolkit) {
    (void)click;
    (void)toolkit;
    return kEvNone;
  }
  // `letter` is lower-case; returns an event code or kNotHandled.
  virtual EventCode HandleHotLetter(char letter) {
    (void)letter;
    return kNotHandled;
  }
  // Interior cell of the terminal cursor while focused, if any.
  virtual std::optional<std::pair<int, int>> Cursor() const { return std::nullopt; }

 protected:
  const FormColours& colours() const { return colours_; }

 private:
  ControlSpec spec_;
  FormColours colours_;
};

}  // namespace tk
