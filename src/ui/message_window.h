// Message windows for notices, errors, summaries and progress: a framed
// window in black on light grey with a bright white on blue title, centred
// on the screen, its lines centred on given rows. Sizes count the rows and
// columns inside the frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen/window.h"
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
  // The same for UTF-8 text, centred by the cells it takes.
  void WriteCentredUtf8(int row, std::string_view utf8);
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
// "Notice" for a text too long for the 40 columns of ShowNotice (a file
// name and a reason): 60 columns, the text wrapped from row 2 on as
// ShowError wraps it.
void ShowWrappedNotice(UiContext& ui, std::string_view text);
// "Error", 6 x 60: the text on row 3. A text wider than the window is
// wrapped over as many rows as it needs (the window grows with it) rather
// than cut.
void ShowError(UiContext& ui, std::string_view text);
// ShowError in front of a form the user goes on typing in: a character key
// closes it and goes on to the form, so that it is not lost; Esc, Enter and
// every other key only close it.
void ShowErrorTypingOn(UiContext& ui, std::string_view text);
// "Error" with a headline on row 2 and the reason, wrapped likewise, from
// row 3: for an output or a change that failed ("The sites could not be
// exported:", "sites.txt: No space left on device").
void ShowFailure(UiContext& ui, std::string_view headline, std::string_view reason);

// Cuts text into lines of at most `width` columns, at spaces where it can
// (a word longer than a line, such as a long path, is cut where it must).
std::vector<std::string> WrapText(std::string_view text, size_t width);

}  // namespace ui
