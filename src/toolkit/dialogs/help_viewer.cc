#include "toolkit/dialogs/help_viewer.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/text_files.h"
#include "toolkit/resource/help_file.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/frame.h"
#include "toolkit/screen/keys.h"
#include "toolkit/status_line.h"

namespace tk {

namespace {

// Far more than any help file needs; a larger file is surely not one.
constexpr size_t kMaxHelpBytes = size_t{4} << 20;

using LoadedHelp = std::variant<HelpFile, ResourceError>;

LoadedHelp LoadHelp(const std::string& name) {
  std::optional<std::string> text = platform::ReadWholeFile(name, kMaxHelpBytes);
  if (!text) return ResourceError{name, 0, "the help file is missing or cannot be read"};
  return HelpFile::Parse(*text, name);
}

// The viewer's own texts (faults, file names) can be longer than a line.
std::vector<std::string> Wrap(std::string_view text, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 1));
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const size_t space = text.find(' ');
    std::string_view word = text.substr(0, space);
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    while (word.size() > w) {  // a path without spaces is cut where it must be
      if (!line.empty()) lines.push_back(std::exchange(line, {}));
      lines.emplace_back(word.substr(0, w));
      word.remove_prefix(w);
    }
    if (!line.empty() && line.size() + 1 + word.size() > w)
      lines.push_back(std::exchange(line, {}));
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

struct Page {
  std::string title;
  std::vector<std::string> lines;
  std::vector<HelpLink> links;
};

enum class Action { kNone, kIndex, kBack, kClose };

struct Button {
  HotText caption;
  Action action;
  int col;  // interior column of its first cell
  int width() const { return static_cast<int>(caption.plain.size()) + 2; }
};

WindowStyle HelpStyle(const HelpWindowSettings& s) {
  WindowStyle style;
  style.text_attr = s.text_attr;
  style.frame_attr = s.frame_attr;
  style.title_attr = s.title_attr;
  style.frame = s.frame;
  return style;
}

// Interior layout: the page from row 1 (column 2, a blank column either
// side), then a rule and the button row, then one blank row.
constexpr int kRowsBelowText = 3;

class HelpWindow : public Window {
 public:
  HelpWindow(const HelpWindowSettings& settings, LoadedHelp help)
      : Window(std::max(settings.text_rows, 1) + kRowsBelowText,
               std::max(settings.text_cols, 1) + 2, settings.title, HelpStyle(settings)),
        settings_(settings),
        help_(std::move(help)) {
    settings_.text_rows = std::max(settings_.text_rows, 1);
    settings_.text_cols = std::max(settings_.text_cols, 1);
    int col = 2;
    for (auto [caption, action] :
         {std::pair{"~I~ndex", Action::kIndex}, std::pair{"~B~ack", Action::kBack},
          std::pair{"~C~lose", Action::kClose}}) {
      buttons_.push_back(Button{ParseHotText(caption), action, col});
      col += buttons_.back().width() + 2;
    }
  }

  void Show(int topic) {
    topic_ = topic;
    page_ = MakePage(topic);
    top_ = 0;
    selected_ = -1;
    Render();
  }

  // False once the viewer is to close.
  bool Handle(const InputEvent& event) {
    Action action = Action::kNone;
    if (event.type == InputEvent::Type::kMouseDown) {
      action = Click(event.row - ScreenRow(1) + 1, event.col - ScreenCol(1) + 1);
    } else if (event.type == InputEvent::Type::kKey) {
      action = Key(event.key);
    }
    if (action == Action::kClose) return false;
    if (action == Action::kBack) Back();
    if (action == Action::kIndex && topic_ != settings_.index_topic &&
        std::holds_alternative<HelpFile>(help_)) {
      Follow(settings_.index_topic);
    }
    Render();
    return true;
  }

 private:
  int rows_shown() const { return settings_.text_rows; }
  int line_count() const { return static_cast<int>(page_.lines.size()); }
  int max_top() const { return std::max(line_count() - rows_shown(), 0); }
  int button_row() const { return rows_shown() + 2; }

  Page MakePage(int topic) const {
    Page page;
    const int width = settings_.text_cols;
    if (const auto* fault = std::get_if<ResourceError>(&help_)) {
      page.title = "Help file fault";
      page.lines = Wrap("The help file cannot be shown because of this fault:", width);
      page.lines.emplace_back();
      for (std::string& line : Wrap(fault->ToString(), width)) page.lines.push_back("  " + line);
      return page;
    }
    const HelpFile& file = std::get<HelpFile>(help_);
    if (const tk::HelpTopic* t = file.Topic(topic)) {
      page.title = t->title;
      page.lines = t->lines;
      page.links = t->links;
      return page;
    }
    page.title = "No help";
    page.lines =
        Wrap("No help is available for this item (topic " + std::to_string(topic) + ").", width);
    const tk::HelpTopic* index = file.Topic(settings_.index_topic);
    if (index && topic != settings_.index_topic) {
      page.lines.emplace_back();
      const std::string lead = "See the ";
      page.lines.push_back(lead + index->title + ".");
      page.links.push_back(HelpLink{static_cast<int>(page.lines.size()) - 1,
                                    static_cast<int>(lead.size()),
                                    static_cast<int>(index->title.size()), settings_.index_topic});
    }
    return page;
  }

  Action Key(int key) {
    switch (key) {
      case kKeyUp: ScrollTo(top_ - 1); return Action::kNone;
      case kKeyDown: ScrollTo(top_ + 1); return Action::kNone;
      case kKeyPgUp: ScrollTo(top_ - rows_shown()); return Action::kNone;
      case kKeyPgDn: ScrollTo(top_ + rows_shown()); return Action::kNone;
      case kKeyHome: ScrollTo(0); return Action::kNone;
      case kKeyEnd: ScrollTo(max_top()); return Action::kNone;
      case kKeyTab: StepLink(1); return Action::kNone;
      case kKeyShiftTab: StepLink(-1); return Action::kNone;
      case kKeyEnter:
        if (selected_ >= 0) Follow(page_.links[static_cast<size_t>(selected_)].topic);
        return Action::kNone;
      case kKeyBackspace: return Action::kBack;
      case kKeyEsc: return Action::kClose;
      default: break;
    }
    const char letter = HotLetterOfKey(key);
    for (const Button& b : buttons_)
      if (letter != 0 && b.caption.hot_letter() == letter) return b.action;
    return Action::kNone;
  }

  Action Click(int row, int col) {
    if (row >= 1 && row <= rows_shown()) {
      const int line = top_ + row - 1;
      const int at = col - 2;
      for (const HelpLink& link : page_.links) {
        if (link.line == line && at >= link.col && at < link.col + link.length) {
          Follow(link.topic);
          break;
        }
      }
      return Action::kNone;
    }
    if (row == button_row()) {
      for (const Button& b : buttons_)
        if (col >= b.col && col < b.col + b.width()) return b.action;
    }
    return Action::kNone;
  }

  void ScrollTo(int top) {
    top_ = std::clamp(top, 0, max_top());
    // A selection scrolled out of sight would make Enter follow a link the
    // user cannot see.
    if (selected_ >= 0 && !InView(page_.links[static_cast<size_t>(selected_)].line)) selected_ = -1;
  }

  bool InView(int line) const { return line >= top_ && line < top_ + rows_shown(); }

  void StepLink(int step) {
    const int n = static_cast<int>(page_.links.size());
    if (n == 0) return;
    if (selected_ < 0) {
      // Start from the page in view rather than from the top of the topic.
      selected_ = step > 0 ? 0 : n - 1;
      for (int i = 0; i < n; ++i) {
        const int k = step > 0 ? i : n - 1 - i;
        const int line = page_.links[static_cast<size_t>(k)].line;
        if (step > 0 ? line >= top_ : line < top_ + rows_shown()) {
          selected_ = k;
          break;
        }
      }
    } else {
      selected_ = ((selected_ + step) % n + n) % n;
    }
    const int line = page_.links[static_cast<size_t>(selected_)].line;
    if (line < top_) top_ = line;
    if (line >= top_ + rows_shown()) top_ = line - rows_shown() + 1;
    top_ = std::clamp(top_, 0, max_top());
  }

  void Follow(int topic) {
    history_.push_back(Visit{topic_, top_, selected_});
    Show(topic);
  }

  void Back() {
    if (history_.empty()) return;
    const Visit visit = history_.back();
    history_.pop_back();
    Show(visit.topic);
    top_ = std::clamp(visit.top, 0, max_top());
    if (visit.selected < static_cast<int>(page_.links.size())) selected_ = visit.selected;
  }

  void Render() {
    Clear();
    const int cols_shown = settings_.text_cols;
    for (int i = 0; i < rows_shown(); ++i) {
      const int line = top_ + i;
      if (line >= line_count()) break;
      const std::string& text = page_.lines[static_cast<size_t>(line)];
      Write(i + 1, 2, std::string_view(text).substr(0, static_cast<size_t>(cols_shown)));
    }
    for (size_t k = 0; k < page_.links.size(); ++k) {
      const HelpLink& link = page_.links[k];
      if (!InView(link.line) || link.line >= line_count()) continue;
      const std::string& text = page_.lines[static_cast<size_t>(link.line)];
      if (link.col >= static_cast<int>(text.size()) || link.col >= cols_shown) continue;
      const size_t len = static_cast<size_t>(std::min(link.length, cols_shown - link.col));
      const uint8_t attr =
          static_cast<int>(k) == selected_ ? settings_.selected_link_attr : settings_.link_attr;
      Write(link.line - top_ + 1, link.col + 2, text.substr(static_cast<size_t>(link.col), len),
            attr);
    }

    const int rule = rows_shown() + 1;
    Write(rule, 1, std::string(static_cast<size_t>(cols()), static_cast<char>(kBoxHorizontal)),
          settings_.frame_attr);
    if (line_count() > rows_shown()) {
      const int last = std::min(top_ + rows_shown(), line_count());
      const std::string where = " Lines " + std::to_string(top_ + 1) + "-" + std::to_string(last) +
                                " of " + std::to_string(line_count()) + " ";
      Write(rule, cols() - static_cast<int>(where.size()), where, settings_.frame_attr);
    }

    int after_buttons = 1;
    for (const Button& b : buttons_) {
      Write(button_row(), b.col, " " + b.caption.plain + " ", settings_.button_attr);
      if (b.caption.hot_begin >= 0) {
        const size_t len = static_cast<size_t>(b.caption.hot_end - b.caption.hot_begin);
        Write(button_row(), b.col + 1 + b.caption.hot_begin,
              b.caption.plain.substr(static_cast<size_t>(b.caption.hot_begin), len),
              settings_.button_hot_attr);
      }
      after_buttons = b.col + b.width();
    }
    // The topic's title, right-aligned after the buttons, cut when it must be.
    const int room = cols() - after_buttons - 2;
    if (room > 0) {
      std::string title = page_.title.substr(0, static_cast<size_t>(room));
      Write(button_row(), cols() - static_cast<int>(title.size()), title);
    }
  }

  struct Visit {
    int topic;
    int top;
    int selected;
  };

  HelpWindowSettings settings_;
  LoadedHelp help_;
  std::vector<Button> buttons_;
  int topic_ = 0;
  Page page_;
  int top_ = 0;        // first page line in view
  int selected_ = -1;  // index into page_.links, -1 when none
  std::vector<Visit> history_;
};

}  // namespace

void RunHelpViewer(Toolkit& toolkit, const std::string& help_file_name, int topic,
                   const HelpWindowSettings& settings) {
  HelpWindow* window =
      toolkit.Open(std::make_unique<HelpWindow>(settings, LoadHelp(help_file_name)));
  ScopedWindow scoped(toolkit, window);
  window->Show(topic);
  while (window->Handle(toolkit.ReadInput())) {
  }
}

}  // namespace tk
