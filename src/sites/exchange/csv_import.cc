#include "sites/exchange/csv_import.h"

#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/cp437.h"

namespace sites {

namespace {

// Per field in record order, its column names, the one to prefer first.
const std::array<std::initializer_list<std::string_view>, kFieldCount> kColumnNames = {{
    {"name", "title"},
    {"url", "login_uri", "website", "uri"},
    {"group", "folder", "grouping", "type", "category"},
    {"username", "login_username", "user name", "login", "login name"},
    {"password", "login_password"},
    {"notes", "note", "extra", "comments", "comment"},
}};

constexpr char kSeparators[] = {',', ';', '\t'};

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameColumnName(std::string_view header, std::string_view name) {
  header = TrimSpaces(header);
  if (header.size() != name.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (LowerAscii(header[i]) != name[i]) return false;
  }
  return true;
}

int FindColumn(const std::vector<std::string>& header, std::string_view name) {
  for (size_t i = 0; i < header.size(); ++i) {
    if (SameColumnName(header[i], name)) return static_cast<int>(i);
  }
  return -1;
}

// The field as one line: each CR LF, CR or LF becomes one space, any other
// control byte '?' (a NUL or an escape has no place in a site, and would
// show as a picture the file never meant). True when a '?' was put in.
bool AsOneLine(std::string_view field, std::string& out) {
  out.clear();
  bool replaced = false;
  for (size_t i = 0; i < field.size(); ++i) {
    const char c = field[i];
    if (c == '\r' && i + 1 < field.size() && field[i + 1] == '\n') continue;
    if (c == '\r' || c == '\n') {
      out.push_back(' ');
    } else if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') {
      out.push_back('?');
      replaced = true;
    } else {
      out.push_back(c);
    }
  }
  return replaced;
}

// The reader on the separator with which the first row is a known header,
// and that header's columns; nothing when no separator gives one.
std::optional<CsvColumns> FindHeader(std::string_view bytes, CsvReader& reader,
                                     std::vector<std::string>& row) {
  for (const char separator : kSeparators) {
    reader = CsvReader(bytes, separator);
    if (!reader.NextRow(row) || row.size() < 2) continue;
    if (std::optional<CsvColumns> columns = MapCsvHeader(row)) return columns;
  }
  return std::nullopt;
}

}  // namespace

std::optional<CsvColumns> MapCsvHeader(const std::vector<std::string>& header) {
  CsvColumns columns;
  for (size_t f = 0; f < kColumnNames.size(); ++f) {
    columns[f] = -1;
    for (const std::string_view name : kColumnNames[f]) {
      columns[f] = FindColumn(header, name);
      if (columns[f] >= 0) break;
    }
  }
  if (columns[static_cast<int>(Field::kSiteName)] < 0 &&
      columns[static_cast<int>(Field::kAddress)] < 0) {
    return std::nullopt;
  }
  return columns;
}

std::string_view HostOfAddress(std::string_view address) {
  std::string_view rest = address;
  if (const size_t scheme = rest.find("://"); scheme != std::string_view::npos) {
    rest.remove_prefix(scheme + 3);
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed IPv6 host keeps its colons.
  if (!rest.empty() && rest.front() == '[') {
    rest = rest.substr(0, rest.find(']') + 1);
  } else {
    rest = rest.substr(0, rest.find(':'));
  }
  return rest.empty() ? address : rest;
}

bool HasKnownCsvHeader(std::string_view bytes) {
  CsvReader reader(bytes, ',');
  std::vector<std::string> row;
  return FindHeader(bytes, reader, row).has_value();
}

CsvSiteReader::CsvSiteReader(std::string_view bytes, bool utf8)
    : reader_(bytes, ','), fields_(utf8) {
  columns_ = FindHeader(bytes, reader_, row_);
  if (!columns_) return;
  CsvReader probe = reader_;
  while (probe.NextRow(row_)) {
  }
  unclosed_quote_line_ = probe.unclosed_quote_line();
}

template <class Out>
std::optional<Out> CsvSiteReader::Next() {
  if (!columns_) return std::nullopt;
  while (reader_.NextRow(row_)) {
    std::array<std::string_view, kFieldCount> texts{};
    bool any = false;
    for (size_t f = 0; f < texts.size(); ++f) {
      const int column = (*columns_)[f];
      if (column < 0 || static_cast<size_t>(column) >= row_.size()) continue;
      texts[f] = row_[static_cast<size_t>(column)];
      if (!TrimSpaces(texts[f]).empty()) any = true;
    }
    if (!any) continue;
    std::string_view& site_name = texts[static_cast<int>(Field::kSiteName)];
    if (TrimSpaces(site_name).empty()) {
      host_name_ = HostOfAddress(TrimSpaces(texts[static_cast<int>(Field::kAddress)]));
      site_name = host_name_;
    }
    Out site;
    for (const Field field : kAllFields) {
      const bool replaced = AsOneLine(texts[static_cast<int>(field)], text_);
      fields_.Store(site, field, text_, replaced);
    }
    fields_.EndSite();
    return site;
  }
  return std::nullopt;
}

std::optional<SiteRecord> CsvSiteReader::NextSite() { return Next<SiteRecord>(); }

std::optional<LongSite> CsvSiteReader::NextLongSite() { return Next<LongSite>(); }

}  // namespace sites
