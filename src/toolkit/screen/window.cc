/*
 * Keeps a window's interior as one row-major vector of cells, apart from the screen. Cell and
 * UTF-8 writers go through WriteCells and byte writers through Write; both clip 1-based positions
 * to the interior, and Draw later copies the rows to the window's place on the screen. Writing
 * therefore shows nothing until the next Draw. Input handling changes no window state here: it
 * turns keys and menu-box clicks into event codes.
 */
#include "toolkit/screen/window.h"

#include <algorithm>

#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/frame.h"

namespace tk {

// Members initialise in the order the class declares them, so the clamped rows_ and cols_ are
// ready when cells_ is sized. A size below 1 becomes 1, which keeps cells_ from being empty.
Window::Window(int rows, int cols, std::string title, WindowStyle style)
    : rows_(std::max(rows, 1)),
      cols_(std::max(cols, 1)),
      title_(std::move(title)),
      style_(style),
      cells_(static_cast<size_t>(rows_ * cols_), Cell{' ', style.text_attr}) {
  Centre();
}

Window::~Window() = default;

void Window::MoveTo(int top, int left) {
  top_ = top;
  left_ = left;
}

void Window::Centre() {
  // Rounded down like every centring of the program; a window wider or
  // taller than the screen loses its frame at the edges first.
  top_ = (kScreenRows - outer_rows()) / 2;
  // For example, a framed 10 x 40 interior is 12 x 42 outside and lands at top 6, left 19.
  left_ = (kScreenCols - outer_cols()) / 2;
  // Plain division would push an oversized window's first rows off the top: 29 framed rows are 31
  // outside and give -3. Setting -1 hides just the frame and leaves interior row 1 visible.
  if (outer_rows() > kScreenRows) top_ = -frame_width();
  if (outer_cols() > kScreenCols) left_ = -frame_width();
}

void Window::Resize(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  std::vector<Cell> cells(static_cast<size_t>(rows * cols), Cell{' ', style_.text_attr});
  // Old and new rows have different lengths, so cells move one by one: going from 10 to 20
  // columns, index 12 becomes 22. This needs the old rows_ and cols_, which are replaced
  // afterwards. The corner stays where it was.
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c) cells[r * cols + c] = cells_[r * cols_ + c];
  rows_ = rows;
  cols_ = cols;
  cells_ = std::move(cells);
}

void Window::Clear() { std::fill(cells_.begin(), cells_.end(), Cell{' ', style_.text_attr}); }

void Window::Write(int row, int col, std::string_view text, std::optional<uint8_t> attr) {
  if (row < 1 || row > rows_) return;
  const uint8_t a = attr.value_or(style_.text_attr);
  for (size_t i = 0; i < text.size(); ++i) {
    // Text may start left of the interior and loses its head: "abcd" at column -1 puts 'c' in
    // column 1.
    const int c = col + static_cast<int>(i);
    if (c > cols_) break;
    if (c < 1) continue;
    cells_[(row - 1) * cols_ + (c - 1)] = Cell{static_cast<uint8_t>(text[i]), a};
  }
}

void Window::WriteCells(int row, int col, std::span<const Cell> cells) {
  if (row < 1 || row > rows_) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int c = col + static_cast<int>(i);
    if (c > cols_) break;
    if (c < 1) continue;
    Cell cell = cells[i];
    // Half of a wide character cannot be shown, so a left half in the last column or a right half
    // in the first becomes a blank in its own colour.
    const bool halved = (cell.part == CellPart::kWideLeft && c == cols_) ||
                        (cell.part == CellPart::kWideRight && c == 1);
    if (halved) cell = Cell{' ', cell.attr};
    cells_[(row - 1) * cols_ + (c - 1)] = cell;
  }
}

void Window::WriteUtf8(int row, int col, std::string_view utf8, std::optional<uint8_t> attr) {
  WriteCells(row, col, Utf8Cells(utf8, attr.value_or(style_.text_attr)));
}

void Window::WriteFittedUtf8(int row, int col, int width, std::string_view utf8,
                             std::optional<uint8_t> attr) {
  WriteCells(row, col, FittedUtf8Cells(utf8, width, attr.value_or(style_.text_attr)));
}

void Window::WriteFittedCp437(int row, int col, int width, std::string_view cp437,
                              std::optional<uint8_t> attr) {
  Write(row, col, FittedCp437(cp437, width), attr);
}

void Window::WriteCentred(int row, std::string_view text, std::optional<uint8_t> attr) {
  // A text wider than the window starts at its left edge and is cut at the
  // right one.
  const int len = static_cast<int>(text.size());
  // Three characters in 10 columns start at 5 - 1 + 1 = 5.
  Write(row, std::max(1, cols_ / 2 - len / 2 + 1), text, attr);
}

Cell Window::InnerCell(int row, int col) const {
  if (row < 1 || row > rows_ || col < 1 || col > cols_) return Cell{};
  return cells_[(row - 1) * cols_ + (col - 1)];
}

std::string Window::InnerText(int row) const {
  std::string out;
  // Trailing blanks are kept, so the result has cols_ characters even for a row outside the
  // interior, where InnerCell gives default cells.
  for (int c = 1; c <= cols_; ++c) out.push_back(static_cast<char>(InnerCell(row, c).ch));
  return out;
}

bool Window::Contains(int screen_row, int screen_col) const {
  return screen_row >= top_ && screen_row < top_ + outer_rows() && screen_col >= left_ &&
         screen_col < left_ + outer_cols();
}

bool Window::OnWindowMenuBox(int screen_row, int screen_col) const {
  return style_.window_menu_box && style_.frame && screen_row == top_ &&
         screen_col >= left_ + kWindowMenuBoxCol && screen_col < left_ + kWindowMenuBoxCol + 3;
}

void Window::Draw(Screen& screen) const {
  if (style_.frame) DrawFrame(screen, *this);
  for (int r = 1; r <= rows_; ++r) {
    const size_t row_start = static_cast<size_t>(r - 1) * static_cast<size_t>(cols_);
    screen.CopyRow(ScreenRow(r), ScreenCol(1), &cells_[row_start], cols_);
  }
}

EventCode Window::HandleInput(const InputEvent& event, Toolkit&) {
  if (event.type == InputEvent::Type::kMouseDown) {
    return OnWindowMenuBox(event.row, event.col) ? kEvWindowMenu : kEvNone;
  }
  // Event types other than keys and presses have no code.
  if (event.type != InputEvent::Type::kKey) return kEvNone;
  return KeyEventCode(event.key);
}

EventCode KeyEventCode(int key) {
  switch (key) {
    case kKeyEnter: return kEvAccept;
    case kKeyEsc: return kEvCancel;
    case kKeyF1: return kEvHelp;
    case kKeyTab: return kEvTab;
    case kKeyShiftTab: return kEvShiftTab;
    case kKeyUp: return kEvUp;
    case kKeyDown: return kEvDown;
    case kKeyLeft: return kEvLeft;
    case kKeyRight: return kEvRight;
    case kKeyPgUp: return kEvPgUp;
    case kKeyPgDn: return kEvPgDn;
    case kKeyHome: return kEvHome;
    case kKeyEnd: return kEvEnd;
    case kKeyIns: return kEvIns;
    case kKeyDel: return kEvDel;
    // kEvKey does not say which key it was; the receiver reads that from the event's key field.
    default: return key == kKeyNone ? kEvNone : kEvKey;
  }
}

}  // namespace tk
