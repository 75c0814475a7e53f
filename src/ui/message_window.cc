#include "ui/message_window.h"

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
      window_(ui.tk.Open(std::make_unique<tk::Window>(rows, cols, std::move(title), MessageStyle()))) {}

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

void ShowError(UiContext& ui, std::string_view text) { ShowMessage(ui, 6, 60, "Error", 3, text); }

}  // namespace ui
