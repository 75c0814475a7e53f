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
//
// Today's files come in two more shapes, which DetectTextShape tells apart:
// a file with no CR at all (before any Ctrl-Z) has lines ending at LF, and a
// file that is valid UTF-8 with a character beyond ASCII may hold UTF-8
// text (import_file.h decides whether it does, or asks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sites/exchange/imported_fields.h"
#include "sites/site_record.h"

namespace sites {

struct TextShape {
  bool lf_lines = false;  // lines end at LF, not at CR
  bool utf8 = false;      // the text is UTF-8, not CP437 (as detected: valid
                          // UTF-8 with a character beyond ASCII)
};

// The shape of an import text file's bytes (a UTF-8 byte order mark already
// removed or not: it counts as a character beyond ASCII).
TextShape DetectTextShape(std::string_view file_bytes);

class ImportReader {
 public:
  // The reader does not copy the bytes; they must outlive it. Without a
  // shape the bytes are DOS text: CP437, lines ending at CR.
  explicit ImportReader(std::string_view file_bytes, TextShape shape = {});

  bool AtEnd() const { return pos_ >= bytes_.size() || bytes_[pos_] == '\x1A'; }
  // The next line without its line end; empty at the end of the file.
  std::string_view ReadLine();

  // The next site, or nothing once the import is over. It is over when the
  // file is at its end before a site starts, or when a site's first line is
  // blank (empty or only spaces): that line and everything after it are
  // ignored, also by later calls. Fields after the first that the file no
  // longer holds are empty, and the short site is still returned. Each line
  // is stored as ImportedFields does: into a DOS record (trailing spaces
  // off, UTF-8 converted, cut to its field's width) or, by NextLongSite,
  // whole into a long site.
  std::optional<SiteRecord> NextSite();
  std::optional<LongSite> NextLongSite();

  // What the fields of the sites so far needed: '?' put in, fields cut.
  const ImportTally& tally() const { return fields_.tally(); }
  const ImportedFields& fields() const { return fields_; }

  // Bytes consumed so far, line ends included.
  size_t position() const { return pos_; }

 private:
  // Bytes whose line ends are found together, as the bits of one word.
  static constexpr size_t kStopBlock = 64;

  // One bit for each of the kStopBlock bytes at `data` that is `line_end`
  // or Ctrl-Z, the first byte in the lowest bit.
  static uint64_t StopsIn(const char* data, char line_end);
  // Where the line at pos_ stops: its line end, a Ctrl-Z or the end.
  size_t NextStop();
  template <class Out>
  std::optional<Out> Next();
  // One line into its field, as ImportedFields stores it.
  void StoreLine(SiteRecord& site, Field field, std::string_view line);
  void StoreLine(LongSite& site, Field field, std::string_view line) {
    fields_.Store(site, field, line);
  }

  std::string_view bytes_;
  char line_end_;
  size_t pos_ = 0;
  // The stops (line ends and Ctrl-Z) of the block at block_, a multiple of
  // kStopBlock, as bits; those before pos_ are masked off where used. Past
  // the last whole block the stops are looked for byte by byte.
  size_t block_ = 0;
  uint64_t stops_ = 0;
  bool stopped_ = false;
  ImportedFields fields_;
};

}  // namespace sites
