// The search's fast path over DOS records, beside the matcher whose DOS
// rules it keeps (site_matcher.h): a scan of a block of whole 192-byte
// records, sixteen, thirty-two or sixty-four bytes a compare, that rules out
// most records before the exact field test runs.
//
// A record whose folded bytes, over the fields searched, do not hold the
// folded search string has no field that does, since each field's text is a
// part of those bytes. Only search strings of ASCII bytes are tested this
// way: upper-casing maps ASCII to ASCII and the other bytes among
// themselves, so folding the letters a-z alone gives the same answer for
// them. Any other string lets every record through.
//
// For those strings the test is also exact: a record is a candidate only
// when the string lies wholly inside one searched field, which is what the
// matcher asks of the field's text. The string has no trailing space, so a
// place inside the field's full width that holds it ends inside the text
// before the field's padding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sites/site_record.h"

namespace sites {

class DosRecordScan {
 public:
  // Looks for the search string (CP437) in `field`, or in all six fields
  // when there is none.
  DosRecordScan(std::string_view search_string, std::optional<Field> field);
  // Looks nowhere: no record is a candidate.
  static DosRecordScan Nowhere(std::string_view search_string);

  // Whether every candidate holds the search string in a searched field.
  bool exact() const { return usable_ && searched_; }

  // The block of whole records the next calls look in; it must outlive
  // them.
  void Prepare(const char* block, int records) {
    block_ = block;
    records_ = records;
  }

  // The first record of the prepared block, from index `from` on, that may
  // match; the block's record count when none may.
  int FirstCandidate(int from) const;

 private:
  // Whether the folded needle starts at pos.
  bool FoldedMatchAt(size_t pos, size_t size) const;
  // The first place from pos on whose first and last bytes for the needle
  // fold to the needle's first and last; size when none.
  size_t NextStart(size_t pos, size_t size) const;

  std::string needle_;
  bool usable_ = false;
  bool searched_ = true;
  size_t offset_ = 0;
  size_t width_ = 0;
  int records_ = 0;
  const char* block_ = nullptr;
};

}  // namespace sites
