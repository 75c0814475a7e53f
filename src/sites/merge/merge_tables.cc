/*
 * Merges two tables, or three with a common ancestor, by one of two routes. When every side is
 * DOS, the records are merged directly and the result points into the sides' own bytes. Otherwise
 * LongSides first brings each side to a long-field view, lending ids so that equal sites match,
 * and the merge by id fills the result's table. Both routes end by telling whether the result
 * equals ours.
 */
#include "sites/merge/merge_tables.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/secure_memory.h"
#include "sites/long_layout/layout_conversion.h"
#include "sites/merge/merge_dos.h"
#include "sites/merge/merge_long.h"
#include "sites/site_record.h"

namespace sites {

namespace {

void WipeTable(LongTable& table) {
  for (LongSite& site : table.sites) {
    for (std::string& text : site.fields) platform::WipeString(text);
  }
}

// The long tables of the three sides as bytes: the long ones where they
// lie, the DOS ones turned into long ones that take the ids of the sites
// they share, laid out in `memory`.
class LongSides {
 public:
  explicit LongSides(std::pmr::memory_resource* memory) : memory_(memory) {}

  platform::Status Make(const std::array<const MergeSide*, 3>& sides, LongTime now) {
    for (size_t i = 0; i < sides.size(); ++i) {
      const MergeSide* side = sides[i];
      if (side && side->layout == Layout::kLong) {
        if (side->table) {
          LayOut(i, *side->table);
        } else {
          views_[i] = side->bytes;
        }
      }
    }
    // Long tables lend their ids first, then the DOS tables turned before.
    std::array<bool, 3> long_side{};
    for (size_t i = 0; i < sides.size(); ++i) {
      long_side[i] = sides[i] && sides[i]->layout == Layout::kLong;
    }
    for (size_t i = 0; i < sides.size(); ++i) {
      const MergeSide* side = sides[i];
      if (!side || long_side[i]) continue;
      LongTable converted;
      // Declared after converted, so it is destroyed first and wipes the texts while the strings
      // still exist, on the failure return too.
      struct Wiped {
        LongTable& table;
        ~Wiped() { WipeTable(table); }
      } wiped{converted};
      if (platform::Status s = DosTableToLong(side->records, now, side->subject, &converted);
          !s.ok()) {
        return s;
      }
      std::vector<bool> adopted;
      for (size_t j = 0; j < sides.size(); ++j) {
        if (long_side[j]) AdoptKnownIds(views_[j], &converted, &adopted);
      }
      // Only earlier DOS sides have a view with settled ids. With ours long and the others DOS,
      // base borrows from ours, then theirs from ours and base, so a site that ours deleted still
      // has one id in base and theirs.
      for (size_t j = 0; j < i; ++j) {
        if (sides[j] && !long_side[j]) AdoptKnownIds(views_[j], &converted, &adopted);
      }
      LayOut(i, converted);
    }
    return {};
  }
  // Never null, even for an absent side, so the caller itself must pass null for a missing base.
  const LongTableView* operator[](size_t i) const { return &views_[i]; }

 private:
  void LayOut(size_t i, const LongTable& table) {
    held_[i] = std::make_unique<HeldLongTable>(memory_);
    held_[i]->Assign(table);
    views_[i] = held_[i]->View();
  }

  std::pmr::memory_resource* memory_;
  std::array<LongTableView, 3> views_{};
  std::array<std::unique_ptr<HeldLongTable>, 3> held_;
};

bool SameBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

platform::Status MergeTables(const MergeSide& ours, const MergeSide& theirs, const MergeSide* base,
                             LongTime now, MergedTable* merged) {
  // git gives an empty ancestor when the file has none (both sides added
  // it): a two-way merge, not one against a table without sites.
  if (base && base->records.empty() &&
      (base->table ? base->table->sites.empty() && base->table->tombstones.empty()
                   : base->bytes.size() == 0 && base->bytes.tombstone_count() == 0)) {
    // Done before the layouts are looked at, so an empty long base does not turn two DOS tables
    // into a long one. A base with tombstones alone still counts.
    base = nullptr;
  }
  const bool all_dos = ours.layout == Layout::kDos && theirs.layout == Layout::kDos &&
                       (!base || base->layout == Layout::kDos);
  if (all_dos) {
    DosMerge dos = MergeDosTables(ours.records, theirs.records, base ? &base->records : nullptr);
    if (dos.records.size() > kMaxLongSites) {
      return platform::Status::Failure(platform::ErrorKind::kRefused, EFBIG,
                                       "The merged table would hold " +
                                           std::to_string(dos.records.size()) +
                                           " sites, more than 32,767; nothing was merged");
    }
    merged->layout = Layout::kDos;
    // Equal sizes also keep the loop inside ours: 3 merged records need 3 * 192 = 576 bytes.
    merged->same_as_ours = dos.records.size() * kRecordSize == ours.records.size();
    for (size_t i = 0; merged->same_as_ours && i < dos.records.size(); ++i) {
      const uint8_t* record = ours.records.data() + i * kRecordSize;
      merged->same_as_ours =
          dos.records[i] == record || std::equal(record, record + kRecordSize, dos.records[i]);
    }
    merged->records = std::move(dos.records);
    merged->marked = std::move(dos.marked);
    merged->summary = std::move(dos.summary);
    return {};
  }
  LongSides sides(merged->memory);
  // Base stands before theirs so that theirs can borrow its ids; the indexes below follow: 0 ours,
  // 1 base, 2 theirs.
  if (platform::Status s = sides.Make({&ours, base, &theirs}, now); !s.ok()) return s;
  if (platform::Status s = MergeLongTables(*sides[0], *sides[2], base ? sides[1] : nullptr,
                                           &merged->table, &merged->summary);
      !s.ok()) {
    return s;
  }
  merged->layout = Layout::kLong;
  merged->layout_changed = ours.layout == Layout::kDos;
  // A DOS ours was converted, so sides[0] is not what its file holds and is not compared.
  merged->same_as_ours =
      !merged->layout_changed && SameBytes(merged->table.bytes(), sides[0]->bytes);
  return {};
}

}  // namespace sites
