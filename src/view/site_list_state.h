// What the site list keeps for the whole run: its line source, the selected
// line and its filter.
#pragma once

#include <cstdint>

#include "sites/site_state.h"
#include "view/filtered_list.h"
#include "view/site_list_source.h"

namespace view {

// What the list keeps for the whole run.
struct SiteListState {
  explicit SiteListState(sites::SiteState& sites)
      : source(sites.list_lines), filtered(sites.list_lines, &sites.site_memory) {}
  // The window shows sites.list_lines through this.
  SiteListSource source;
  // The selected line, kept between openings, and the record the record
  // view was last opened on from the list.
  int16_t selection = 1;
  int16_t current_record = 1;
  // The filter; none when the window opens.
  FilteredList filtered;
};

}  // namespace view
