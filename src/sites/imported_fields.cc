#include "sites/imported_fields.h"

#include "platform/cp437.h"

namespace sites {

void ImportedFields::Store(SiteRecord& site, Field field, std::string_view text) {
  text = TrimTrailingSpaces(text);
  if (utf8_) {
    converted_.clear();
    size_t replaced = 0;
    // The pictures of CR, LF and Ctrl-Z (the note, the box, the arrow) would
    // become line ends and an end of file in every DOS export of the site.
    platform::AppendUtf8AsCp437(text, converted_, &replaced, "\r\n\x1A");
    if (replaced != 0) ++tally_.changed_fields;
    text = converted_;
  }
  if (text.size() > static_cast<size_t>(FieldWidth(field))) site_cut_ = true;
  site.StoreField(field, text);
}

void ImportedFields::EndSite() {
  if (site_cut_) ++tally_.cut_sites;
  site_cut_ = false;
}

}  // namespace sites
