// One merge of two tables (three with a git merge's common ancestor),
// whatever their layouts. Two DOS tables merge as DOS tables (merge_dos.h);
// when any of them is a long-field table the DOS ones are turned into long
// ones as the layout conversion does, a site equal in all six texts to one
// of a long table taking its id and times, and the long tables merge by id
// (merge_long.h). The result is then in the long-field layout.
#pragma once

#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"
#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/long_table.h"
#include "sites/merge/merge_summary.h"
#include "sites/site.h"

namespace sites {

// One table to merge, borrowed from its caller.
struct MergeSide {
  Layout layout = Layout::kDos;
  std::span<const uint8_t> records;  // DOS: whole 192-byte records
  // long: the table's checked bytes where they lie, or (when `table` is
  // set) the table as values, which the merge lays out as bytes first
  LongTableView bytes;
  const LongTable* table = nullptr;
  std::string subject;  // the file's name as messages show it
};

struct MergedTable {
  Layout layout = Layout::kDos;
  // DOS: each merged record (192 bytes) where it lies in one of the sides,
  // which must outlive this.
  std::vector<const uint8_t*> records;
  HeldLongTable table;      // long, in the memory given
  std::vector<int> marked;  // the sites (from 1) to mark: kept twice
  MergeSummary summary;
  // The result is the data file's table as it was: nothing to write.
  bool same_as_ours = false;
  // The data file was a DOS file and the result is a long-field table.
  bool layout_changed = false;

  // `memory` holds the merged long table and the long tables the merge
  // lays out on the way (the state's site memory for a sealed file); each
  // is wiped when let go.
  explicit MergedTable(std::pmr::memory_resource* in = std::pmr::new_delete_resource())
      : table(in), memory(in) {}
  MergedTable(const MergedTable&) = delete;
  MergedTable& operator=(const MergedTable&) = delete;

  std::pmr::memory_resource* memory;
};

// Merges `theirs` into `ours` (with `base` when not null); `now` is the
// created and changed time of DOS sites turned into long ones. Fails
// (nothing merged) when the result would hold more than 32,767 sites.
platform::Status MergeTables(const MergeSide& ours, const MergeSide& theirs, const MergeSide* base,
                             LongTime now, MergedTable* merged);

}  // namespace sites
