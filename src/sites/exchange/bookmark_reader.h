// Sites out of a browser's bookmarks file: the Netscape bookmark format that
// browsers and bookmark tools export (it opens with the line
// "<!DOCTYPE NETSCAPE-Bookmark-file-1>").
//
//   <DL><p>
//     <DT><H3>Banking</H3>
//     <DL><p>
//       <DT><A HREF="https://bank.example.com/" ADD_DATE="...">My bank</A>
//       <DD>A description
//     </DL><p>
//   </DL><p>
//
// Each link is a site: its text the name, its HREF the address, the folder
// it lies in (the innermost <H3> whose <DL> holds it) the type, and a <DD>
// description straight after it the comment. Character references are
// decoded, runs of white space made one space. Links to the browser's own
// queries ("place:") are no sites and are left out; so are entries without
// an address (a link with none, a separator <HR>), which are counted.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sites/exchange/imported_fields.h"
#include "sites/site_record.h"

namespace sites {

// True when the bytes (a byte order mark removed) start, after white space,
// with the bookmark file's DOCTYPE line, or with a tag and hold a <DL> list
// (what tools that leave out the DOCTYPE write); A-Z without case.
bool IsBookmarkFile(std::string_view bytes);

class BookmarkReader {
 public:
  // The bytes without a byte order mark. UTF-8 (what browsers write) when
  // valid UTF-8, else CP437.
  explicit BookmarkReader(std::string_view bytes);

  // The next link as a DOS record, or whole as a long site
  // (imported_fields.h).
  std::optional<SiteRecord> NextSite();
  std::optional<LongSite> NextLongSite();

  ImportTally tally() const;
  const ImportedFields& fields() const { return fields_; }

 private:
  template <class Out>
  std::optional<Out> Next();

  // Name, address, type and comment as UTF-8 text.
  struct Link {
    std::string name, address, folder, comment;
  };

  void Parse(std::string_view bytes);

  std::vector<Link> links_;
  size_t next_ = 0;
  int no_address_ = 0;
  ImportedFields fields_{true};
};

}  // namespace sites
