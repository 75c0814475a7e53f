#include "sites/csv_reader.h"

namespace sites {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void CsvReader::ReadQuotedField(std::string& field) {
  ++pos_;  // the opening quote
  while (pos_ < bytes_.size()) {
    const char c = bytes_[pos_++];
    if (c != '"') {
      field.push_back(c);
      continue;
    }
    if (pos_ < bytes_.size() && bytes_[pos_] == '"') {
      field.push_back('"');
      ++pos_;
      continue;
    }
    break;  // the closing quote
  }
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
  if (pos_ < bytes_.size() && bytes_[pos_] == '\r') ++pos_;
  if (pos_ < bytes_.size() && bytes_[pos_] == '\n') ++pos_;
  return true;
}

}  // namespace sites
