#include "toolkit/dialogs/window_menu.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/screen/events.h"
#include "toolkit/screen/frame.h"
#include "toolkit/screen/keys.h"
#include "toolkit/status_line.h"

namespace tk {

namespace {

enum class Command { kNone, kCancel, kRestore, kMove, kSize, kMinimise, kMaximise, kClose, kNext };

struct Entry {
  const char* caption;
  Command command;
  bool rule_before;  // a separator line above the entry
};

constexpr std::array<Entry, 7> kEntries = {{
    {"~R~estore", Command::kRestore, false},
    {"~M~ove", Command::kMove, false},
    {"~S~ize", Command::kSize, false},
    {"Mi~n~imise", Command::kMinimise, false},
    {"Ma~x~imise", Command::kMaximise, false},
    {"~C~lose", Command::kClose, true},
    {"Next ~w~indow", Command::kNext, true},
}};

// The desktop lies between the title row and the status row.
constexpr int kDesktopTop = 1;
constexpr int kDesktopBottom = kScreenRows - 2;
constexpr int kMinRows = 1;
constexpr int kMinCols = 10;

int RuleCount() {
  return static_cast<int>(std::count_if(kEntries.begin(), kEntries.end(),
                                        [](const Entry& e) { return e.rule_before; }));
}

int WidestEntry() {
  int widest = 0;
  for (const Entry& e : kEntries)
    widest = std::max(widest, static_cast<int>(ParseHotText(e.caption).plain.size()));
  return widest;
}

WindowStyle PopupStyle(const MenuColours& c) {
  WindowStyle style;
  style.text_attr = c.text_attr;
  style.frame_attr = c.frame_attr;
  style.title_attr = c.title_attr;
  style.frame = c.frame;
  return style;
}

class Popup : public Window {
 public:
  explicit Popup(const MenuColours& colours)
      : Window(static_cast<int>(kEntries.size()) + RuleCount(), WidestEntry() + 2, "Window",
               PopupStyle(colours)),
        colours_(colours) {
    int row = 1;
    for (const Entry& e : kEntries) {
      if (e.rule_before) ++row;
      rows_.push_back(row++);
    }
  }

  Command Handle(const InputEvent& event) {
    const int n = static_cast<int>(kEntries.size());
    if (event.type == InputEvent::Type::kMouseDown) {
      if (!Contains(event.row, event.col)) return Command::kCancel;
      const int row = event.row - ScreenRow(1) + 1;
      const int col = event.col - ScreenCol(1) + 1;
      for (int i = 0; i < n; ++i) {
        if (rows_[static_cast<size_t>(i)] == row && col >= 1 && col <= cols()) {
          selected_ = i;
          return kEntries[static_cast<size_t>(i)].command;
        }
      }
      return Command::kNone;
    }
    if (event.type != InputEvent::Type::kKey) return Command::kNone;
    switch (event.key) {
      case kKeyUp: selected_ = (selected_ + n - 1) % n; return Command::kNone;
      case kKeyDown: selected_ = (selected_ + 1) % n; return Command::kNone;
      case kKeyHome: selected_ = 0; return Command::kNone;
      case kKeyEnd: selected_ = n - 1; return Command::kNone;
      case kKeyEnter: return kEntries[static_cast<size_t>(selected_)].command;
      case kKeyEsc: return Command::kCancel;
      default: break;
    }
    const char letter = HotLetterOfKey(event.key);
    for (int i = 0; i < n; ++i) {
      if (letter != 0 &&
          ParseHotText(kEntries[static_cast<size_t>(i)].caption).hot_letter() == letter) {
        selected_ = i;
        return kEntries[static_cast<size_t>(i)].command;
      }
    }
    return Command::kNone;
  }

  void Draw(Screen& screen) const override {
    Window::Draw(screen);
    for (size_t i = 0; i < kEntries.size(); ++i) {
      const Entry& e = kEntries[i];
      const int row = ScreenRow(rows_[i]);
      if (e.rule_before) DrawRule(screen, row - 1);
      const bool bar = static_cast<int>(i) == selected_;
      const uint8_t attr = bar ? colours_.bar_attr : colours_.text_attr;
      const uint8_t hot = bar ? colours_.bar_hot_attr : colours_.hot_attr;
      for (int c = 1; c <= cols(); ++c) screen.Set(row, ScreenCol(c), Cell{' ', attr});
      PutHotText(screen, row, ScreenCol(2), ParseHotText(e.caption), attr, hot);
    }
  }

 private:
  void DrawRule(Screen& screen, int row) const {
    for (int c = 1; c <= cols(); ++c)
      screen.Set(row, ScreenCol(c), Cell{kBoxHorizontal, colours_.separator_attr});
    if (frame_width() == 0) return;
    // Joined to the frame, as a menu's separator lines usually are.
    screen.Set(row, left(), Cell{0xC3, colours_.frame_attr});
    screen.Set(row, left() + outer_cols() - 1, Cell{0xB4, colours_.frame_attr});
  }

  MenuColours colours_;
  std::vector<int> rows_;  // interior row of each entry
  int selected_ = 0;
};

using Geometry = Window::Geometry;

Geometry GeometryOf(const Window& w) { return Geometry{w.top(), w.left(), w.rows(), w.cols()}; }

void Apply(Window& w, const Geometry& g) {
  w.Resize(g.rows, g.cols);
  w.MoveTo(g.top, g.left);
}

void Notify(Toolkit& toolkit, Window* w, EventCode code) {
  if (w && toolkit.IsOpen(w) && w->callback()) w->callback()(*w, Event{.code = code});
}

// The title says what the arrow keys do while they move or size the window.
class TitleHint {
 public:
  TitleHint(Window& w, std::string hint) : window_(w), old_(w.title()) {
    w.SetTitle(std::move(hint));
  }
  ~TitleHint() { window_.SetTitle(old_); }
  TitleHint(const TitleHint&) = delete;
  TitleHint& operator=(const TitleHint&) = delete;

 private:
  Window& window_;
  std::string old_;
};

// Reads arrow keys until Enter, Esc or a click, handing each arrow to step.
template <class Step>
void ArrowLoop(Toolkit& toolkit, Step step) {
  for (;;) {
    const InputEvent event = toolkit.ReadInput();
    if (event.type == InputEvent::Type::kMouseDown) return;
    if (event.type != InputEvent::Type::kKey) continue;
    switch (event.key) {
      case kKeyEnter:
      case kKeyEsc: return;
      case kKeyUp: step(-1, 0); break;
      case kKeyDown: step(1, 0); break;
      case kKeyLeft: step(0, -1); break;
      case kKeyRight: step(0, 1); break;
      default: break;
    }
  }
}

void MoveWindow(Toolkit& toolkit, Window& w) {
  TitleHint hint(w, "Move: \x18\x19\x1B\x1A, Enter ends");
  ArrowLoop(toolkit, [&](int dr, int dc) {
    // The whole window stays between the title row and the status row (a
    // window taller than the desktop keeps its top frame line on it), and
    // the window-menu box (columns 1 to 3 of the frame) on the screen.
    const int lowest = std::max(kDesktopBottom - w.outer_rows() + 1, kDesktopTop);
    const int top = std::clamp(w.top() + dr, kDesktopTop, lowest);
    const int left = std::clamp(w.left() + dc, -kWindowMenuBoxCol, kScreenCols - 4);
    w.MoveTo(top, left);
  });
}

// A size one step further, or the current one when that step would break
// the minimum or leave the screen; a window already larger than the screen
// may still shrink.
int Stepped(int current, int delta, int minimum, int fits) {
  const int next = current + delta;
  if (next < minimum) return current;
  if (delta > 0 && next > fits) return current;
  return next;
}

void SizeWindow(Toolkit& toolkit, Window& w) {
  TitleHint hint(w, "Size: \x18\x19\x1B\x1A, Enter ends");
  ArrowLoop(toolkit, [&](int dr, int dc) {
    const int frame = 2 * w.frame_width();
    const int rows = Stepped(w.rows(), dr, kMinRows, kDesktopBottom - w.top() + 1 - frame);
    const int cols = Stepped(w.cols(), dc, kMinCols, kScreenCols - w.left() - frame);
    if (rows != w.rows() || cols != w.cols()) w.Resize(rows, cols);
  });
}

void Maximise(Window& w) {
  // Maximised twice, the window keeps the geometry it had before the first.
  if (!w.restore_geometry) w.restore_geometry = GeometryOf(w);
  const int frame = 2 * w.frame_width();
  Apply(w, Geometry{kDesktopTop, 0, kDesktopBottom - kDesktopTop + 1 - frame, kScreenCols - frame});
}

void Restore(Toolkit& toolkit, Window& w) {
  if (w.restore_geometry) {
    Apply(w, *w.restore_geometry);
    w.restore_geometry.reset();
  }
  if (w.hidden()) {
    toolkit.BringToFront(&w);
    Notify(toolkit, &w, kEvActivated);
  }
}

void Minimise(Toolkit& toolkit, Window& w) {
  w.set_hidden(true);
  Notify(toolkit, &w, kEvHidden);
  Window* front = toolkit.Active();
  if (front != &w) Notify(toolkit, front, kEvActivated);
  if (!toolkit.Active()) toolkit.ShowNote("Window minimised: any key brings it back");
}

void NextWindow(Toolkit& toolkit, Window& w) {
  Window* back = nullptr;
  for (Window* other : toolkit.Windows()) {
    if (other != &w) {
      back = other;
      break;
    }
  }
  if (!back) return;
  Notify(toolkit, toolkit.Active(), kEvDeactivated);
  if (!toolkit.IsOpen(back)) return;
  toolkit.BringToFront(back);
  Notify(toolkit, back, kEvActivated);
}

void CloseWindow(Toolkit& toolkit, Window& w) {
  // The posted event goes to the window in front; the target must be it.
  if (toolkit.Active() != &w) toolkit.BringToFront(&w);
  toolkit.PostEvent(kEvCancel);
}

Command RunPopup(Toolkit& toolkit, const Window& target, const MenuColours& colours) {
  Popup* popup = toolkit.Open(std::make_unique<Popup>(colours));
  struct CloseOnExit {
    Toolkit& toolkit;
    Window* window;
    ~CloseOnExit() { toolkit.Close(window); }
  } close_on_exit{toolkit, popup};
  // Just below the window-menu box, moved in where the screen ends.
  const int top = std::clamp(target.top() + 1, kDesktopTop,
                             std::max(kDesktopBottom + 1 - popup->outer_rows(), 0));
  const int left = std::clamp(target.left() + kWindowMenuBoxCol, 0,
                              std::max(kScreenCols - popup->outer_cols(), 0));
  popup->MoveTo(top, left);
  for (;;) {
    const Command command = popup->Handle(toolkit.ReadInput());
    if (command != Command::kNone) return command;
  }
}

}  // namespace

void RunWindowMenu(Toolkit& toolkit, Window& target, const MenuColours& colours) {
  switch (RunPopup(toolkit, target, colours)) {
    case Command::kRestore: Restore(toolkit, target); break;
    case Command::kMove: MoveWindow(toolkit, target); break;
    case Command::kSize: SizeWindow(toolkit, target); break;
    case Command::kMinimise: Minimise(toolkit, target); break;
    case Command::kMaximise: Maximise(target); break;
    case Command::kClose: CloseWindow(toolkit, target); break;
    case Command::kNext: NextWindow(toolkit, target); break;
    case Command::kNone:
    case Command::kCancel: break;
  }
}

}  // namespace tk
