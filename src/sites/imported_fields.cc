#include "sites/imported_fields.h"

#include <algorithm>

#include "platform/cp437.h"

namespace sites {

void ImportedFields::Store(SiteRecord& site, Field field, std::string_view text,
                           bool changed_before) {
  text = TrimTrailingSpaces(text);
  bool changed = changed_before;
  if (changed) ++tally_.changed_fields;
  if (utf8_) {
    converted_.clear();
    size_t replaced = 0;
    // The pictures of CR, LF and Ctrl-Z (the note, the box, the arrow) would
    // become line ends and an end of file in every DOS export of the site.
    platform::AppendUtf8AsCp437(text, converted_, &replaced, "\r\n\x1A");
    if (replaced != 0 && !changed) ++tally_.changed_fields;
    changed = changed || replaced != 0;
    text = converted_;
  }
  // A CSV or bookmarks file may hold the byte itself: a Ctrl-Z would end
  // every DOS export of the site there, losing the sites after it. (Their
  // readers make CR and LF spaces; a text file's lines hold neither.)
  if (text.find('\x1A') != std::string_view::npos) {
    if (text.data() != converted_.data()) converted_.assign(text);
    std::replace(converted_.begin(), converted_.end(), '\x1A', '?');
    text = converted_;
    if (!changed) ++tally_.changed_fields;
  }
  if (text.size() > static_cast<size_t>(FieldWidth(field))) site_cut_ = true;
  site.StoreField(field, text);
}

void ImportedFields::EndSite() {
  if (site_cut_) ++tally_.cut_sites;
  site_cut_ = false;
}

}  // namespace sites
