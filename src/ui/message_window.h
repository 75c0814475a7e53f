// Message windows for notices, errors, summaries and progress: a framed
// window in black on light grey with a bright white on blue title, centred
// on the screen, its lines centred on given rows. Sizes count the rows and
// columns inside the frame.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/window.h"
#include "ui/ui_context.h"

namespace ui {

inline constexpr char kPressAnyKey[] = "Press any key to continue";

class MessageWindow {
 public:
  MessageWindow(UiContext& ui, int rows, int cols, std::string title);
  ~MessageWindow();
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  void WriteCentred(int row, std::string_view text);
  // Shows the window as it now is, for progress windows that do not wait.
  void Show();
  // Reads one key (or mouse press) and discards it.
  void WaitAnyKey();
  void Close();

 private:
  UiContext& ui_;
  tk::Window* window_;
};

// A titled window with one text line and "Press any key to continue" on the
// row below it; waits for a key and closes.
void ShowMessage(UiContext& ui, int rows, int cols, std::string title, int text_row,
                 std::string_view text);
// "Notice", 4 x 40: the text on row 2.
void ShowNotice(UiContext& ui, std::string_view text);
// "Error", 6 x 60: the text on row 3.
void ShowError(UiContext& ui, std::string_view text);

}  // namespace ui
