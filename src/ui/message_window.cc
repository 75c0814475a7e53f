#include "ui/message_window.h"

#include <algorithm>
#include <memory>

#include "toolkit/screen/cell_text.h"

namespace ui {

namespace {
tk::WindowStyle MessageStyle() {
  tk::WindowStyle style;
  style.text_attr = 0x70;
  style.frame_attr = 0x70;
  style.title_attr = 0x1F;
  style.frame = 1;
  return style;
}
}  // namespace

MessageWindow::MessageWindow(UiContext& ui, int rows, int cols, std::string title)
    : ui_(ui),
      window_(
          ui.tk.Open(std::make_unique<tk::Window>(rows, cols, std::move(title), MessageStyle()))) {}

MessageWindow::~MessageWindow() { Close(); }

void MessageWindow::WriteCentred(int row, std::string_view text) {
  if (window_) window_->WriteCentred(row, text);
}

void MessageWindow::WriteCentredUtf8(int row, std::string_view utf8) {
  if (!window_) return;
  const int cells = tk::Utf8CellWidth(utf8);
  window_->WriteUtf8(row, std::max(window_->cols() / 2 - cells / 2 + 1, 1), utf8);
}

void MessageWindow::Show() { ui_.tk.Refresh(); }

void MessageWindow::WaitAnyKey() { ui_.tk.ReadInput(); }

void MessageWindow::Close() {
  if (!window_) return;
  ui_.tk.Close(window_);
  window_ = nullptr;
}

void ShowMessage(UiContext& ui, int rows, int cols, std::string title, int text_row,
                 std::string_view text) {
  MessageWindow window(ui, rows, cols, std::move(title));
  window.WriteCentred(text_row, text);
  window.WriteCentred(text_row + 1, kPressAnyKey);
  window.WaitAnyKey();
}

void ShowNotice(UiContext& ui, std::string_view text) { ShowMessage(ui, 4, 40, "Notice", 2, text); }

namespace {

constexpr int kErrorCols = 60;
// A column of margin either side, as a centred line of full width would
// touch the frame.
constexpr size_t kErrorTextCols = kErrorCols - 2;
// The window's frame must stay on the 25-row screen.
constexpr size_t kMaxErrorLines = 17;

// A window of wrapped text: the headline (when there is one) on row
// first - 1, the text's lines from row `first`, then the key prompt and
// `below` empty rows, as the window of one line has them.
void ShowWrappedLines(UiContext& ui, std::string title, int first, int below,
                      std::string_view headline, std::string_view text,
                      bool pass_typing_on = false) {
  std::vector<std::string> lines = WrapText(text, kErrorTextCols);
  if (lines.empty()) lines.emplace_back();
  if (lines.size() > kMaxErrorLines) {
    lines.resize(kMaxErrorLines);
    std::string& last = lines.back();
    last.resize(std::min(last.size(), kErrorTextCols - 3));
    last += "...";
  }
  MessageWindow window(ui, first + static_cast<int>(lines.size()) + below, kErrorCols,
                       std::move(title));
  if (!headline.empty()) window.WriteCentred(first - 1, headline);
  for (size_t i = 0; i < lines.size(); ++i) {
    window.WriteCentred(first + static_cast<int>(i), lines[i]);
  }
  window.WriteCentred(first + static_cast<int>(lines.size()), kPressAnyKey);
  const tk::InputEvent closing = ui.tk.ReadInput();
  const bool typed = closing.type == tk::InputEvent::Type::kKey &&
                     ((tk::IsCharKey(closing.key) && closing.key >= tk::kKeySpace) ||
                      tk::IsUnicodeCharKey(closing.key));
  if (pass_typing_on && typed) ui.tk.PutBackInput(closing);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, size_t width) {
  std::vector<std::string> lines;
  if (width == 0) return lines;
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    if (text.size() <= width) {
      lines.emplace_back(text);
      break;
    }
    size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    std::string_view line = text.substr(0, cut);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(cut);
  }
  return lines;
}

// The "Error" window's text starts on row 3, below its headline's row, and
// two rows follow the prompt (6 rows for one line); the "Notice" window's
// starts on row 2, and one row follows (4 rows for one line).
void ShowError(UiContext& ui, std::string_view text) {
  ShowWrappedLines(ui, "Error", 3, 2, "", text);
}

void ShowErrorTypingOn(UiContext& ui, std::string_view text) {
  ShowWrappedLines(ui, "Error", 3, 2, "", text, true);
}

void ShowFailure(UiContext& ui, std::string_view headline, std::string_view reason) {
  ShowWrappedLines(ui, "Error", 3, 2, headline, reason);
}

void ShowWrappedNotice(UiContext& ui, std::string_view text) {
  ShowWrappedLines(ui, "Notice", 2, 1, "", text);
}

}  // namespace ui
