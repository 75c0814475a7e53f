// The site list's filter as you type. `/` opens a filter line at the foot of
// the list window; every key narrows the list to the sites that hold the
// text (sites::SiteFilter), Enter keeps the filter, Esc clears it. The text
// is CP437 bytes over a DOS file and UTF-8 over a long-field file, at most
// 35 characters either way. The lines
// keep their record numbers, and every list action works on the line
// selected in the filtered list. While no filter is on, the list shows the
// whole list-line table and the selection is the record number, as always.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "sites/list_lines.h"
#include "sites/matching/site_filter.h"
#include "sites/site_state.h"
#include "toolkit/controls/form.h"
#include "toolkit/controls/line_source.h"
#include "toolkit/toolkit.h"

namespace view {

struct SiteListState;

inline constexpr int kSiteListControl = 1;  // the list control of form 4
inline constexpr int kFilterRow = 16;       // rows of the list window
inline constexpr int kListNoticeRow = 17;

// The lines of the shown sites, taken from the whole list's lines as the
// list draws them.
class FilteredLines : public tk::LineSource {
 public:
  FilteredLines(sites::ListLines& all, const sites::SiteFilter& filter)
      : all_(all), filter_(filter) {}
  int LineCount() const override { return static_cast<int>(filter_.shown().size()); }
  std::string_view Line(int n) override { return all_.LineAlone(filter_.RecordOfLine(n)); }
  bool Utf8() const override { return all_.utf8(); }

 private:
  sites::ListLines& all_;
  const sites::SiteFilter& filter_;
};

struct FilteredList {
  FilteredList(sites::ListLines& all, std::pmr::memory_resource* memory)
      : filter(memory), lines(all, filter) {}
  sites::SiteFilter filter;
  FilteredLines lines;
  // The filter holds the table as it was when the list lines had this
  // generation; forgetting them (a change of the table, or another
  // program's table taken up) makes it read the table again.
  bool loaded = false;
  uint32_t loaded_with = 0;
  tk::Toolkit::TimerId prefold = 0;  // PrepareFilter once the list idles
  // The filter's text decided further on idle ticks (each key decides the
  // records as far as a small budget reaches).
  tk::Toolkit::TimerId continuation = 0;
  int16_t line = 1;  // the selected line while filtered
};

bool ListFiltered(const SiteListState& list);
// The record of the selected line; 0 when the filtered list is empty.
int SelectedSite(const SiteListState& list);
// Binds the list control to the lines now shown and their selection.
void BindSiteLines(SiteListState& list, tk::Form& w);
// Selects the line of `record`, or, when the filter hides it, the first
// shown record after it (the last line when there is none).
void SelectSite(SiteListState& list, tk::Form& w, int record);
// After the table changed (view, add, edit, delete, or another program's
// table taken up): the shown sites are those of the table now. The
// list-line pass folds the table into the filter as it reads it
// (FoldIntoFilter); without it the filter reads the table.
void RefilterAfterChange(sites::SiteState& sites, FilteredList& filtered);
// Gives the filter records `first` on as the list-line pass read them.
void FoldIntoFilter(const sites::SiteState& sites, FilteredList& filtered, int first,
                    std::span<const uint8_t> records);
// Gives the filter site `record` as it now reads (either layout).
void FoldIntoFilter(const sites::SiteState& sites, FilteredList& filtered, int record,
                    const sites::Site& site);
// Writes the filter row ("Filter: text" and "n of m sites") and the title.
void ShowFilterState(const sites::SiteState& sites, const FilteredList& filtered, tk::Form& w);
// The filter line: runs until Enter (filter kept) or Esc (filter cleared).
void RunFilterLine(tk::Toolkit& toolkit, sites::SiteState& sites, SiteListState& list, tk::Form& w);
// Reads the table into the filter unless it holds it already. The list
// runs this once it has been idle a moment (StartPrefold), so that the
// first `/` finds the table read and answers at once.
void PrepareFilter(sites::SiteState& sites, FilteredList& filtered);
void StartPrefold(tk::Toolkit& toolkit, sites::SiteState& sites, FilteredList& filtered);
// Stops the filter's idle work (the prefold and the text's continuation).
void CancelPrefold(tk::Toolkit& toolkit, FilteredList& filtered);
// Before anything acts on the filtered list: every record decided for the
// text, the window drawn again if that changed what it shows.
void CompleteFilter(const sites::SiteState& sites, FilteredList& filtered, tk::Form& w);
// No filter: the state a newly opened list starts in.
void ResetFilter(FilteredList& filtered);

}  // namespace view
