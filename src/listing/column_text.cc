#include "listing/column_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "toolkit/cell_text.h"

namespace listing {

namespace {

// The characters of a text with where each begins in its bytes, as far as
// a column of `columns` needs: decoding stops once more characters that
// take room have been read than the column holds. Each of them takes at
// least one column of its own, so every grapheme that fits lies wholly
// before the stop, and the stop's own grapheme, cut short or not, does not
// fit. The text may be a sealed file's: the copy is wiped when it goes.
struct DecodedText {
  DecodedText(std::string_view utf8, size_t columns) {
    chars.reserve(utf8.size());
    starts.reserve(utf8.size() + 1);
    size_t taking_room = 0;
    size_t i = 0;
    while (i < utf8.size() && taking_room <= columns) {
      starts.push_back(i);
      const std::optional<char32_t> ch = platform::DecodeUtf8(utf8, i);
      if (ch) {
        chars.push_back(*ch);
      } else {
        chars.push_back(platform::kReplacementChar);
        clean = false;
        ++i;
      }
      if (platform::CharWidth(chars.back()) != 0) ++taking_room;
    }
    starts.push_back(i);
  }
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;
  ~DecodedText() { platform::WipeMemory(chars.data(), chars.size() * sizeof(char32_t)); }

  // Room for every character from the start: no copy is left behind by a
  // move to more room.
  std::u32string chars;
  std::vector<size_t> starts;  // one more than chars: where the last one ends
  bool clean = true;           // every byte was part of valid UTF-8
};

// How many of the text's first bytes go into the column as they are, one
// column each: printable ASCII, but the last before any other character,
// which may be the base of a mark that follows.
size_t PlainStart(std::string_view text, size_t columns) {
  size_t n = 0;
  while (n < text.size() && n <= columns && text[n] >= 0x20 && text[n] < 0x7F) ++n;
  if (n < text.size() && n > 0) --n;
  return std::min(n, columns);
}

// Lays out as much of the text as fits in `columns` and returns the columns
// it takes: `plain(bytes)` for the printable ASCII it begins with, then
// `grapheme(d, first, last, cells)` for each whole grapheme that still fits
// (characters [first, last) of d.chars), as the screen lays it out.
template <class Plain, class Grapheme>
size_t FitText(std::string_view utf8, size_t columns, Plain plain, Grapheme grapheme) {
  const size_t plain_bytes = PlainStart(utf8, columns);
  plain(utf8.substr(0, plain_bytes));
  size_t used = plain_bytes;
  utf8.remove_prefix(plain_bytes);
  if (utf8.empty() || used == columns) return used;

  const DecodedText d(utf8, columns - used);
  const std::vector<size_t> bounds = platform::GraphemeBoundaries(d.chars);
  std::vector<tk::Cell> cells;
  for (size_t g = 0; g + 1 < bounds.size(); ++g) {
    cells.clear();
    tk::AppendGraphemeCells(d.chars, bounds[g], bounds[g + 1], 0, cells);
    if (used + cells.size() > columns) break;
    grapheme(d, utf8, bounds[g], bounds[g + 1], cells.size());
    used += cells.size();
  }
  platform::WipeMemory(cells.data(), cells.capacity() * sizeof(tk::Cell));
  return used;
}

template <class Text>
void AppendUtf8ColumnTo(std::string_view utf8, size_t columns, Text& out) {
  const size_t used = FitText(
      utf8, columns, [&](std::string_view plain) { out.append(plain.data(), plain.size()); },
      [&](const DecodedText& d, std::string_view rest, size_t first, size_t last, size_t) {
        if (d.clean) {
          out.append(rest.data() + d.starts[first], d.starts[last] - d.starts[first]);
          return;
        }
        std::string piece =
            platform::EncodeUtf8(std::u32string_view(d.chars).substr(first, last - first));
        out.append(piece.data(), piece.size());
        platform::WipeString(piece);
      });
  out.append(columns - used, ' ');
}

// The printer's byte for one grapheme: its code page 437 byte when it is a
// single character that code page has, '?' otherwise. A character whose
// byte is below 0x20 or 0x7F (the pictures of control bytes, such as '←'
// for ESC) is '?' too: that byte would be a command to the printer.
char PrinterByte(std::u32string_view grapheme) {
  if (grapheme.size() != 1 || platform::IsControlChar(grapheme[0])) return '?';
  const std::optional<uint8_t> byte = platform::UnicodeToCp437(grapheme[0]);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return '?';
  return static_cast<char>(*byte);
}

// `pad`: spaces fill the columns the text leaves.
template <class Text>
void AppendPrinterColumnTo(std::string_view utf8, size_t columns, bool pad, Text& out) {
  const size_t used = FitText(
      utf8, columns, [&](std::string_view plain) { out.append(plain.data(), plain.size()); },
      [&](const DecodedText& d, std::string_view, size_t first, size_t last, size_t cells) {
        out.push_back(PrinterByte(std::u32string_view(d.chars).substr(first, last - first)));
        out.append(cells - 1, ' ');
      });
  if (pad) out.append(columns - used, ' ');
}

}  // namespace

void AppendUtf8Column(std::string_view utf8, size_t columns, std::string& out) {
  AppendUtf8ColumnTo(utf8, columns, out);
}
void AppendUtf8Column(std::string_view utf8, size_t columns, std::pmr::string& out) {
  AppendUtf8ColumnTo(utf8, columns, out);
}
void AppendPrinterColumn(std::string_view utf8, size_t columns, std::string& out) {
  AppendPrinterColumnTo(utf8, columns, true, out);
}
void AppendPrinterColumn(std::string_view utf8, size_t columns, std::pmr::string& out) {
  AppendPrinterColumnTo(utf8, columns, true, out);
}
void AppendPrinterText(std::string_view utf8, std::string& out) {
  AppendPrinterColumnTo(utf8, std::numeric_limits<size_t>::max(), false, out);
}

}  // namespace listing
