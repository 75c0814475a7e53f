/*
 * Merges tables whose sides may differ in layout. With DOS sides alone it hands their records to
 * MergeDosTables; otherwise LongSides turns the DOS ones into long tables, matches their ids to
 * the other sides' and gives MergeLongTables pointers to read. The converted tables belong to
 * LongSides and are wiped with it on return, while the merged table is wiped when its MergedTable
 * goes.
 */
#include "sites/merge_tables.h"

#include <cerrno>
#include <memory>

#include "platform/secure_memory.h"
#include "sites/layout_conversion.h"
#include "sites/merge_dos.h"
#include "sites/merge_long.h"
#include "sites/site_record.h"

namespace sites {

namespace {

void WipeTable(LongTable& table) {
  for (LongSite& site : table.sites) {
    for (std::string& text : site.fields) platform::WipeString(text);
  }
}

// The long tables of the three sides: the long ones as they are, the DOS
// ones turned into long ones that take the ids of the sites they share.
class LongSides {
 public:
  ~LongSides() {
    for (auto& table : converted_) {
      if (table) WipeTable(*table);
    }
  }

  platform::Status Make(const std::array<const MergeSide*, 3>& sides, LongTime now) {
    // One list per side, kept across its calls of AdoptKnownIds, so that a site given an id by one
    // table is passed over by the next.
    std::array<std::vector<bool>, 3> adopted;
    for (size_t i = 0; i < sides.size(); ++i) {
      const MergeSide* side = sides[i];
      if (!side) continue;
      if (side->layout == Layout::kLong) {
        // Until the last loop only long sides have a pointer here, which is how the adoption loop
        // tells them from converted ones.
        tables_[i] = side->table;
        continue;
      }
      converted_[i] = std::make_unique<LongTable>();
      if (platform::Status s =
              DosTableToLong(side->records, now, side->subject, converted_[i].get());
          !s.ok()) {
        return s;
      }
    }
    // Long tables lend their ids first, then the DOS tables turned before.
    for (size_t i = 0; i < sides.size(); ++i) {
      if (!converted_[i]) continue;
      for (size_t j = 0; j < sides.size(); ++j) {
        if (tables_[j]) AdoptKnownIds(*tables_[j], converted_[i].get(), &adopted[i]);
      }
      // Stops before i because the ids of later DOS tables may still change, and a site that
      // borrowed one would no longer match its twin.
      for (size_t j = 0; j < i; ++j) {
        if (converted_[j]) AdoptKnownIds(*converted_[j], converted_[i].get(), &adopted[i]);
      }
    }
    for (size_t i = 0; i < sides.size(); ++i) {
      if (converted_[i]) tables_[i] = converted_[i].get();
    }
    return {};
  }
  const LongTable* operator[](size_t i) const { return tables_[i]; }

 private:
  std::array<const LongTable*, 3> tables_{};
  std::array<std::unique_ptr<LongTable>, 3> converted_;
};

}  // namespace

MergedTable::~MergedTable() { WipeTable(table); }

platform::Status MergeTables(const MergeSide& ours, const MergeSide& theirs, const MergeSide* base,
                             LongTime now, MergedTable* merged) {
  // git gives an empty ancestor when the file has none (both sides added
  // it): a two-way merge, not one against a table without sites.
  if (base && base->records.empty() &&
      (!base->table || (base->table->sites.empty() && base->table->tombstones.empty()))) {
    // Dropped before the layouts are compared, so an empty long ancestor does not force two DOS
    // tables into the long layout.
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
  LongSides sides;
  if (platform::Status s = sides.Make({&ours, base, &theirs}, now); !s.ok()) return s;
  // MergeLongTables copies each site it keeps, so the result has its own texts when sides wipes
  // the converted tables. The slots run ours, base, theirs, but the call takes base last.
  if (platform::Status s = MergeLongTables(*sides[0], *sides[2], base ? sides[1] : nullptr,
                                           &merged->table, &merged->summary);
      !s.ok()) {
    return s;
  }
  merged->layout = Layout::kLong;
  merged->layout_changed = ours.layout == Layout::kDos;
  // The layout test comes first, so ours.table is read only when ours is long.
  merged->same_as_ours = !merged->layout_changed && merged->table == *ours.table;
  return {};
}

}  // namespace sites
