// Turning a table of DOS records into the long-field layout and back.
//
// A DOS field is its bytes up to the field's width, padded with spaces. Its
// long text is those bytes without the trailing spaces (the padding), each
// byte as its code page 437 glyph: the control bytes 0x01..0x1F and 0x7F as
// their pictures (☺ ... ⌂), which is how the screens show them, and 0x00,
// which the screens show as a blank, as U+2400 (␀) so that it stays apart
// from a space. Every glyph is a different character, none is a control and
// none combines, so the texts are valid long-field text and the way back is
// exact: DOS -> long -> DOS gives the records back byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"

namespace sites {

// The long text of one DOS field (any number of bytes, trailing spaces
// included), as above.
std::string DosFieldToLong(std::string_view dos_field);

// A table of whole DOS records (a multiple of 192 bytes, at most 32,767
// records) as long sites, in the same order: each gets a fresh random id
// (libsodium) and `now` as its created and changed time; there are no
// tombstones. Anything else fails with the reason, naming `subject`.
platform::Status DosTableToLong(std::span<const uint8_t> records, LongTime now,
                                const std::string& subject, LongTable* table);

// The same straight into the long-field file's bytes (what SerializeLongTable
// would make of that table), with no site value made on the way: `out` is
// sized once and filled.
platform::Status DosTableToLongBytes(std::span<const uint8_t> records, LongTime now,
                                     const std::string& subject, std::string* out);

// The same in two steps, so that the file can be written a block at a time
// as it is made, never whole in memory: Prepare checks the records (which
// must then stay as they are); size() is then the file's length, and Write
// gives `block` the file's bytes in order, a few hundred kilobytes at a
// time, made in `buffer` (the caller wipes it for a sealed file), drawing
// the ids as it goes. Write stops with false as soon as `block` does.
class DosToLongTurn {
 public:
  platform::Status Prepare(std::span<const uint8_t> records, LongTime now,
                           const std::string& subject);
  uint64_t size() const { return size_; }
  bool Write(std::string* buffer, const std::function<bool(std::span<const uint8_t>)>& block) const;

 private:
  std::span<const uint8_t> records_;
  LongTime now_ = 0;
  std::vector<uint16_t> sizes_;  // each field's length in UTF-8
  std::vector<uint8_t> values_;  // each field's length without its padding
  uint64_t size_ = 0;
};

// Why a long field does not fit its DOS field as it is.
struct DosMisfit {
  size_t site = 0;  // 0-based index into the table
  Field field = Field::kSiteName;
  bool too_long = false;          // more characters than the DOS width
  bool not_in_code_page = false;  // holds characters code page 437 lacks
};

// The DOS records of a long table (ids, times and tombstones are dropped).
// A field that does not fit is cut: its characters code page 437 lacks as
// '?', its text (trailing spaces aside, which the padding stands for) cut at
// the DOS width; each such field is listed in *misfits in table order. The
// records are exact where *misfits is empty.
void LongTableToDos(const LongTable& table, std::string* records, std::vector<DosMisfit>* misfits);
// The same from views of `count` sites (site(i) for each, in table order).
void LongSitesToDos(size_t count, const std::function<LongSiteView(size_t)>& site,
                    std::string* records, std::vector<DosMisfit>* misfits);
// The records of sites first .. first + count - 1 alone, into `records`
// (count records; it keeps its memory from block to block), their misfits
// appended to *misfits: a whole table made a block at a time is the table
// LongSitesToDos makes.
void LongSitesToDosBlock(size_t first, size_t count,
                         const std::function<LongSiteView(size_t)>& site, std::string* records,
                         std::vector<DosMisfit>* misfits);

// One line for a misfit, for the refusal that lists them: the site's number
// and name (as UTF-8), the field and what does not fit.
std::string DescribeMisfit(const LongTable& table, const DosMisfit& misfit);
// The same, given the misfit's site name.
std::string DescribeMisfit(std::string_view site_name, const DosMisfit& misfit);

}  // namespace sites
