// The long-field layout of the table as bytes (docs/long-field-layout.md):
// a 32-byte header, then each site as its id, two times, six byte lengths
// and six UTF-8 texts, then the tombstones of deleted sites. All numbers are
// little-endian. The same bytes are a plain file's contents or an encrypted
// file's sealed payload; the magic tells them from a run of DOS records.
//
//   offset size  field
//        0    8  magic 1A 4C 56 4C 4F 4E 47 0A ("\x1aLVLONG\n")
//        8    2  version, 1
//       10    2  fields per site, 6
//       12   12  the six field limits in characters (u16 each)
//       24    4  number of sites, at most 32,767
//       28    4  number of tombstones, at most 65,535
//       32       the sites, then the tombstones, then nothing
//
// Parsing checks every length against what is left before it reads, so a
// damaged or hostile file is refused without reading past its end or
// allocating more than its own size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "sites/site_record.h"

namespace sites {

inline constexpr std::array<uint8_t, 8> kLongMagic = {0x1A, 'L', 'V', 'L', 'O', 'N', 'G', 0x0A};
inline constexpr uint16_t kLongVersion = 1;
inline constexpr size_t kLongHeaderSize = 32;
// id, created, changed, six lengths
inline constexpr size_t kLongSiteFixedSize = 16 + 8 + 8 + 2 * kFieldCount;
inline constexpr size_t kLongTombstoneSize = 16 + 8;
inline constexpr uint32_t kMaxLongSites = 32767;
inline constexpr uint32_t kMaxTombstones = 65535;

// The most characters (Unicode scalar values, not bytes) each field holds,
// in record order.
inline constexpr std::array<uint16_t, kFieldCount> kLongFieldLimits = {255, 2048, 64,
                                                                       255, 255,  1024};
constexpr uint16_t LongFieldLimit(Field field) { return kLongFieldLimits[static_cast<int>(field)]; }

// The longest file the layout allows (each character is at most four bytes):
// a reader may refuse a longer one before it reads it.
inline constexpr uint64_t kMaxLongTableSize = [] {
  uint64_t characters = 0;
  for (const uint16_t limit : kLongFieldLimits) characters += limit;
  return kLongHeaderSize + uint64_t{kMaxLongSites} * (kLongSiteFixedSize + 4 * characters) +
         uint64_t{kMaxTombstones} * kLongTombstoneSize;
}();

using SiteId = std::array<uint8_t, 16>;

// Unix time in nanoseconds (UTC), as every time in the layout is kept.
using LongTime = int64_t;

struct LongSite {
  SiteId id{};
  LongTime created = 0;
  LongTime changed = 0;
  // UTF-8 in NFC, no control characters, each within its limit; in record
  // order (Field's value is the index).
  std::array<std::string, kFieldCount> fields;

  const std::string& Text(Field field) const { return fields[static_cast<int>(field)]; }
  std::string& Text(Field field) { return fields[static_cast<int>(field)]; }
  bool operator==(const LongSite&) const = default;
};

// A site deleted at `deleted`, kept so that a merge does not bring it back.
struct Tombstone {
  SiteId id{};
  LongTime deleted = 0;
  bool operator==(const Tombstone&) const = default;
};

// A site as it stands in a table's bytes: its texts point into them and live
// as long as those bytes stay unchanged.
struct LongSiteView {
  SiteId id{};
  LongTime created = 0;
  LongTime changed = 0;
  std::array<std::string_view, kFieldCount> fields;

  std::string_view Text(Field field) const { return fields[static_cast<int>(field)]; }
};
// A whole table's bytes (a file of the layout, checked) with where each
// site begins: sites and tombstones read where they lie.
struct LongTableView {
  std::span<const uint8_t> bytes;
  std::span<const uint32_t> starts;  // each site's offset in `bytes`, in table order
  size_t tombstones_at = 0;          // where the tombstones begin

  size_t size() const { return starts.size(); }
  // Site i's bytes, from 0.
  std::span<const uint8_t> SiteBytes(size_t i) const {
    const size_t end = i + 1 < starts.size() ? starts[i + 1] : tombstones_at;
    return bytes.subspan(starts[i], end - starts[i]);
  }
  size_t tombstone_count() const { return (bytes.size() - tombstones_at) / kLongTombstoneSize; }
  const uint8_t* TombstoneBytes(size_t t) const {
    return bytes.data() + tombstones_at + t * kLongTombstoneSize;
  }
};
// A copy of the site's texts (the caller wipes it when the file is sealed).
LongSite LongSiteFromView(const LongSiteView& view);
// The site's fields as views of its strings.
std::array<std::string_view, kFieldCount> ViewOf(
    const std::array<std::string, kFieldCount>& fields);
LongSiteView ViewOf(const LongSite& site);
// The six texts as one run of bytes when they lie one after the other, as
// in the table's bytes; empty when they do not (or are all empty).
std::string_view TextsInOneRun(const std::array<std::string_view, kFieldCount>& fields);

struct LongTable {
  std::vector<LongSite> sites;  // in table order: site n is sites[n - 1]
  std::vector<Tombstone> tombstones;
  bool operator==(const LongTable&) const = default;
};

// The field as messages name it: its caption without the colon ("Name Of Site").
std::string MessageFieldName(Field field);

// True when the bytes begin with the layout's magic.
bool HasLongMagic(std::span<const uint8_t> start);

// Why a text is no field's text; kFine when it is one.
enum class TextFault { kFine, kNotUtf8, kControl, kNotNfc, kTooLong };

// Checks one field's text: valid UTF-8 (no overlong forms, no surrogates),
// no control character (C0, DEL, C1), in NFC, at most `limit` characters.
TextFault CheckLongText(std::string_view text, size_t limit);
// What a reader says of the fault, for messages ("is not valid UTF-8").
std::string_view TextFaultText(TextFault fault);

// Reads a whole file of the layout. Every check of the format page is made:
// magic, version, field count and limits, counts, each length against what
// is left, each text as CheckLongText, ids used once among sites and
// tombstones, nothing after the last tombstone. A refusal is
// ErrorKind::kRefused with a message that starts with `subject` and names
// the site and field at fault; *table is then empty.
platform::Status ParseLongTable(std::span<const uint8_t> bytes, const std::string& subject,
                                LongTable* table);

// Checks the whole file as ParseLongTable does, making no copy of any text:
// on success *starts holds where each site begins in `bytes`, in table
// order, and *tombstones_at where the tombstones begin. On failure *starts
// is empty.
platform::Status IndexLongTable(std::span<const uint8_t> bytes, const std::string& subject,
                                std::vector<uint32_t>* starts, size_t* tombstones_at);
// The site whose bytes begin at `site` (bytes IndexLongTable passed, or
// EncodeLongSite wrote), and how many bytes it takes.
LongSiteView ViewLongSite(const uint8_t* site);
size_t LongSiteSize(const uint8_t* site);
// The time the site was last changed, read alone (a merge compares the
// times of thousands of sites before it looks at any text).
LongTime LongSiteChanged(const uint8_t* site);
// One site's bytes, as the table holds them: EncodedLongSiteSize bytes
// written at `out`.
size_t EncodedLongSiteSize(const LongSite& site);
void EncodeLongSite(const LongSite& site, uint8_t* out);
// The header of a table of that many sites and tombstones
// (kLongHeaderSize bytes at `out`).
void EncodeLongHeader(size_t sites, size_t tombstones, uint8_t* out);
void EncodeTombstone(const Tombstone& tombstone, uint8_t* out);
Tombstone DecodeTombstone(const uint8_t* tombstone);

// The bytes of the table, which ParseLongTable reads back equal. The caller
// keeps the texts valid (CheckLongText) and the counts within the limits.
uint64_t LongTableSize(const LongTable& table);
void SerializeLongTable(const LongTable& table, std::string* out);
// The same into `out`, which has room for LongTableSize(table) bytes: the
// caller chooses where the bytes live (locked memory for a sealed table).
void SerializeLongTableInto(const LongTable& table, char* out);

}  // namespace sites
