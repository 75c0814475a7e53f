// Which reader an import file gets, chosen by its bytes whatever its name:
//   - a browser's bookmarks file (IsBookmarkFile: its DOCTYPE, or a page
//     holding a <DL> list): BookmarkReader;
//   - a CSV file whose first row is a header the reader knows
//     (HasKnownCsvHeader): CsvSiteReader;
//   - anything else: six lines per site (ImportReader).
//
// Before that, the bytes are looked at as text:
//   - a UTF-16 file (with its byte order mark) is turned into UTF-8;
//   - a file with a NUL byte, or with no line end at all, in its first
//     kTextBlock bytes (a Ctrl-Z there ends nothing) is not text and is not
//     read; a single line up to kLongestLine bytes with no end is a line;
//   - six-line and CSV text is CP437 or UTF-8. A byte order mark, LF-only
//     line ends or TextFiles=UTF-8 mean UTF-8 (when the bytes are valid
//     UTF-8); text without a character beyond ASCII, or not valid UTF-8,
//     is DOS text (CP437). A file in the DOS form (CR line ends, no mark)
//     whose bytes are valid UTF-8 beyond ASCII reads either way, and the
//     two readings differ (CP437's "├⌐" is UTF-8's "é"): the caller asks
//     which is meant (open_reading) before it Starts the reader.
//   - a bookmarks file is UTF-8 when its bytes are valid UTF-8, else CP437,
//     as browsers write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "sites/exchange/bookmark_reader.h"
#include "sites/exchange/csv_import.h"
#include "sites/exchange/import_format.h"

namespace sites {

enum class ImportFileKind { kText, kCsv, kBookmarks };

// How the text of an import file is to be read.
enum class TextReading { kDos, kUtf8 };

class ImportFileReader {
 public:
  static constexpr size_t kTextBlock = 64 * 1024;
  static constexpr size_t kLongestLine = 8 * 1024;

  // Looks the file's bytes over (the name is for messages); `utf8_setting`
  // is TextFiles=UTF-8.
  ImportFileReader(std::string_view file_name, std::string bytes, bool utf8_setting);
  ImportFileReader(const ImportFileReader&) = delete;
  ImportFileReader& operator=(const ImportFileReader&) = delete;

  bool is_text() const { return is_text_; }
  ImportFileKind kind() const { return kind_; }
  // The text reads as DOS text and as UTF-8 alike, and Start must be told.
  bool open_reading() const { return open_reading_; }

  // Sets the reader up; `reading` settles an open reading and is ignored
  // otherwise. Not for a file that is not text.
  void Start(TextReading reading = TextReading::kDos);

  // Why the started file cannot be imported, as lines for the "Error"
  // window; empty when it can.
  const std::vector<std::string>& refusal() const { return refusal_; }

  // The next site, as a DOS record or whole as a long site
  // (imported_fields.h); nothing at the end, and always for a refused or
  // unstarted file. A file is read one way from its Start.
  std::optional<SiteRecord> NextSite();
  std::optional<LongSite> NextLongSite();
  ImportTally tally() const;
  // What of the DOS site last read did not fit, and its name whole.
  FieldMisfits last_misfits() const;
  std::string LastName(const SiteRecord& site) const;

 private:
  std::string name_;
  std::string bytes_;
  std::string_view text_;  // bytes_ without a byte order mark
  bool is_text_ = true;
  bool marked_utf8_ = false;  // a byte order mark said UTF-8 (or UTF-16)
  ImportFileKind kind_ = ImportFileKind::kText;
  TextShape shape_;
  bool open_reading_ = false;
  std::variant<std::monostate, ImportReader, CsvSiteReader, BookmarkReader> reader_;
  std::vector<std::string> refusal_;
  // The started reader's fields, while there is one.
  const ImportedFields* fields_ = nullptr;
};

}  // namespace sites
