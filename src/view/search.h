// The search: `findform` asks for the string (kept between searches), and a
// pass over the table shows every site whose chosen field contains it, case
// folded, in the record view, then sums up what it found.
#pragma once

#include <cstdint>
#include <string_view>

#include "sites/site_state.h"
#include "ui/ui_context.h"
#include "view/view_state.h"

namespace view {

inline constexpr int kFindGo = 0;  // the form's answers
inline constexpr int kFindCancel = 1;

// Runs `findform` on view.search_string; returns kFindGo when accepted,
// kFindCancel when cancelled.
int RunFindForm(ui::UiContext& ui, ViewState& view);
// Mode 1..6: one field in record order; 7: all six, the first match counts.
void SearchSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode);
// 0: no match; 1: shown and left with Return (go on); 2: left otherwise (stop).
int MatchSite(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current,
              std::string_view field_text);

}  // namespace view
