/*
 * Keeps a site table as one run of bytes (header, sites, then tombstones) beside a vector of the
 * offsets at which the sites start. Take, Assign and Gather replace both as a whole; single edits
 * splice or append bytes, then bring the offsets and, when a count changes, the header back in
 * step. Where the tombstones begin is not stored but found from the last site's offset and length,
 * so the offsets must be right before the counts are written.
 */
#include "sites/long_layout/held_long_table.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/secure_memory.h"

namespace sites {

HeldLongTable::HeldLongTable(std::pmr::memory_resource* memory) : bytes_(memory) {}

HeldLongTable::~HeldLongTable() { Wipe(); }

platform::Status HeldLongTable::Take(Bytes bytes, size_t length, const std::string& subject) {
  // A length past the bytes would have the checks read beyond them.
  length = std::min(length, bytes.size());
  // Indexed into locals, so that a refusal leaves the held bytes and offsets untouched.
  std::vector<uint32_t> starts;
  size_t tombstones_at = 0;
  platform::Status indexed = IndexLongTable(std::span<const uint8_t>(bytes.data(), length), subject,
                                            &starts, &tombstones_at);
  if (!indexed.ok()) {
    platform::WipeMemory(bytes.data(), bytes.size());
    return indexed;
  }
  // Cleared before the resize, which only moves the end and would leave these bytes in the kept
  // memory.
  if (length < bytes.size()) platform::WipeMemory(bytes.data() + length, bytes.size() - length);
  bytes.resize(length);
  Wipe();
  bytes_ = std::move(bytes);
  starts_ = std::move(starts);
  return {};
}

void HeldLongTable::Assign(const LongTable& table) {
  Wipe();
  const size_t size = LongTableSize(table);
  bytes_.reserve(RoomFor(size));
  bytes_.resize(size);
  SerializeLongTableInto(table, reinterpret_cast<char*>(bytes_.data()));
  // Reads the site count and lengths out of the bytes just written, so it comes last.
  Reindex();
}

// The spans gathered here point into this table's bytes, so `into` must be another table: Gather
// wipes it before it reads them.
void HeldLongTable::CopyInto(std::span<const uint32_t> order, std::span<const Tombstone> tombstones,
                             HeldLongTable& into, size_t more) const {
  std::vector<std::span<const uint8_t>> sites;
  sites.reserve(order.size());
  for (const uint32_t i : order) sites.push_back(SiteBytes(i));
  into.Gather(sites, tombstones, more);
}

void HeldLongTable::Gather(std::span<const std::span<const uint8_t>> sites,
                           std::span<const Tombstone> tombstones, size_t more) {
  Wipe();
  size_t size = kLongHeaderSize + tombstones.size() * kLongTombstoneSize;
  for (const std::span<const uint8_t> site : sites) size += site.size();
  // Filled by appending: fresh memory is touched once, not zeroed first.
  bytes_.reserve(more > 0 ? size + more : RoomFor(size));
  starts_.reserve(sites.size());
  // One scratch piece serves the header and then each tombstone, so it has the larger of the two
  // sizes.
  uint8_t piece[std::max(kLongHeaderSize, kLongTombstoneSize)];
  EncodeLongHeader(sites.size(), tombstones.size(), piece);
  bytes_.insert(bytes_.end(), piece, piece + kLongHeaderSize);
  for (const std::span<const uint8_t> site : sites) {
    // The offset is taken before the site is appended: the first is kLongHeaderSize.
    starts_.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_.insert(bytes_.end(), site.begin(), site.end());
  }
  for (const Tombstone& tombstone : tombstones) {
    EncodeTombstone(tombstone, piece);
    bytes_.insert(bytes_.end(), piece, piece + kLongTombstoneSize);
  }
}

LongTable HeldLongTable::ToTable() const {
  LongTable table;
  table.sites.reserve(size());
  for (size_t i = 0; i < size(); ++i) table.sites.push_back(LongSiteFromView(Site(i)));
  table.tombstones = Tombstones();
  return table;
}

std::span<const uint8_t> HeldLongTable::SiteBytes(size_t i) const {
  const uint8_t* start = bytes_.data() + starts_[i];
  return {start, LongSiteSize(start)};
}

size_t HeldLongTable::TombstonesAt() const {
  // With no sites the tombstones follow the header; a wiped table has no header either, and the
  // smaller value, 0, makes its tombstone count 0.
  if (starts_.empty()) return std::min(bytes_.size(), kLongHeaderSize);
  const size_t last = starts_.back();
  return last + LongSiteSize(bytes_.data() + last);
}

// Counted from the bytes left after the last site, not read from the header, which SetCounts fills
// from this.
size_t HeldLongTable::tombstone_count() const {
  return (bytes_.size() - TombstonesAt()) / kLongTombstoneSize;
}

Tombstone HeldLongTable::TombstoneAt(size_t t) const {
  return DecodeTombstone(bytes_.data() + TombstonesAt() + t * kLongTombstoneSize);
}

std::vector<Tombstone> HeldLongTable::Tombstones() const {
  std::vector<Tombstone> tombstones(tombstone_count());
  const uint8_t* p = bytes_.data() + TombstonesAt();
  for (Tombstone& tombstone : tombstones) {
    tombstone = DecodeTombstone(p);
    p += kLongTombstoneSize;
  }
  return tombstones;
}

// Puts `with` in place of `old_size` bytes at `at`; the caller mends the offsets, and `with` must
// lie outside this table. Of 100 bytes, 10 at 40 replaced by 25: the size grows to 115 first, then
// the 50-byte tail moves from 50 to 65. Replaced by 4, the tail moves to 44 and the bytes from 94
// on are wiped.
void HeldLongTable::Splice(size_t at, size_t old_size, std::span<const uint8_t> with) {
  const size_t tail = bytes_.size() - at - old_size;
  if (with.size() > old_size) {
    const size_t size = bytes_.size() + with.size() - old_size;
    if (size > bytes_.capacity()) bytes_.reserve(RoomFor(size));
    bytes_.resize(size);
  }
  // Taken only now, since growing may have moved the bytes.
  uint8_t* base = bytes_.data();
  std::memmove(base + at + with.size(), base + at + old_size, tail);
  if (!with.empty()) std::memcpy(base + at, with.data(), with.size());
  if (with.size() < old_size) {
    // The vacated end keeps the memory: it keeps no text.
    const size_t size = at + with.size() + tail;
    platform::WipeMemory(base + size, bytes_.size() - size);
    bytes_.resize(size);
  }
}

void HeldLongTable::ReplaceSite(size_t i, const LongSite& site, Bytes* previous) {
  Bytes encoded(bytes_.get_allocator().resource());
  encoded.resize(EncodedLongSiteSize(site));
  EncodeLongSite(site, encoded.data());
  if (previous != nullptr) {
    const std::span<const uint8_t> old = SiteBytes(i);
    previous->assign(old.begin(), old.end());
  }
  ReplaceSiteBytes(i, encoded);
  platform::WipeMemory(encoded.data(), encoded.size());
}

void HeldLongTable::ReplaceSiteBytes(size_t i, std::span<const uint8_t> site) {
  // Read before the splice, which overwrites the lengths it is worked out from.
  const size_t old_size = SiteBytes(i).size();
  Splice(starts_[i], old_size, site);
  // Signed, as a site may shrink: from 80 bytes to 70, a later start of 500 becomes 490.
  const auto delta = static_cast<int64_t>(site.size()) - static_cast<int64_t>(old_size);
  for (size_t j = i + 1; j < starts_.size(); ++j) {
    starts_[j] = static_cast<uint32_t>(starts_[j] + delta);
  }
}

void HeldLongTable::AppendSite(const LongSite& site) {
  if (bytes_.size() < kLongHeaderSize) {
    bytes_.resize(kLongHeaderSize);
    EncodeLongHeader(0, 0, bytes_.data());
  }
  const size_t at = TombstonesAt();
  const size_t size = EncodedLongSiteSize(site);
  if (at == bytes_.size()) {
    // No tombstones after it: written where it goes.
    if (at + size > bytes_.capacity()) bytes_.reserve(RoomFor(at + size));
    bytes_.resize(at + size);
    EncodeLongSite(site, bytes_.data() + at);
  } else {
    Bytes encoded(bytes_.get_allocator().resource());
    encoded.resize(size);
    EncodeLongSite(site, encoded.data());
    Splice(at, 0, encoded);
    platform::WipeMemory(encoded.data(), encoded.size());
  }
  // The new offset goes in before SetCounts, which would otherwise count the new site's bytes as
  // tombstones.
  starts_.push_back(static_cast<uint32_t>(at));
  SetCounts();
}

void HeldLongTable::Reserve(size_t more) {
  if (bytes_.size() + more > bytes_.capacity()) bytes_.reserve(bytes_.size() + more);
}

void HeldLongTable::AppendTombstones(std::span<const Tombstone> tombstones) {
  if (tombstones.empty()) return;
  if (bytes_.size() < kLongHeaderSize) {
    bytes_.resize(kLongHeaderSize);
    EncodeLongHeader(0, 0, bytes_.data());
  }
  const size_t at = bytes_.size();
  const size_t size = at + tombstones.size() * kLongTombstoneSize;
  if (size > bytes_.capacity()) bytes_.reserve(RoomFor(size));
  bytes_.resize(size);
  for (size_t t = 0; t < tombstones.size(); ++t) {
    EncodeTombstone(tombstones[t], bytes_.data() + at + t * kLongTombstoneSize);
  }
  SetCounts();
}

void HeldLongTable::RemoveLastSite() {
  if (starts_.empty()) return;
  const size_t at = starts_.back();
  Splice(at, LongSiteSize(bytes_.data() + at), {});
  // Dropped before SetCounts, which looks for the tombstones after the last offset left.
  starts_.pop_back();
  SetCounts();
}

void HeldLongTable::SetCounts() {
  EncodeLongHeader(starts_.size(), tombstone_count(), bytes_.data());
}

void HeldLongTable::Reindex() {
  starts_.clear();
  if (bytes_.size() < kLongHeaderSize) return;
  // Four bytes, least significant first: 44, 1, 0, 0 give 300 sites.
  const uint8_t* count = bytes_.data() + 24;
  const uint32_t sites = count[0] | (count[1] << 8) | (count[2] << 16) | (uint32_t{count[3]} << 24);
  starts_.reserve(sites);
  size_t at = kLongHeaderSize;
  for (uint32_t i = 0; i < sites; ++i) {
    starts_.push_back(static_cast<uint32_t>(at));
    at += LongSiteSize(bytes_.data() + at);
  }
}

void HeldLongTable::Wipe() {
  // The whole capacity, not just the size, so the spare room is cleared too.
  platform::WipeMemory(bytes_.data(), bytes_.capacity());
  // Swapping with an empty vector on the same memory resource gives the memory back, where clear()
  // would keep it.
  Bytes(bytes_.get_allocator().resource()).swap(bytes_);
  starts_.clear();
  starts_.shrink_to_fit();
}

void HeldLongTable::swap(HeldLongTable& other) noexcept {
  bytes_.swap(other.bytes_);
  starts_.swap(other.starts_);
}

}  // namespace sites
