#include "sites/site_edits.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/secure_memory.h"
#include "sites/data_file.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/long_layout/long_sort_order.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_table.h"
#include "sites/sort_order.h"
#include "sites/table_block.h"

namespace sites {

namespace {

platform::Status TableFull() {
  return platform::Status::Failure(platform::ErrorKind::kSystem, EFBIG,
                                   "The table is full (32,767 sites)");
}

// The site as the long file will hold it: a DOS site's bytes as their code
// page 437 glyphs. Refuses text a long field cannot hold, since a file
// written with it would not open again.
platform::Status AsLongSite(const Site& site, LongSite* out) {
  *out = LongFromSite(site);
  for (int f = 0; f < kFieldCount; ++f) {
    const Field field = static_cast<Field>(f);
    std::string& text = out->Text(field);
    if (site.layout == Layout::kDos) text = DosFieldToLong(text);
    const TextFault fault = CheckLongText(text, LongFieldLimit(field));
    if (fault != TextFault::kFine) {
      return platform::Status::Failure(platform::ErrorKind::kRefused, EINVAL,
                                       MessageFieldName(field) + " " +
                                           std::string(TextFaultText(fault)) +
                                           "; nothing was saved");
    }
  }
  return {};
}

void Wipe(LongSite& site) {
  for (std::string& text : site.fields) platform::WipeString(text);
}

platform::Status SaveEditedLongSite(SiteState& state, int record, const Site& site) {
  LongSite saved;
  platform::Status checked = AsLongSite(site, &saved);
  if (checked.ok()) {
    Site edited = SiteFromLong(saved);
    checked = WriteSite(state, record, edited);
    for (std::string& text : edited.fields) platform::WipeString(text);
  }
  Wipe(saved);
  return checked;
}

// The site and the sort go in one rewrite, as on a DOS file.
platform::Status AddLongSite(SiteState& state, const Site& site) {
  LongSite added;
  platform::Status made = AsLongSite(site, &added);
  if (made.ok()) made = StampNewLongSite(added, NowForSites());
  if (!made.ok()) {
    Wipe(added);
    return made;
  }
  // Added to the held table for as long as the new bytes take to make.
  HeldLongTable& held = state.long_table;
  held.AppendSite(added);
  Wipe(added);
  const std::vector<uint32_t> order = LongSortOrder(held, &state.site_memory);
  HeldLongTable table(&state.site_memory);
  held.CopyInto(order, held.Tombstones(), table);
  held.RemoveLastSite();
  return RewriteLongTable(state, table);
}

// The record buffer added to the DOS table and the table sorted in one
// rewrite: a failure leaves the old table whole, never a table with a
// stray half record.
// In the memory made ready for a sort, room for the new site included; that
// memory is free again on return, and made ready again for a table that has
// grown past it.
platform::Status AddDosRecord(SiteState& state) {
  std::pmr::memory_resource* memory = state.site_memory.TableMemory();
  platform::Status added;
  {
    SiteBytes table(memory);
    table.reserve((static_cast<size_t>(state.record_count) + 1) * kRecordSize);
    added = ReadTable(state, table);
    if (added.ok()) {
      AppendRecord(state.record_buffer, table);
      SortRecordBlock(table, memory);
      added = RewriteTable(state, table);
    }
  }
  PrepareSortMemory(state);
  return added;
}

}  // namespace

platform::Status SaveEditedSite(SiteState& state, int record, const Site& site) {
  // Only an existing record is overwritten; anything else would leave a gap
  // of unwritten bytes in the table.
  if (record < 1 || record > state.record_count) return {};
  if (state.layout == Layout::kLong) return SaveEditedLongSite(state, record, site);
  state.record_buffer = RecordFromSite(site);
  return SaveEditedSite(state, record);
}

platform::Status SaveEditedSite(SiteState& state, int record) {
  if (record < 1 || record > state.record_count) return {};
  if (state.layout == Layout::kLong) {
    return SaveEditedLongSite(state, record, SiteFromRecord(state.record_buffer));
  }
  // The record goes back in its place, but through a rewrite of the whole
  // table like every other change: a record written over in the file itself
  // is never flushed (a write-back failure would go unreported and a power
  // cut could lose or tear it), and a flush that fails would leave no telling
  // which version the disk holds.
  SiteBytes table(state.site_memory.TableMemory());
  if (platform::Status read = ReadTable(state, table); !read.ok()) return read;
  const size_t at = static_cast<size_t>(record - 1) * kRecordSize;
  std::copy(state.record_buffer.bytes.begin(), state.record_buffer.bytes.end(),
            table.begin() + static_cast<std::ptrdiff_t>(at));
  return RewriteTable(state, table);
}

platform::Status AddSite(SiteState& state, const Site& site) {
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count >= kMaxRecords) return TableFull();
  if (state.layout == Layout::kLong) return AddLongSite(state, site);
  state.record_buffer = RecordFromSite(site);
  return AddDosRecord(state);
}

platform::Status AddSite(SiteState& state) {
  if (platform::Status reopened = ReopenDataFile(state); !reopened.ok()) return reopened;
  if (state.record_count >= kMaxRecords) return TableFull();
  if (state.layout == Layout::kLong) return AddLongSite(state, SiteFromRecord(state.record_buffer));
  return AddDosRecord(state);
}

}  // namespace sites
