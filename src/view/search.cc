#include "view/search.h"

#include <limits>
#include <span>
#include <string>

#include "sites/data_file.h"
#include "sites/site_record.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "view/record_view.h"

namespace view {

namespace {

constexpr int kMaxRows = 8;
constexpr int kMaxCols = 60;
constexpr int kAllFieldsMode = 7;

std::string_view SearchText(const ViewState& view) {
  return {reinterpret_cast<const char*>(view.search_string.data()), view.search_string.size()};
}

// Record n into the record buffer. Sites deleted from the view during a pass
// leave numbers up to the bound taken at its start beyond the end; those read
// as blank records, never as whatever the buffer held before.
void ReadForSearch(sites::SiteState& state, int n) {
  if (n > state.record_count) {
    state.record_buffer = sites::SiteRecord();
    return;
  }
  sites::ReadRecord(state, n);
}

void ShowSummary(ui::UiContext& ui, const ViewState& view, int matches) {
  const std::string line =
      matches == 0 ? std::string("Search string not found")
                   : "Found " + ui::SignedNumber(matches) + " matches containing '" +
                         std::string(sites::TrimTrailingSpaces(SearchText(view))) + "'";
  ui::ShowMessage(ui, 6, 60, "Search Complete", 3, line);
}

}  // namespace

void RunFindForm(ui::UiContext& ui, sites::SiteState& state, ViewState& view) {
  state.choice_code = 0;
  ui::FormRun run;
  run.number = ui::kFormFind;
  run.name = "findform";
  run.data = std::span<uint8_t>(view.search_string);
  run.max_rows = kMaxRows;
  run.max_cols = kMaxCols;
  run.on_event = [&](int code, tk::Form&) {
    switch (code) {
      case tk::kEvAccept:
      case ui::kCmdFindGo:
        state.choice_code = 0;
        return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdFindCancel:
        state.choice_code = 1;
        return ui::FormStep::kClose;
      default:
        return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(ui, run);
}

void SearchSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode) {
  const int bound = state.record_count;
  int16_t current = 1;
  int matches = 0;
  while (current <= bound) {
    ReadForSearch(state, current);
    // The view reads other records into the buffer while a match is shown.
    const sites::SiteRecord record = state.record_buffer;
    int result = 0;
    if (mode == kAllFieldsMode) {
      for (const sites::Field field : sites::kAllFields) {
        result = MatchSite(ui, state, view, current, record.FieldView(field));
        if (result != 0) break;
      }
    } else if (mode >= 1 && mode <= sites::kFieldCount) {
      result = MatchSite(ui, state, view, current, record.FieldView(sites::kAllFields[mode - 1]));
    }
    if (result == 2) return;
    if (result == 1) ++matches;
    // The bound never exceeds the largest record number, so the pass ends
    // there instead of running the 16-bit number round.
    if (current == std::numeric_limits<int16_t>::max()) break;
    ++current;
  }
  ShowSummary(ui, view, matches);
}

int MatchSite(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current,
              std::string_view field_text) {
  if (!sites::FieldContains(field_text, SearchText(view))) return 0;
  return ViewRecord(ui, state, view, current) == kViewReturn ? 1 : 2;
}

}  // namespace view
