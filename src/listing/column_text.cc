#include "listing/column_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <optional>
#include <vector>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"

namespace listing {

namespace {

// The cells a character takes on the screen, or kControl for one the
// screen shows as U+FFFD.
constexpr int8_t kControl = -1;
int8_t CellsOf(char32_t ch) {
  if (platform::IsControlChar(ch)) return kControl;
  const int width = platform::CharWidth(ch);
  return static_cast<int8_t>(width == 2 ? 2 : width == 0 ? 0 : 1);
}

// The characters of a text with where each begins in its bytes, as far as
// a column of `columns` needs: decoding stops once more characters that
// take room have been read than the column holds. Each of them takes at
// least one column of its own, so every grapheme that fits lies wholly
// before the stop, and the stop's own grapheme, cut short or not, does not
// fit. The text may be a sealed file's: the copy is wiped when it goes.
struct DecodedText {
  DecodedText(std::string_view utf8, size_t columns, std::pmr::memory_resource* memory)
      : chars(memory), starts(memory), widths(memory) {
    chars.reserve(utf8.size());
    starts.reserve(utf8.size() + 1);
    widths.reserve(utf8.size());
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
      widths.push_back(CellsOf(chars.back()));
      if (widths.back() != 0) ++taking_room;
    }
    starts.push_back(i);
  }
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;
  ~DecodedText() { platform::WipeMemory(chars.data(), chars.size() * sizeof(char32_t)); }

  // Room for every character from the start: no copy is left behind by a
  // move to more room.
  std::pmr::u32string chars;
  std::pmr::vector<size_t> starts;  // one more than chars: where the last one ends
  std::pmr::vector<int8_t> widths;  // CellsOf each character
  bool clean = true;                // every byte was part of valid UTF-8
};

// How many of the text's first bytes go into the column as they are, one
// column each: printable ASCII, but the last before any other character,
// which may be the base of a mark that follows.
size_t PlainStart(std::string_view text, size_t columns) {
  // One byte more than the column: whether it is plain too tells whether
  // the column's last byte may be followed by a mark.
  const size_t limit =
      std::min(text.size(), columns == std::numeric_limits<size_t>::max() ? columns : columns + 1);
  size_t n = platform::PrintableAsciiLength(text.substr(0, limit));
  if (n == limit) return std::min(limit, columns);
  if (n > 0) --n;
  return std::min(n, columns);
}

// The cells tk::AppendGraphemeCells lays grapheme [begin, end) out in,
// counted without making them: a control is one cell (U+FFFD) and what
// follows it in the grapheme none; a base of no width is put on a space;
// every other character that takes room takes one cell, or two when wide,
// and marks and joiners ride on the cell before them.
size_t GraphemeCells(const DecodedText& d, size_t begin, size_t end) {
  if (d.widths[begin] == kControl) return 1;
  size_t cells = d.widths[begin] == 0 ? 1 : 0;
  for (size_t i = begin; i < end; ++i) {
    if (d.widths[i] > 0) cells += static_cast<size_t>(d.widths[i]);
  }
  return cells;
}

// Lays out as much of the text as fits in `columns` and returns the columns
// it takes: `plain(bytes)` for the printable ASCII it begins with, then
// `grapheme(d, rest, first, last, cells)` for each whole grapheme that
// still fits, as the screen lays it out: characters [first, last) of
// d.chars, decoded from `rest`, the text after the plain start.
template <class Plain, class Grapheme>
size_t FitText(std::string_view utf8, size_t columns, Plain plain, Grapheme grapheme) {
  const size_t plain_bytes = PlainStart(utf8, columns);
  plain(utf8.substr(0, plain_bytes));
  size_t used = plain_bytes;
  utf8.remove_prefix(plain_bytes);
  if (utf8.empty() || used == columns) return used;

  // A field's characters are laid out in memory on the stack: most take no
  // allocation of their own.
  std::array<std::byte, 4096> stack;
  std::pmr::monotonic_buffer_resource arena(stack.data(), stack.size());
  const DecodedText d(utf8, columns - used, &arena);
  std::pmr::vector<size_t> bounds(&arena);
  platform::GraphemeBoundaries(d.chars, &bounds);
  for (size_t g = 0; g + 1 < bounds.size(); ++g) {
    const size_t n = GraphemeCells(d, bounds[g], bounds[g + 1]);
    if (used + n > columns) break;
    grapheme(d, utf8, bounds[g], bounds[g + 1], n);
    used += n;
  }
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

void AppendPrinterText(std::string_view utf8, std::pmr::string& out) {
  AppendPrinterColumnTo(utf8, std::numeric_limits<size_t>::max(), false, out);
}

}  // namespace listing
