// Storing the texts an import file gives into sites, the same way for every
// kind of import file, in either layout.
//
// Into a DOS record: trailing spaces removed, UTF-8 converted to CP437 ('?'
// for a character CP437 lacks, and for the pictures of CR, LF and Ctrl-Z:
// ♪ ◙ →, which as bytes would break the lines of a DOS export; a Ctrl-Z byte
// itself becomes '?' too), then cut to the field's width. What did not fit
// is kept for the site last ended (last_misfits), so that an import can say
// which sites a DOS file would change before it writes any.
//
// Into a long site: the whole text in UTF-8. Trailing spaces removed; CP437
// text as its glyphs (DosFieldToLong, as a DOS file turned long reads);
// UTF-8 with each control character as '?' (a field holds none), then made
// NFC. Only a text beyond the field's long limit is cut, at the last whole
// character (grapheme) within it.
//
// Counts what the import summary reports besides the number of sites.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sites/long_layout/long_table.h"
#include "sites/site_record.h"

namespace sites {

struct ImportTally {
  int changed_fields = 0;  // fields in which a character became '?'
  int cut_sites = 0;       // sites with a field longer than its width (or long limit)
  int no_address = 0;      // bookmark entries without an address, left out
  int duplicates = 0;      // sites equal to one already there, left out
};

// The fields of one site that a DOS record could not hold as the file gave
// them; bit f stands for field f (record order).
struct FieldMisfits {
  uint8_t cut = 0;   // longer than the DOS width
  uint8_t lost = 0;  // held characters code page 437 lacks
  bool any() const { return (cut | lost) != 0; }
};

class ImportedFields {
 public:
  // `utf8`: the texts are UTF-8; otherwise CP437 bytes.
  explicit ImportedFields(bool utf8) : utf8_(utf8) {}
  ~ImportedFields();
  ImportedFields(const ImportedFields&) = default;
  ImportedFields& operator=(const ImportedFields&) = default;

  bool utf8() const { return utf8_; }

  // `changed_before`: the reader already put a '?' into the text (for a
  // control byte); the field then counts as changed.
  void Store(SiteRecord& site, Field field, std::string_view text, bool changed_before = false);
  void Store(LongSite& site, Field field, std::string_view text, bool changed_before = false);
  // Ends the site whose fields were stored since the last call.
  void EndSite();

  const ImportTally& tally() const { return tally_; }

  // What of the DOS site last ended did not fit, and its name as UTF-8, as
  // the file gave it (`site` is that site: a name that fit was not kept
  // apart).
  const FieldMisfits& last_misfits() const { return last_misfits_; }
  std::string LastName(const SiteRecord& site) const;

 private:
  bool utf8_;
  bool site_cut_ = false;
  FieldMisfits misfits_;
  FieldMisfits last_misfits_;
  // The name as the file gave it, when it went through Store.
  bool name_kept_ = false;
  bool last_name_kept_ = false;
  std::string name_;
  std::string converted_;
  ImportTally tally_;
};

}  // namespace sites
