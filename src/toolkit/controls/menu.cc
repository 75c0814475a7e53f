/*
 * Shows a framed column of items with one highlighted, and turns keys and clicks into the command
 * number of the item they pick. The constructor sizes the window from the item texts; after that
 * the work turns on one index, which Select keeps in range and which drawing, Enter and the help
 * topic read. Presses outside the items, and all input to an empty menu, go on to Window.
 */
#include "toolkit/controls/menu.h"

#include <algorithm>

#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "toolkit/status_line.h"
#include "toolkit/toolkit.h"

namespace tk {

namespace {

int WidestItem(const MenuSpec& spec) {
  int widest = 0;
  for (const auto& item : spec.items)
    widest = std::max(widest, static_cast<int>(ParseHotText(item.text).plain.size()));
  return widest;
}

}  // namespace

// One row per item; each item has a blank column either side of its text.
Menu::Menu(const MenuSpec& spec)
    : Window(static_cast<int>(spec.items.size()), WidestItem(spec) + 2, spec.title,
             FramedStyleOf(spec)),
      spec_(spec) {}

// An empty menu also gets index 0, which names no item there, so code that looks an item up by it
// must rule that case out first.
void Menu::Select(int index) {
  const int n = static_cast<int>(spec_.items.size());
  selected_ = n == 0 ? 0 : std::clamp(index, 0, n - 1);
}

void Menu::Draw(Screen& screen) const {
  Window::Draw(screen);
  for (int i = 0; i < static_cast<int>(spec_.items.size()); ++i) {
    const bool bar = i == selected_;
    const uint8_t attr = bar ? spec_.bar_attr : spec_.text_attr;
    const uint8_t hot = bar ? spec_.bar_hot_attr : spec_.hot_attr;
    const int row = ScreenRow(i + 1);
    for (int c = 1; c <= cols(); ++c) screen.Set(row, ScreenCol(c), Cell{' ', attr});
    HotText text = ParseHotText(spec_.items[i].text);
    // The text starts in column 2, so cols() - 1 cells are left for it: with 12 columns, 11
    // characters fit.
    if (static_cast<int>(text.plain.size()) > cols() - 1)
      text.plain.resize(static_cast<size_t>(std::max(cols() - 1, 0)));
    PutHotText(screen, row, ScreenCol(2), text, attr, hot);
  }
}

EventCode Menu::HandleInput(const InputEvent& event, Toolkit& toolkit) {
  const int n = static_cast<int>(spec_.items.size());
  if (event.type == InputEvent::Type::kMouseDown) {
    const int row = event.row - ScreenRow(1);
    const int col = event.col - ScreenCol(1);
    if (row >= 0 && row < n && col >= 0 && col < cols()) {
      Select(row);
      return spec_.items[row].command;
    }
    return Window::HandleInput(event, toolkit);
  }
  // Past this point n is at least 1, which the wrapping and the lookup for Enter rely on.
  if (event.type != InputEvent::Type::kKey || n == 0) return Window::HandleInput(event, toolkit);
  const int key = event.key;
  switch (key) {
    // The bar wraps round: from the last item Down goes back to the first.
    case kKeyUp: Select(selected_ == 0 ? n - 1 : selected_ - 1); return kEvNone;
    case kKeyDown: Select(selected_ == n - 1 ? 0 : selected_ + 1); return kEvNone;
    case kKeyHome: Select(0); return kEvNone;
    case kKeyEnd: Select(n - 1); return kEvNone;
    case kKeyEnter: return spec_.items[selected_].command;
    case kKeyEsc: return kEvCancel;
    case kKeyF1: return kEvHelp;
    default: break;
  }
  const char letter = HotLetterOfKey(key);
  if (letter != 0) {
    // When two items share a hot letter the first one wins.
    for (int i = 0; i < n; ++i) {
      if (ParseHotText(spec_.items[i].text).hot_letter() == letter) {
        Select(i);
        return spec_.items[i].command;
      }
    }
  }
  // Callbacks get to see the keys the menu has no use for.
  return kEvKey;
}

int Menu::HelpTopic() const {
  if (selected_ < 0 || selected_ >= static_cast<int>(spec_.items.size())) return 0;
  return spec_.items[selected_].help_topic;
}

}  // namespace tk
