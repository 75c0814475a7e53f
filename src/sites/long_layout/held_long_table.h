// The open long-field file's table as the file's own bytes (long_table.h)
// with an index of where each site starts: a read checks the bytes once and
// keeps them, a rewrite writes them as they stand, and an edit changes the
// site's bytes and the index in place. The bytes take their memory from the
// memory resource given (the state's site memory: locked and wiped while the
// file is sealed), and Wipe clears them before they go.
//
// Views of sites (LongSiteView) point into the bytes: they hold until the
// next change of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <string>
#include <vector>

#include "platform/fill_free_allocator.h"
#include "platform/status.h"
#include "sites/long_layout/long_table.h"

namespace sites {

class HeldLongTable {
 public:
  // Grown without being zeroed: every resize is written over whole at once
  // (a read of the file, a site encoded, a splice).
  using Bytes = std::vector<uint8_t, platform::FillFreeAllocator<uint8_t>>;

  explicit HeldLongTable(std::pmr::memory_resource* memory);

  // The memory to take for a table of `length` bytes: some room beyond it,
  // so that the edits of a session seldom move the whole table (a move
  // costs a copy of it, and for a moment twice its memory).
  static size_t RoomFor(size_t length) { return length + length / 32 + 4096; }
  ~HeldLongTable();
  HeldLongTable(const HeldLongTable&) = delete;
  HeldLongTable& operator=(const HeldLongTable&) = delete;

  // Checks the file's bytes (every check of ParseLongTable) and holds them:
  // `bytes` is taken whole, its first `length` bytes the file (at most all of
  // them). On a refusal
  // the table is as it was and `bytes` is wiped.
  platform::Status Take(Bytes bytes, size_t length, const std::string& subject);
  // The table's bytes made from `table` (texts valid, counts within the
  // limits, as SerializeLongTable asks).
  void Assign(const LongTable& table);
  // The sites in `order` (indices into this table, each at most once), then
  // `tombstones`: the new bytes made in one pass into `into`, which is
  // wiped first, with room for `more` bytes after them (what the caller
  // adds next). This table is left as it is.
  void CopyInto(std::span<const uint32_t> order, std::span<const Tombstone> tombstones,
                HeldLongTable& into, size_t more = 0) const;
  // The sites whose bytes are `sites` (each one site's bytes as the layout
  // holds them), then `tombstones`: the new bytes made in one pass, the old
  // ones wiped first, with room for `more` bytes after them.
  void Gather(std::span<const std::span<const uint8_t>> sites,
              std::span<const Tombstone> tombstones, size_t more = 0);
  // A copy as values (for a merge or a conversion; the caller wipes it for a
  // sealed file).
  LongTable ToTable() const;
  // The bytes and the index as they stand (valid until the next change).
  LongTableView View() const { return {bytes(), starts_, TombstonesAt()}; }

  size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  // Site i, from 0.
  LongSiteView Site(size_t i) const { return ViewLongSite(bytes_.data() + starts_[i]); }
  // Site i's bytes as the file holds them.
  std::span<const uint8_t> SiteBytes(size_t i) const;
  size_t tombstone_count() const;
  Tombstone TombstoneAt(size_t t) const;
  std::vector<Tombstone> Tombstones() const;
  // The whole file's bytes; an empty table of no sites is its header alone.
  std::span<const uint8_t> bytes() const { return {bytes_.data(), bytes_.size()}; }

  // Site i's bytes replaced by `site` (valid texts); `previous`, when given,
  // is given the old bytes (to put back with ReplaceSiteBytes).
  void ReplaceSite(size_t i, const LongSite& site, Bytes* previous);
  // Site i's bytes replaced by bytes EncodeLongSite made.
  void ReplaceSiteBytes(size_t i, std::span<const uint8_t> site);
  // `site` added after the last (the caller keeps the count within the limit).
  void AppendSite(const LongSite& site);
  // Room for `more` bytes beyond the table's, so that the sites and
  // tombstones added next do not move it.
  void Reserve(size_t more);
  // `tombstones` added after the last one (the caller keeps the count
  // within the limit).
  void AppendTombstones(std::span<const Tombstone> tombstones);
  void RemoveLastSite();

  // The bytes wiped and let go; the table is then empty, without even a header.
  void Wipe();
  void swap(HeldLongTable& other) noexcept;

 private:
  void Reindex();
  void SetCounts();
  size_t TombstonesAt() const;
  void Splice(size_t at, size_t old_size, std::span<const uint8_t> with);

  Bytes bytes_;
  std::vector<uint32_t> starts_;
};

}  // namespace sites
