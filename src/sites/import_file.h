// Which reader an import file gets, by its name and its bytes:
//   - a name ending in ".csv": CSV with a header row (CsvSiteReader);
//   - a name ending in ".htm" or ".html": a browser's bookmarks file
//     (BookmarkReader); an HTML file that is none is refused;
//   - any other name: six lines per site (ImportReader), in the shape its
//     bytes show (DetectTextShape).
// Endings compare without case. A UTF-8 byte order mark at the start is
// dropped in every kind; the DOS text of old (CP437, CR LF) reads exactly
// as it always has.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sites/bookmark_reader.h"
#include "sites/csv_import.h"
#include "sites/import_format.h"

namespace sites {

enum class ImportFileKind { kText, kCsv, kBookmarks };

ImportFileKind KindOfImportFile(std::string_view file_name);

class ImportFileReader {
 public:
  // The bytes must outlive the reader.
  ImportFileReader(std::string_view file_name, std::string_view bytes);

  // Why the file cannot be imported, as lines for the "Error" window; empty
  // when it can.
  const std::vector<std::string>& refusal() const { return refusal_; }

  // The next site; nothing at the end, and always for a refused file.
  std::optional<SiteRecord> NextSite();
  ImportTally tally() const;

 private:
  std::variant<std::monostate, ImportReader, CsvSiteReader, BookmarkReader> reader_;
  std::vector<std::string> refusal_;
};

}  // namespace sites
