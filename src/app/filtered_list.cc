#include "app/filtered_list.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "app/program.h"
#include "platform/unicode_text.h"
#include "toolkit/scoped_window.h"
#include "toolkit/screen/cell_text.h"
#include "toolkit/screen/events.h"
#include "toolkit/screen/keys.h"
#include "ui/format.h"

namespace app {

namespace {

constexpr std::string_view kPrompt = "Filter: ";
// As long as the DOS search string: longer texts match no DOS field anyway.
constexpr size_t kMaxFilterText = 35;
constexpr uint32_t kPrefoldDelayMs = 55;

std::string CountText(const Program& program) {
  const FilteredList& f = program.filtered;
  const auto shown =
      f.filter.active() ? f.filter.shown().size() : static_cast<size_t>(program.sites.record_count);
  return std::to_string(shown) + " of " + std::to_string(program.sites.record_count) + " sites";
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
bool HoldsTable(const Program& program) {
  const FilteredList& f = program.filtered;
  return f.loaded && f.loaded_with == program.sites.list_lines.generation();
}

}  // namespace

bool ListFiltered(const Program& program) { return program.filtered.filter.active(); }

int SelectedSite(const Program& program) {
  if (!ListFiltered(program)) return program.selection;
  return program.filtered.filter.RecordOfLine(program.filtered.line);
}

void BindSiteLines(Program& program, tk::Form& w) {
  if (ListFiltered(program)) {
    w.BindList(kSiteListControl, &program.filtered.lines, &program.filtered.line);
  } else {
    w.BindList(kSiteListControl, &program.list_source, &program.selection);
  }
}

void SelectSite(Program& program, tk::Form& w, int record) {
  if (!ListFiltered(program)) {
    w.SelectLine(kSiteListControl, record);
    return;
  }
  const std::vector<int16_t>& shown = program.filtered.filter.shown();
  const auto at = std::lower_bound(shown.begin(), shown.end(), record);
  const int line =
      at == shown.end() ? static_cast<int>(shown.size()) : static_cast<int>(at - shown.begin()) + 1;
  w.SelectLine(kSiteListControl, line);
}

void PrepareFilter(Program& program) {
  FilteredList& f = program.filtered;
  if (HoldsTable(program)) return;
  f.filter.Load(program.sites);
  f.loaded = true;
  f.loaded_with = program.sites.list_lines.generation();
}

void StartPrefold(Program& program) {
  CancelPrefold(program);
  // A tick without a key: the user is looking at the list, and reading the
  // table (a few milliseconds at the most sites a table holds) keeps no key
  // waiting.
  program.filtered.prefold = program.toolkit.StartTimer(
      kPrefoldDelayMs, [&program] { PrepareFilter(program); }, tk::Toolkit::TimerKind::kIdle);
}

void CancelPrefold(Program& program) {
  program.toolkit.CancelTimer(program.filtered.prefold);
  program.filtered.prefold = 0;
}

void RefilterAfterChange(Program& program) {
  PrepareFilter(program);
  program.filtered.filter.Refilter();
}

void FoldIntoFilter(Program& program, int first, std::span<const uint8_t> records) {
  // A filter that is to read the table afresh has nothing to keep up.
  if (HoldsTable(program)) program.filtered.filter.FoldRecords(first, records);
}

void FoldIntoFilter(Program& program, int record, const sites::Site& site) {
  if (HoldsTable(program)) program.filtered.filter.FoldSite(record, site);
}

void ShowFilterState(Program& program, tk::Form& w) {
  w.Write(kFilterRow, 1, std::string(static_cast<size_t>(w.cols()), ' '));
  if (!ListFiltered(program)) {
    w.SetTitle(w.spec().title);
    return;
  }
  const std::string count = CountText(program);
  w.Write(kFilterRow, 2, std::string(kPrompt));
  WriteFilterText(w, kFilterRow, 2 + static_cast<int>(kPrompt.size()), program.filtered.filter);
  w.Write(kFilterRow, w.cols() - static_cast<int>(count.size()), count);
  w.SetTitle(w.spec().title + " - " + count);
}

void RunFilterLine(Program& program, tk::Form& w) {
  FilteredList& f = program.filtered;
  PrepareFilter(program);
  tk::Toolkit& toolkit = program.toolkit;
  auto* line = toolkit.Open(std::make_unique<FilterLine>(w, w.spec().field_attr));
  tk::ScopedWindow scoped(toolkit, line, tk::ScopedWindow::Modality::kModal);
  std::string text = f.filter.text();

  // Each key: the list narrows at once; the site selected before stays
  // selected while it is still shown, otherwise the first line is.
  const auto apply = [&] {
    const int before = SelectedSite(program);
    f.filter.SetText(text);
    BindSiteLines(program, w);
    const bool still_shown = !f.filter.active() || f.filter.LineOfRecord(before) >= 1;
    if (before >= 1 && still_shown) {
      SelectSite(program, w, before);
    } else {
      w.SelectLine(kSiteListControl, 1);
    }
    w.Redraw();
    ShowFilterState(program, w);
    line->Show(f.filter, CountText(program));
  };
  line->Show(f.filter, CountText(program));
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
  w.Focus(kSiteListControl);
}

void ResetFilter(Program& program) {
  program.filtered.filter.SetText("");
  program.filtered.loaded = false;
}

}  // namespace app
