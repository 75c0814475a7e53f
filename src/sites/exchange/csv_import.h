// Sites out of a CSV file as browsers and password keepers export it. The
// first row names the columns; they are found by name, in any order, the
// case of A-Z not counting:
//
//   SiteName  name, title
//   Address   url, login_uri, website, uri
//   SiteType  group, folder, grouping, type, category (the first present)
//   Username  username, login_username, user name, login, login name
//   Password  password, login_password
//   Comment   notes, note, extra, comments, comment
//
// which covers the exports of Firefox, Chrome and Chromium, KeePassXC,
// Bitwarden, 1Password, Safari and LastPass. The separator is a comma, or a
// semicolon or tab when the header only reads with that. Other columns are
// ignored; a short row has empty fields. A header without a name or title
// column and without an address column is not known. Control bytes in a
// field (NUL and the rest below a space, DEL) become '?', and count as
// changed fields.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sites/exchange/csv_reader.h"
#include "sites/exchange/imported_fields.h"
#include "sites/site_record.h"

namespace sites {

// The column of each field in record order; -1 where the file has none.
using CsvColumns = std::array<int, kFieldCount>;

// The columns of a header row, or nothing when it is not known.
std::optional<CsvColumns> MapCsvHeader(const std::vector<std::string>& header);

// The name the refusal of an unknown header tells the user to give.
inline constexpr char kCsvColumnsNeeded[] = "a column name or title, or url";
inline constexpr char kCsvColumnsAlsoRead[] = "also read: username, password, notes, group";

// The host of an address ("https://user@www.example.com:8080/x" gives
// "www.example.com"), or the address itself when it has none.
std::string_view HostOfAddress(std::string_view address);

// True when the first row is a header this reader knows, of two columns or
// more (a single word is as likely a six-line file's first site), with one
// of the separators.
bool HasKnownCsvHeader(std::string_view bytes);

class CsvSiteReader {
 public:
  // The bytes without a byte order mark, UTF-8 text when `utf8`, else
  // CP437; they must outlive the reader. The whole file is looked through
  // once here for a quote that never closes.
  CsvSiteReader(std::string_view bytes, bool utf8);

  bool header_known() const { return columns_.has_value(); }
  // The line on which a quoted field opens that the file never closes;
  // 0 when there is none. Such a file has lost its row ends after that line.
  int unclosed_quote_line() const { return unclosed_quote_line_; }

  // The next site, or nothing at the end (and always for an unknown
  // header). Rows whose fields are all empty are skipped. Line ends inside
  // a field become one space each, since a field is a single line. A site
  // without a name is named after the host of its address, as a browser's
  // list shows it (Firefox exports no names). NextLongSite keeps the
  // fields whole (imported_fields.h).
  std::optional<SiteRecord> NextSite();
  std::optional<LongSite> NextLongSite();

  const ImportTally& tally() const { return fields_.tally(); }
  const ImportedFields& fields() const { return fields_; }

 private:
  template <class Out>
  std::optional<Out> Next();

  CsvReader reader_;
  std::optional<CsvColumns> columns_;
  ImportedFields fields_;
  std::vector<std::string> row_;
  std::string host_name_;
  std::string text_;
  int unclosed_quote_line_ = 0;
};

}  // namespace sites
