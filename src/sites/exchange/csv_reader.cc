#include "sites/exchange/csv_reader.h"

namespace sites {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void CsvReader::ReadQuotedField(std::string& field) {
  const int opened_on = line_;
  ++pos_;  // the opening quote
  bool closed = false;
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c != '"') {
      if (c == '\n' || (c == '\r' && (pos_ >= bytes_.size() || bytes_[pos_] != '\n'))) ++line_;
      field.push_back(c);
      continue;
    }
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
      field.push_back('"');
      ++pos_;
      continue;
    }
    closed = true;
    break;
  }
  if (!closed && unclosed_quote_line_ == 0) unclosed_quote_line_ = opened_on;
  // Whatever stands between the closing quote and the next separator is
  // kept rather than lost.
  ReadPlainField(field);
}

void CsvReader::ReadPlainField(std::string& field) {
  while (pos_ < bytes_.size() && bytes_[pos_] != separator_ && !IsLineEnd(bytes_[pos_])) {
    field.push_back(bytes_[pos_++]);
  }
}

bool CsvReader::NextRow(std::vector<std::string>& fields) {
  fields.clear();
  if (pos_ >= bytes_.size()) return false;
  for (;;) {
    std::string& field = fields.emplace_back();
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
      ReadQuotedField(field);
    } else {
      ReadPlainField(field);
    }
    if (pos_ < bytes_.size() && bytes_[pos_] == separator_) {
      ++pos_;
      continue;
    }
    break;
  }
  const size_t row_end = pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  if (pos_ != row_end) ++line_;
  return true;
}

}  // namespace sites
