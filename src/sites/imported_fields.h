// Storing the texts an import file gives into site records, the same way for
// every kind of import file: trailing spaces removed, UTF-8 converted to
// CP437 ('?' for a character CP437 lacks, and for the pictures of CR, LF and
// Ctrl-Z: ♪ ◙ →, which as bytes would break the lines of a DOS export; a
// Ctrl-Z byte itself becomes '?' too), then cut to the field's width.
// Counts what the import summary reports besides the number of sites.
#pragma once

#include <string>
#include <string_view>

#include "sites/site_record.h"

namespace sites {

struct ImportTally {
  int changed_fields = 0;  // fields in which a character became '?'
  int cut_sites = 0;       // sites with a field longer than its width
  int no_address = 0;      // bookmark entries without an address, left out
  int duplicates = 0;      // sites equal to one already there, left out
};

class ImportedFields {
 public:
  // `utf8`: the texts are UTF-8; otherwise CP437 bytes, stored as they are.
  explicit ImportedFields(bool utf8) : utf8_(utf8) {}

  bool utf8() const { return utf8_; }

  // `changed_before`: the reader already put a '?' into the text (for a
  // control byte); the field then counts as changed.
  void Store(SiteRecord& site, Field field, std::string_view text, bool changed_before = false);
  // Ends the site whose fields were stored since the last call.
  void EndSite();

  const ImportTally& tally() const { return tally_; }

 private:
  bool utf8_;
  bool site_cut_ = false;
  std::string converted_;
  ImportTally tally_;
};

}  // namespace sites
