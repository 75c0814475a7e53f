// The site list's filter: which records have a name, address, type, user
// name or comment (never the password) that contains a text, compared as the
// search compares (trailing spaces of the text dropped, both sides
// upper-cased with the seven CP437 letters, then a plain substring test).
//
// The table is folded into memory once, at Load; each change of the text
// then looks through memory only, and a text that contains the previous one
// looks only among the records that matched it. A view of record numbers:
// line i of the filtered list is record shown()[i - 1].
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sites/site_state.h"

namespace sites {

class SiteFilter {
 public:
  // Takes the table: records.size() / 192 whole records.
  void Load(std::span<const uint8_t> records);
  // Reads the table from the data file. A block that cannot be read holds
  // blank records here, which match no text.
  void Load(SiteState& state);

  // The text as typed (CP437). The shown records follow at once.
  void SetText(std::string_view cp437_text);
  const std::string& text() const { return text_; }
  // False while the text is empty or only spaces: every record is shown.
  bool active() const { return !needle_.empty(); }

  int total() const { return count_; }
  // Record numbers, ascending.
  const std::vector<int16_t>& shown() const { return shown_; }
  // The line (1-based) that shows record r, 0 when none does.
  int LineOfRecord(int record) const;
  // The record on line `line`, 0 when there is no such line.
  int RecordOfLine(int line) const;

 private:
  void ShowAll();
  void FoldRecord(const uint8_t* record, char* slot) const;

  int count_ = 0;
  std::string folded_;  // one slot per record, fields apart (see .cc)
  std::string text_;
  std::string needle_;  // folded, trailing spaces dropped
  std::vector<int16_t> shown_;
};

}  // namespace sites
