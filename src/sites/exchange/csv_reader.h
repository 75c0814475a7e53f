// Reading CSV as RFC 4180 has it, and as spreadsheets and password keepers
// write it: fields separated by one separator byte (comma, semicolon or tab),
// a field in double quotes may hold separators, line ends and doubled double
// quotes (one quote each); rows end at CR LF, LF or a lone CR.
//
// Lenient where files stray from the rules: a quote inside an unquoted field
// is an ordinary character; text after a closing quote is kept. A quoted
// field that is never closed runs to the end of the file, and the reader
// remembers the line it opened on: such a file has lost its row ends, and
// its importer refuses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sites {

class CsvReader {
 public:
  // The reader does not copy the bytes; they must outlive it.
  CsvReader(std::string_view bytes, char separator) : bytes_(bytes), separator_(separator) {}

  // The next row's fields (an empty line is one empty field); false once
  // no byte is left. A line end after the last row makes no further row.
  bool NextRow(std::vector<std::string>& fields);

  size_t position() const { return pos_; }
  // The line (from 1) on which a quoted field opened that the bytes never
  // close; 0 when every quote read so far closed. CR LF, CR and LF each end
  // a line, inside quotes too.
  int unclosed_quote_line() const { return unclosed_quote_line_; }

 private:
  void ReadQuotedField(std::string& field);
  void ReadPlainField(std::string& field);

  std::string_view bytes_;
  char separator_;
  size_t pos_ = 0;
  int line_ = 1;
  int unclosed_quote_line_ = 0;
};

}  // namespace sites
