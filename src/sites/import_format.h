// Reading sites out of an import text file: six lines per site in record
// field order, the format the export writes.
//
// Lines are DOS text lines: a line ends at a carriage return (0x0D), and a
// line feed straight after it belongs to that line end; a line feed anywhere
// else is an ordinary character. Ctrl-Z (0x1A) ends the file, as does the end
// of the bytes. A last line with no carriage return is still a line.
//
// The file is "at its end" when no byte is left or the next byte is Ctrl-Z.
// So "a\r\n" holds one line, "a\r\nb" two, "a\r\r" two (the second empty),
// and the empty file none.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "sites/site_record.h"

namespace sites {

class ImportReader {
 public:
  // The reader does not copy the bytes; they must outlive it.
  explicit ImportReader(std::string_view file_bytes);

  bool AtEnd() const;
  // The next line without its line end; empty at the end of the file.
  std::string_view ReadLine();

  // The next site, or nothing once the import is over. It is over when the
  // file is at its end before a site starts, or when a site's first line is
  // blank (empty or only spaces): that line and everything after it are
  // ignored, also by later calls. Fields after the first that the file no
  // longer holds are empty, and the short site is still returned. Each line
  // loses its trailing spaces and is cut to its field's width.
  std::optional<SiteRecord> NextSite();

  // Bytes consumed so far, line ends included.
  size_t position() const { return pos_; }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
  bool stopped_ = false;
};

}  // namespace sites
