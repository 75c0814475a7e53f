// The search: `findform` asks for the string (kept between searches), and a
// pass over the table shows every site whose chosen field contains it, case
// folded (site_matcher.h), in the record view, then sums up what it found.
#pragma once

#include <cstdint>
#include <string_view>

#include "sites/site.h"
#include "sites/site_state.h"
#include "ui/ui_context.h"
#include "view/view_state.h"

namespace view {

inline constexpr int kFindGo = 0;  // the form's answers
inline constexpr int kFindCancel = 1;

// The most characters the search string of a long-field file holds.
inline constexpr int kLongSearchChars = 255;

// Runs `findform` on the layout's search string (view.search_string, 35
// CP437 bytes, for a DOS file; view.search_utf8, a UTF-8 field of
// kLongSearchChars that scrolls sideways, for a long file); returns
// kFindGo when accepted, kFindCancel when cancelled.
int RunFindForm(ui::UiContext& ui, ViewState& view, sites::Layout layout = sites::Layout::kDos);
// The search string a pass over a file of the layout looks for.
std::string_view SearchString(const ViewState& view, sites::Layout layout);
// Mode 1..6: one field in record order; 7: all six, the first match counts.
// The fields of either layout are tested as site_matcher.h says.
void SearchSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode);
// 0: no match; 1: shown and left with Return (go on); 2: left otherwise (stop).
int MatchSite(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current,
              std::string_view field_text);

}  // namespace view
