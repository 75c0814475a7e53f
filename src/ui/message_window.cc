#include "ui/message_window.h"

#include <algorithm>
#include <memory>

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

// The "Error" window: the headline (when there is one) on row 2, the text's
// lines from row 3, then the key prompt.
void ShowErrorLines(UiContext& ui, std::string_view headline, std::string_view text,
                    bool pass_typing_on = false) {
  std::vector<std::string> lines = WrapText(text, kErrorTextCols);
  if (lines.empty()) lines.emplace_back();
  if (lines.size() > kMaxErrorLines) {
    lines.resize(kMaxErrorLines);
    std::string& last = lines.back();
    last.resize(std::min(last.size(), kErrorTextCols - 3));
    last += "...";
  }
  const int first = 3;
  MessageWindow window(ui, first + static_cast<int>(lines.size()) + 2, kErrorCols, "Error");
  if (!headline.empty()) window.WriteCentred(first - 1, headline);
  for (size_t i = 0; i < lines.size(); ++i) {
    window.WriteCentred(first + static_cast<int>(i), lines[i]);
  }
  window.WriteCentred(first + static_cast<int>(lines.size()), kPressAnyKey);
  const tk::InputEvent closing = ui.tk.ReadInput();
  const bool typed = closing.type == tk::InputEvent::Type::kKey &&
                     ((tk::IsCharKey(closing.key) && closing.key >= tk::kKeySpace) ||
                      closing.key == tk::kKeyText);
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

void ShowError(UiContext& ui, std::string_view text) { ShowErrorLines(ui, "", text); }

void ShowErrorTypingOn(UiContext& ui, std::string_view text) {
  ShowErrorLines(ui, "", text, true);
}

void ShowFailure(UiContext& ui, std::string_view headline, std::string_view reason) {
  ShowErrorLines(ui, headline, reason);
}

}  // namespace ui
