#include "view/search.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_field.h"
#include "sites/data_file.h"
#include "sites/matching/dos_record_scan.h"
#include "sites/matching/long_site_scan.h"
#include "sites/matching/site_matcher.h"
#include "sites/site_record.h"
#include "sites/site_table.h"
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
constexpr int kSearchField = 1;  // the form's text field

std::string_view SearchText(const ViewState& view) {
  return platform::BytesAsText(view.search_string);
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

// The fast path's scan of the fields the mode searches.
sites::DosRecordScan ScanOfMode(std::string_view search_string, int mode) {
  if (mode == kAllFieldsMode) return sites::DosRecordScan(search_string, std::nullopt);
  if (mode < 1 || mode > sites::kFieldCount) return sites::DosRecordScan::Nowhere(search_string);
  return sites::DosRecordScan(search_string, sites::kAllFields[static_cast<size_t>(mode - 1)]);
}

// The pass reads the data file in blocks, not one system call per site.
// Whatever the record view may have done to the file (edit, add, delete) is
// never seen through an old block: a block is used only while the data file
// is as it was when the block was read (its version). After a change the
// next block starts small and grows, so a pass whose views keep changing the
// file still reads little more than the table once.
class PassReader {
 public:
  PassReader(sites::SiteState& state, sites::DosRecordScan& quick)
      : state_(state), quick_(quick), block_(&state.site_memory) {}

  // The bytes of record n, or null when n lies beyond the count or the
  // block cannot be read (the caller then reads the record by itself).
  const uint8_t* Record(int n) {
    if (n < 1 || n > state_.record_count) return nullptr;
    if (held_ > 0 && state_.data_file->version() != version_) {
      held_ = 0;
      want_ = kFirstBlock;
    }
    if (n < first_ || n >= first_ + held_) {
      if (!Fill(n)) return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(block_.data()) +
           static_cast<size_t>(n - first_) * sites::kRecordSize;
  }

  // The first record from n on (n just returned by Record) that may match,
  // or the first record past the block when none of the block may. The
  // record view may have moved the pass back (B, Home) past candidates
  // already passed: those are found again, never skipped.
  int NextCandidate(int n) {
    if (next_candidate_ > 0 && first_ + candidates_[next_candidate_ - 1] >= n) {
      next_candidate_ =
          static_cast<size_t>(std::lower_bound(candidates_.begin(), candidates_.end(), n - first_) -
                              candidates_.begin());
    }
    while (next_candidate_ < candidates_.size() && first_ + candidates_[next_candidate_] < n) {
      ++next_candidate_;
    }
    return next_candidate_ < candidates_.size() ? first_ + candidates_[next_candidate_]
                                                : first_ + held_;
  }

 private:
  static constexpr int kFirstBlock = 16;
  static constexpr int kLargestBlock = 512;  // about 100 KB

  bool Fill(int n) {
    const int count = std::min(want_, state_.record_count - n + 1);
    block_.resize(static_cast<size_t>(count) * sites::kRecordSize);
    held_ = 0;
    if (!state_.data_file
             ->ReadRecords(static_cast<uint64_t>(n), static_cast<uint64_t>(count),
                           std::span<char>(block_))
             .ok()) {
      return false;
    }
    first_ = n;
    held_ = count;
    version_ = state_.data_file->version();
    want_ = std::min(want_ * 2, kLargestBlock);
    // Every site of the block that may match is found now, while the block
    // is in the processor's cache from its read: the record view shown for
    // a match draws a whole screen, after which the rest of the block would
    // come from memory again, match after match.
    quick_.Prepare(block_.data(), count);
    candidates_.clear();
    next_candidate_ = 0;
    for (int c = quick_.FirstCandidate(0); c < count; c = quick_.FirstCandidate(c + 1)) {
      candidates_.push_back(c);
    }
    return true;
  }

  sites::SiteState& state_;
  sites::DosRecordScan& quick_;
  std::pmr::vector<char> block_;  // in the site memory
  int first_ = 1;
  int held_ = 0;
  std::vector<int> candidates_;  // the block's sites that may match, by index
  size_t next_candidate_ = 0;    // the first of them not yet passed
  int want_ = kLargestBlock;
  uint64_t version_ = 0;  // the data file's, when the block was read
};

// Shows the matching site; 1 when the user goes on with the pass, 2 when
// the view was left for good.
int ShowMatch(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current) {
  return ViewRecord(ui, state, view, current) == kViewReturn ? 1 : 2;
}

void ShowSummary(ui::UiContext& ui, const ViewState& view, int matches,
                 sites::Layout layout = sites::Layout::kDos) {
  const std::string line =
      matches == 0 ? std::string("Search string not found")
                   : "Found " + ui::SignedNumber(matches) + " matches containing '" +
                         std::string(sites::TrimTrailingSpaces(SearchString(view, layout))) + "'";
  if (layout == sites::Layout::kDos) {
    ui::ShowMessage(ui, 6, 60, "Search Complete", 3, line);
    return;
  }
  ui::MessageWindow window(ui, 6, 60, "Search Complete");
  window.WriteCentredUtf8(3, line);
  window.WriteCentred(4, ui::kPressAnyKey);
  window.WaitAnyKey();
}

// Whether long site n holds the text in a field the mode searches; a site
// deleted from the view during the pass (n beyond the table) holds nothing.
bool LongSiteMatches(const sites::SiteState& state, int n, int mode,
                     const sites::TextMatcher& matcher) {
  if (n < 1 || static_cast<size_t>(n) > state.long_table.size()) return false;
  const sites::LongSiteView site = state.long_table.Site(static_cast<size_t>(n) - 1);
  if (mode == kAllFieldsMode) {
    return std::any_of(site.fields.begin(), site.fields.end(),
                       [&](std::string_view text) { return matcher.FoundIn(text); });
  }
  if (mode < 1 || mode > sites::kFieldCount) return false;
  return matcher.FoundIn(site.fields[static_cast<size_t>(mode - 1)]);
}

// Whether long site n may hold the text (long_site_scan.h); a site
// deleted from the view during the pass is left to LongSiteMatches.
bool QuickTestPasses(const sites::SiteState& state, int n, const sites::LongSiteScan& quick) {
  if (!quick.usable() || n < 1 || static_cast<size_t>(n) > state.long_table.size()) return true;
  const std::span<const uint8_t> site = state.long_table.SiteBytes(static_cast<size_t>(n) - 1);
  const std::string_view texts(reinterpret_cast<const char*>(site.data()), site.size());
  return quick.MayMatch(texts.substr(sites::kLongSiteFixedSize));
}

// The pass over a long-field file: its table is in memory, so each site is
// looked at as it now stands there, whatever the record view changed since
// the pass began. The record buffer, a DOS record, is left alone.
void SearchLongSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode) {
  const int bound = state.record_count;
  const sites::TextMatcher matcher(sites::Layout::kLong, view.search_utf8);
  // The quick test rules out the sites whose texts cannot hold the string
  // before any field of theirs is folded.
  const sites::LongSiteScan quick(matcher);
  int16_t current = 1;
  int matches = 0;
  while (current <= bound) {
    if (QuickTestPasses(state, current, quick) && LongSiteMatches(state, current, mode, matcher)) {
      const int result = ShowMatch(ui, state, view, current);
      if (result == 2) return;
      ++matches;
    }
    if (current == std::numeric_limits<int16_t>::max()) break;
    ++current;
  }
  ShowSummary(ui, view, matches, sites::Layout::kLong);
}

}  // namespace

std::string_view SearchString(const ViewState& view, sites::Layout layout) {
  return layout == sites::Layout::kLong ? std::string_view(view.search_utf8) : SearchText(view);
}

int RunFindForm(ui::UiContext& ui, ViewState& view, sites::Layout layout) {
  ui::FormRun run;
  run.number = ui::kFormFind;
  run.name = "findform";
  run.data = std::span<uint8_t>(view.search_string);
  run.max_rows = kMaxRows;
  run.max_cols = kMaxCols;
  if (layout == sites::Layout::kLong) {
    run.setup = [&view](tk::Form& form) {
      form.BindText(kSearchField, &view.search_utf8, kLongSearchChars);
    };
  }
  return ui::RunOkCancelForm(ui, run, ui::kCmdFindGo, ui::kCmdFindCancel) ? kFindGo : kFindCancel;
}

void SearchSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode) {
  if (sites::LayoutOf(state) == sites::Layout::kLong) {
    SearchLongSites(ui, state, view, mode);
    return;
  }
  const int bound = state.record_count;
  sites::DosRecordScan quick = ScanOfMode(SearchText(view), mode);
  PassReader reader(state, quick);
  // The record buffer ends as a pass reading every site into it leaves it:
  // holding the last site read, unless a view came after that read.
  const uint8_t* last_read = nullptr;
  int16_t current = 1;
  int matches = 0;
  while (current <= bound) {
    const uint8_t* bytes = reader.Record(current);
    const bool from_block = bytes != nullptr;
    if (bytes == nullptr) {
      ReadForSearch(state, current);
      bytes = state.record_buffer.bytes.data();
    } else if (const int next = reader.NextCandidate(current); next != current) {
      // None of the sites up to the next one that may match can: the pass
      // goes on there, the last of them being the last site it read.
      last_read = reader.Record(next - 1);
      if (next > std::numeric_limits<int16_t>::max()) break;
      current = static_cast<int16_t>(next);
      continue;
    }
    last_read = bytes;
    std::copy_n(bytes, sites::kRecordSize, state.record_buffer.bytes.begin());
    int result = 0;
    if (from_block && quick.exact()) {
      // The quick test found the string inside a searched field already:
      // testing each field again was most of the pass's work for a match.
      result = ShowMatch(ui, state, view, current);
    } else {
      // The view reads other records into the buffer while a match is shown.
      const sites::SiteRecord record = state.record_buffer;
      if (mode == kAllFieldsMode) {
        for (const sites::Field field : sites::kAllFields) {
          result = MatchSite(ui, state, view, current, record.FieldView(field));
          if (result != 0) break;
        }
      } else if (mode >= 1 && mode <= sites::kFieldCount) {
        result = MatchSite(ui, state, view, current, record.FieldView(sites::kAllFields[mode - 1]));
      }
    }
    if (result == 2) return;
    if (result == 1) {
      ++matches;
      last_read = nullptr;
    }
    // The bound never exceeds the largest record number, so the pass ends
    // there instead of running the 16-bit number round.
    if (current == std::numeric_limits<int16_t>::max()) break;
    ++current;
  }
  if (last_read != nullptr && last_read != state.record_buffer.bytes.data()) {
    std::copy_n(last_read, sites::kRecordSize, state.record_buffer.bytes.begin());
  }
  ShowSummary(ui, view, matches);
}

int MatchSite(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current,
              std::string_view field_text) {
  if (!sites::FieldContains(field_text, SearchText(view))) return 0;
  return ShowMatch(ui, state, view, current);
}

}  // namespace view
