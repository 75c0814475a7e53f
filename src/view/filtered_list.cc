#include "view/filtered_list.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/unicode_text.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/format.h"
#include "view/site_list_state.h"

namespace view {

namespace {

constexpr std::string_view kPrompt = "Filter: ";
// As long as the DOS search string: longer texts match no DOS field anyway.
constexpr size_t kMaxFilterText = 35;
constexpr uint32_t kPrefoldDelayMs = 55;
// A typed key looks through about this much of the folded table, enough for
// the first page of most texts; the rest follows a tick after the last key,
// a larger part each tick, so that a key pressed meanwhile never waits long.
constexpr size_t kKeyBudget = 8 * 1024;
constexpr size_t kTickBudget = 1024 * 1024;
constexpr uint32_t kContinueDelayMs = 55;

// Until every record is decided the count is not known yet.
std::string CountText(const sites::SiteState& sites, const FilteredList& f) {
  const std::string total = " of " + std::to_string(sites.record_count) + " sites";
  if (!f.filter.complete()) return "..." + total;
  const auto shown =
      f.filter.active() ? f.filter.shown().size() : static_cast<size_t>(sites.record_count);
  return std::to_string(shown) + total;
}

// Decides more of the filter's text on each idle tick, `shown` after each,
// until every record is decided.
void ContinueWhenIdle(tk::Toolkit& toolkit, FilteredList& f, const std::function<void()>& shown) {
  toolkit.CancelTimer(f.continuation);
  f.continuation = 0;
  if (f.filter.complete()) return;
  f.continuation = toolkit.StartTimer(
      kContinueDelayMs,
      [&toolkit, &f, shown] {
        f.continuation = 0;
        f.filter.Continue(kTickBudget);
        shown();
        ContinueWhenIdle(toolkit, f, shown);
      },
      tk::Toolkit::TimerKind::kIdle);
}

bool Utf8Text(const sites::SiteFilter& filter) { return filter.layout() == sites::Layout::kLong; }

// The filter's text where it is shown; returns the cells it took.
int WriteFilterText(tk::Window& w, int row, int col, const sites::SiteFilter& filter) {
  if (Utf8Text(filter)) {
    w.WriteUtf8(row, col, filter.text());
    return tk::Utf8CellWidth(filter.text());
  }
  w.Write(row, col, filter.text());
  return static_cast<int>(filter.text().size());
}

// Adds a typed key to the filter's text; false when the key types nothing
// or the text is full. A long file's text is UTF-8, counted in characters.
bool AddTypedKey(const sites::SiteFilter& filter, int key, std::string& text) {
  if (!Utf8Text(filter)) {
    if (!tk::IsCharKey(key) || key < 0x20 || text.size() >= kMaxFilterText) return false;
    text.push_back(static_cast<char>(key));
    return true;
  }
  const char32_t ch = tk::TypedChar(key);
  if (ch == 0 || platform::IsControlChar(ch)) return false;
  if (platform::DecodeUtf8(text).size() >= kMaxFilterText) return false;
  text += platform::EncodeUtf8(std::u32string(1, ch));
  return true;
}

// Takes the last character back (a byte of a DOS text, a code point of a
// UTF-8 one, so that an accent typed after its letter goes alone).
void TakeLastBack(const sites::SiteFilter& filter, std::string& text) {
  if (!Utf8Text(filter)) {
    text.pop_back();
    return;
  }
  std::u32string chars = platform::DecodeUtf8(text);
  chars.pop_back();
  text = platform::EncodeUtf8(chars);
}

// The row the filter is typed on: a frameless window over the list
// window's filter row, with the cursor after the text.
class FilterLine : public tk::Window {
 public:
  FilterLine(const tk::Form& list, uint8_t attr) : tk::Window(1, list.cols(), "", Style(attr)) {
    MoveTo(list.top() + 1 + kFilterRow - 1, list.left() + 1);
  }
  void Show(const sites::SiteFilter& filter, const std::string& count) {
    Write(1, 1, std::string(static_cast<size_t>(cols()), ' '));
    Write(1, 2, std::string(kPrompt));
    const int cells = WriteFilterText(*this, 1, 2 + static_cast<int>(kPrompt.size()), filter);
    Write(1, cols() - static_cast<int>(count.size()), count);
    cursor_col_ = 2 + static_cast<int>(kPrompt.size()) + cells;
  }
  std::optional<std::pair<int, int>> CursorPosition() const override {
    return std::make_pair(ScreenRow(1), ScreenCol(cursor_col_));
  }
  // A pasted text is typed into the filter, a character at a time.
  bool TakesText() const override { return true; }

 private:
  static tk::WindowStyle Style(uint8_t attr) {
    tk::WindowStyle style;
    style.text_attr = attr;
    style.frame = 0;
    return style;
  }
  int cursor_col_ = 1;
};

// False once the table changed under the filter, whoever noticed it.
bool HoldsTable(const sites::SiteState& sites, const FilteredList& f) {
  return f.loaded && f.loaded_with == sites.list_lines.generation();
}

}  // namespace

bool ListFiltered(const SiteListState& list) { return list.filtered.filter.active(); }

int SelectedSite(const SiteListState& list) {
  if (!ListFiltered(list)) return list.selection;
  return list.filtered.filter.RecordOfLine(list.filtered.line);
}

void BindSiteLines(SiteListState& list, tk::Form& w) {
  if (ListFiltered(list)) {
    w.BindList(kSiteListControl, &list.filtered.lines, &list.filtered.line);
  } else {
    w.BindList(kSiteListControl, &list.source, &list.selection);
  }
}

void SelectSite(SiteListState& list, tk::Form& w, int record) {
  if (!ListFiltered(list)) {
    w.SelectLine(kSiteListControl, record);
    return;
  }
  const std::vector<int16_t>& shown = list.filtered.filter.shown();
  const auto at = std::lower_bound(shown.begin(), shown.end(), record);
  const int line =
      at == shown.end() ? static_cast<int>(shown.size()) : static_cast<int>(at - shown.begin()) + 1;
  w.SelectLine(kSiteListControl, line);
}

void PrepareFilter(sites::SiteState& sites, FilteredList& f) {
  if (HoldsTable(sites, f)) return;
  f.filter.Load(sites);
  f.loaded = true;
  f.loaded_with = sites.list_lines.generation();
}

void StartPrefold(tk::Toolkit& toolkit, sites::SiteState& sites, FilteredList& filtered) {
  CancelPrefold(toolkit, filtered);
  // A tick without a key: the user is looking at the list, and reading the
  // table (a few milliseconds at the most sites a table holds) keeps no key
  // waiting.
  filtered.prefold = toolkit.StartTimer(
      kPrefoldDelayMs, [&sites, &filtered] { PrepareFilter(sites, filtered); },
      tk::Toolkit::TimerKind::kIdle);
}

void CancelPrefold(tk::Toolkit& toolkit, FilteredList& filtered) {
  toolkit.CancelTimer(filtered.prefold);
  filtered.prefold = 0;
  toolkit.CancelTimer(filtered.continuation);
  filtered.continuation = 0;
}

void CompleteFilter(const sites::SiteState& sites, FilteredList& filtered, tk::Form& w) {
  if (filtered.filter.complete()) return;
  filtered.filter.Continue(SIZE_MAX);
  w.Redraw();
  ShowFilterState(sites, filtered, w);
}

void RefilterAfterChange(sites::SiteState& sites, FilteredList& filtered) {
  PrepareFilter(sites, filtered);
  filtered.filter.Refilter();
}

void FoldIntoFilter(const sites::SiteState& sites, FilteredList& filtered, int first,
                    std::span<const uint8_t> records) {
  // A filter that is to read the table afresh has nothing to keep up.
  if (HoldsTable(sites, filtered)) filtered.filter.FoldRecords(first, records);
}

void FoldIntoFilter(const sites::SiteState& sites, FilteredList& filtered, int record,
                    const sites::Site& site) {
  if (HoldsTable(sites, filtered)) filtered.filter.FoldSite(record, site);
}

void ShowFilterState(const sites::SiteState& sites, const FilteredList& filtered, tk::Form& w) {
  w.Write(kFilterRow, 1, std::string(static_cast<size_t>(w.cols()), ' '));
  if (!filtered.filter.active()) {
    w.SetTitle(w.spec().title);
    return;
  }
  const std::string count = CountText(sites, filtered);
  w.Write(kFilterRow, 2, std::string(kPrompt));
  WriteFilterText(w, kFilterRow, 2 + static_cast<int>(kPrompt.size()), filtered.filter);
  w.Write(kFilterRow, w.cols() - static_cast<int>(count.size()), count);
  w.SetTitle(w.spec().title + " - " + count);
}

void RunFilterLine(tk::Toolkit& toolkit, sites::SiteState& sites, SiteListState& list,
                   tk::Form& w) {
  FilteredList& f = list.filtered;
  PrepareFilter(sites, f);
  auto* line = toolkit.Open(std::make_unique<FilterLine>(w, w.spec().field_attr));
  tk::ScopedWindow scoped(toolkit, line, tk::ScopedWindow::Modality::kModal);
  std::string text = f.filter.text();

  // Each key: the list narrows at once; the site selected before stays
  // selected while it is still shown, otherwise the first line is.
  const auto apply = [&] {
    const int before = SelectedSite(list);
    f.filter.SetText(text, kKeyBudget);
    BindSiteLines(list, w);
    // A site not yet decided is not known to be shown.
    const bool still_shown = !f.filter.active() || f.filter.LineOfRecord(before) >= 1;
    if (before >= 1 && still_shown) {
      SelectSite(list, w, before);
    } else {
      w.SelectLine(kSiteListControl, 1);
    }
    w.Redraw();
    ShowFilterState(sites, f, w);
    line->Show(f.filter, CountText(sites, f));
    ContinueWhenIdle(toolkit, f, [&] {
      w.Redraw();
      ShowFilterState(sites, f, w);
      line->Show(f.filter, CountText(sites, f));
    });
  };
  line->Show(f.filter, CountText(sites, f));
  for (;;) {
    const tk::Event event = toolkit.WaitEvent();
    const int code = event.code;
    if (code == tk::kEvAccept) break;
    if (code == tk::kEvCancel) {
      text.clear();
      apply();
      break;
    }
    if (code != tk::kEvKey) continue;
    const int key = event.key;
    if (key == tk::kKeyBackspace || key == 0x7F) {
      if (text.empty()) continue;
      TakeLastBack(f.filter, text);
    } else if (!AddTypedKey(f.filter, key, text)) {
      continue;
    }
    apply();
  }
  scoped.Close();
  // The list, the filter kept, goes on being decided without the line.
  ContinueWhenIdle(toolkit, f, [&sites, &f, &w] {
    w.Redraw();
    ShowFilterState(sites, f, w);
  });
  w.Focus(kSiteListControl);
}

void ResetFilter(FilteredList& filtered) {
  filtered.filter.SetText("");
  filtered.loaded = false;
}

}  // namespace view
