// A framed window: an interior of rows x cols cells with a single-line frame
// drawn around it, a title in the top frame line and, optionally, a
// window-menu box at its left end. Sizes and write positions count the
// interior only (row 1, column 1 is the first cell inside the frame); a
// window whose frame does not fit the screen is clipped at the screen edges.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/screen/screen.h"

namespace tk {

class Toolkit;

struct WindowStyle {
  uint8_t text_attr = 0x70;
  uint8_t frame_attr = 0x70;
  uint8_t title_attr = 0x70;
  int frame = 1;                 // 0 = no frame, 1 = single line
  bool window_menu_box = false;  // a click on it reports kEvWindowMenu
};

// The single-line frame that forms and menus share, in the text, frame and
// title colours of their resource, with the window-menu box of a menu.
template <class Spec>
WindowStyle FramedStyleOf(const Spec& spec) {
  WindowStyle style;
  style.text_attr = spec.text_attr;
  style.frame_attr = spec.frame_attr;
  style.title_attr = spec.title_attr;
  style.frame = 1;
  style.window_menu_box = true;
  return style;
}

class Window {
 public:
  // The callback sees every event the toolkit did not use up; its result is
  // the code the event wait returns (kEvNone: used up).
  using Callback = std::function<EventCode(Window&, const Event& event)>;

  Window(int rows, int cols, std::string title, WindowStyle style);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // Outer size and top-left corner on the screen (0-based, frame included).
  int outer_rows() const { return rows_ + 2 * frame_width(); }
  int outer_cols() const { return cols_ + 2 * frame_width(); }
  int top() const { return top_; }
  int left() const { return left_; }
  int frame_width() const { return style_.frame ? 1 : 0; }

  void MoveTo(int top, int left);
  // Centres the window on the 80 x 25 screen.
  void Centre();
  // Changes the interior size; contents are kept where they still fit.
  void Resize(int rows, int cols);

  const std::string& title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  const WindowStyle& style() const { return style_; }

  // Interior writing. Rows and columns are 1-based; text is cut at the right
  // edge; nothing outside the interior is touched.
  void Clear();
  void Write(int row, int col, std::string_view text, std::optional<uint8_t> attr = {});
  // UTF-8 text (cell_text.h), cut at the right edge; a wide character the
  // edge would halve leaves a blank.
  void WriteUtf8(int row, int col, std::string_view utf8, std::optional<uint8_t> attr = {});
  // A field of `width` cells from `col`: the text padded with spaces, or cut
  // with the cut mark in its last cell (cell_text.h). UTF-8 or CP437 text.
  void WriteFittedUtf8(int row, int col, int width, std::string_view utf8,
                       std::optional<uint8_t> attr = {});
  void WriteFittedCp437(int row, int col, int width, std::string_view cp437,
                        std::optional<uint8_t> attr = {});
  // Starts at column cols/2 - len/2 + 1 (both halves rounded down).
  void WriteCentred(int row, std::string_view text, std::optional<uint8_t> attr = {});
  Cell InnerCell(int row, int col) const;
  std::string InnerText(int row) const;

  void SetCallback(Callback callback) { callback_ = std::move(callback); }
  const Callback& callback() const { return callback_; }

  // Where the window stood before the window menu maximised it, so that
  // Restore can put it back.
  struct Geometry {
    int top;
    int left;
    int rows;
    int cols;
  };
  std::optional<Geometry> restore_geometry;

  // Hidden windows stay open but are not drawn (window menu: minimise).
  bool hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }

  // Screen-cell tests for the mouse.
  bool Contains(int screen_row, int screen_col) const;
  bool OnWindowMenuBox(int screen_row, int screen_col) const;

  // Draws frame, title and interior; widgets draw their controls on top.
  virtual void Draw(Screen& screen) const;
  // The toolkit's own handling of an input event while this window is
  // active. Returns the event code handed on to the callback, or kEvNone
  // when the window used the input up.
  virtual EventCode HandleInput(const InputEvent& event, Toolkit& toolkit);
  // Whether the focused part takes typed text, so that a pasted text is
  // handed to it (elsewhere a paste is dropped rather than read as keys).
  virtual bool TakesText() const { return false; }
  // Help topic of the focused item, for F1.
  virtual int HelpTopic() const { return 0; }
  // Where the terminal cursor should stand (screen cells), if anywhere.
  virtual std::optional<std::pair<int, int>> CursorPosition() const { return std::nullopt; }

 protected:
  // Screen coordinates of interior cell (1-based row, col).
  int ScreenRow(int row) const { return top_ + frame_width() + row - 1; }
  int ScreenCol(int col) const { return left_ + frame_width() + col - 1; }

 private:
  int rows_;
  int cols_;
  int top_ = 0;
  int left_ = 0;
  std::string title_;
  WindowStyle style_;
  void WriteCells(int row, int col, std::span<const Cell> cells);

  std::vector<Cell> cells_;
  Callback callback_;
  bool hidden_ = false;
  // The window that was active when this one opened: closing this one while
  // it is in front brings that one back (the toolkit keeps it current).
  Window* opener_ = nullptr;
  friend class Toolkit;
};

// The translation every window shares: named keys to their event codes,
// Enter to accept, Esc to cancel, any other key to kEvKey.
EventCode KeyEventCode(int key);

}  // namespace tk
