// One site as it lies in the data file: six fixed-width CP437 text fields,
// 192 bytes, no separators or terminators. Besides the record itself this
// header holds the small in-memory shapes that go with record numbers: the
// mark table, the line the site list shows for a record, and the field test
// of the search.
#pragma once

#include <array>
#include <cstdint>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_field.h"
#include "platform/record_file.h"

namespace sites {

// The data file's record size is the file layer's record size; the fields
// below fill it exactly.
using platform::kRecordSize;

// In record order; the numeric value is the field's position in kFields.
enum class Field { kSiteName, kAddress, kSiteType, kUsername, kPassword, kComment };

inline constexpr int kFieldCount = 6;

struct FieldLayout {
  int offset;
  int width;
};

inline constexpr std::array<FieldLayout, kFieldCount> kFields = {
    {{0, 32}, {32, 60}, {92, 15}, {107, 15}, {122, 15}, {137, 55}}};

// Every field in record order, for loops that treat all six alike.
inline constexpr std::array<Field, kFieldCount> kAllFields = {Field::kSiteName, Field::kAddress,
                                                              Field::kSiteType, Field::kUsername,
                                                              Field::kPassword, Field::kComment};

// The captions the record view and the entry form put before each field.
inline constexpr std::array<std::string_view, kFieldCount> kFieldLabels = {
    "Name Of Site:", "Address:", "Type Of Site:", "Username:", "Password:", "Comment:"};

static_assert(kFields.back().offset + kFields.back().width == kRecordSize);

constexpr FieldLayout LayoutOf(Field field) { return kFields[static_cast<int>(field)]; }
constexpr int FieldWidth(Field field) { return LayoutOf(field).width; }
constexpr std::string_view FieldLabel(Field field) { return kFieldLabels[static_cast<int>(field)]; }

// Removes trailing spaces (0x20) only; every other byte, leading and inner
// spaces included, is part of a value.
std::string_view TrimTrailingSpaces(std::string_view text);

struct SiteRecord {
  // A new record is all spaces: six empty fields.
  std::array<uint8_t, kRecordSize> bytes = platform::BlankBytes<kRecordSize>();

  // The field at its full width, trailing spaces included. The view points
  // into this record.
  std::string_view FieldView(Field field) const;
  // The field's value: its text without trailing spaces.
  std::string TrimmedField(Field field) const;
  // Every field's value at once, in record order, viewing into this record:
  // what TrimTrailingSpaces gives for each field, found in one look at the
  // whole record (exports and listings take every field of every site).
  std::array<std::string_view, kFieldCount> TrimmedFields() const;
  // Copies at most the field's width and fills the rest with spaces. Any byte
  // value may be stored.
  void StoreField(Field field, std::string_view text);

  // True when both SiteName and Address are all spaces: such a site is never
  // saved from the entry form.
  bool BothNameAndAddressEmpty() const;

  bool operator==(const SiteRecord&) const = default;
};

// Marks belong to record numbers, not to records, and live only in memory.
// Entries run from 0 to count(); entry n holds n when record n is marked and
// 0 otherwise (entry 0 is always 0). Values are 16-bit like the record count,
// so count() never exceeds 32,767.
class MarkTable {
 public:
  explicit MarkTable(int count = 0);

  int count() const { return static_cast<int>(entries_.size()) - 1; }

  // Follows a new record count: entries above it are dropped, new ones start
  // unmarked, the rest keep their values. Negative counts act as 0; counts
  // above 32,767 are held at 32,767.
  void Resize(int new_count);
  // Record numbers outside 1..count() are ignored by Toggle and are never
  // marked.
  void Toggle(int record_number);
  bool IsMarked(int record_number) const;
  // The raw entry: record_number when marked, else 0 (also out of range).
  int16_t Entry(int record_number) const;
  bool AnyMarked() const;
  // Unmarks entries 1..count(); the count stays.
  void Clear();

 private:
  bool InRange(int record_number) const { return record_number >= 1 && record_number <= count(); }

  std::vector<int16_t> entries_;
};

// The site list's line for a record: "*" when marked, the record number with
// its leading sign character (a space, or '-' below zero), one space, the
// first 26 bytes of SiteName and the first 50 bytes of Address, trailing
// spaces included. The number is not padded, so the columns move right with
// every further digit.
std::string ListLine(const SiteRecord& record, int record_number, bool marked);
// The same line written over `line`, reusing its memory: rebuilding the
// whole list then allocates nothing.
void SetListLine(const SiteRecord& record, int record_number, bool marked, std::string& line);
void SetListLine(const SiteRecord& record, int record_number, bool marked, std::pmr::string& line);

// The line of a record just marked from the list: "*" before the previous
// line without its trailing spaces (the record is not read again).
std::string MarkedListLine(std::string_view previous_line);

// The search's field test: both texts lose their trailing spaces and are
// upper-cased (a-z and the seven CP437 letters); then a plain substring
// search. Leading spaces of the search string take part. A search string that
// is empty after trimming occurs in every field, so the result is then true;
// callers do not start a search with one.
bool FieldContains(std::string_view field_full_width, std::string_view search_string);

}  // namespace sites
