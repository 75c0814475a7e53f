// A long site's text in a column of fixed width, for the text file and the
// printer listing: cut at the column by the width the text takes on a
// terminal (a wide character takes two columns, a combining mark none), and
// only between whole characters as the user sees them, so no character is
// broken and no mark is parted from its base. No cut mark: a listing shows
// as much as its column holds, as it always has.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>

namespace listing {

// The UTF-8 text that fits in `columns`, then spaces to fill them: a wide
// character that would reach past the column is left out and its place
// filled. `utf8` is a long field's text (valid UTF-8 in NFC); any other
// bytes are read with U+FFFD in place of each byte that is no UTF-8.
void AppendUtf8Column(std::string_view utf8, size_t columns, std::string& out);
void AppendUtf8Column(std::string_view utf8, size_t columns, std::pmr::string& out);

// The same cut, in code page 437 for a printer: each character that code
// page has becomes its byte, every other one '?' (followed by a space when
// it is wide, so the columns after it stay in place on paper).
void AppendPrinterColumn(std::string_view utf8, size_t columns, std::string& out);
void AppendPrinterColumn(std::string_view utf8, size_t columns, std::pmr::string& out);
// The whole text so, with nothing cut and no spaces added.
void AppendPrinterText(std::string_view utf8, std::string& out);
void AppendPrinterText(std::string_view utf8, std::pmr::string& out);

}  // namespace listing
