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

// The characters of a text with where each begins in its bytes. The text
// may be a sealed file's: the copy is wiped when it goes.
struct DecodedText {
  explicit DecodedText(std::string_view utf8) {
    chars.reserve(utf8.size());
    starts.reserve(utf8.size() + 1);
    for (size_t i = 0; i < utf8.size();) {
      starts.push_back(i);
      const std::optional<char32_t> ch = platform::DecodeUtf8(utf8, i);
      if (ch) {
        chars.push_back(*ch);
      } else {
        chars.push_back(platform::kReplacementChar);
        clean = false;
        ++i;
      }
    }
    starts.push_back(utf8.size());
  }
  DecodedText(const DecodedText&) = delete;
  DecodedText& operator=(const DecodedText&) = delete;
  ~DecodedText() { platform::WipeMemory(chars.data(), chars.capacity() * sizeof(char32_t)); }

  std::u32string chars;
  std::vector<size_t> starts;  // one more than chars: the end of the text
  bool clean = true;           // every byte was part of valid UTF-8
};

// Calls `each(first, last, cells)` for each whole grapheme (characters
// [first, last) of d.chars) that still fits in `columns`, as the screen lays
// it out; returns the columns they take.
template <class Each>
size_t FitGraphemes(const DecodedText& d, size_t columns, Each each) {
  const std::vector<size_t> bounds = platform::GraphemeBoundaries(d.chars);
  std::vector<tk::Cell> cells;
  size_t used = 0;
  for (size_t g = 0; g + 1 < bounds.size(); ++g) {
    cells.clear();
    tk::AppendGraphemeCells(d.chars, bounds[g], bounds[g + 1], 0, cells);
    if (used + cells.size() > columns) break;
    each(bounds[g], bounds[g + 1], cells.size());
    used += cells.size();
  }
  platform::WipeMemory(cells.data(), cells.capacity() * sizeof(tk::Cell));
  return used;
}

template <class Text>
void AppendUtf8ColumnTo(std::string_view utf8, size_t columns, Text& out) {
  size_t used = 0;
  if (platform::IsPrintableAscii(utf8)) {
    used = std::min(utf8.size(), columns);
    out.append(utf8.data(), used);
  } else {
    const DecodedText d(utf8);
    used = FitGraphemes(d, columns, [&](size_t first, size_t last, size_t) {
      if (d.clean) {
        out.append(utf8.data() + d.starts[first], d.starts[last] - d.starts[first]);
      } else {
        std::string piece =
            platform::EncodeUtf8(std::u32string_view(d.chars).substr(first, last - first));
        out.append(piece.data(), piece.size());
        platform::WipeString(piece);
      }
    });
  }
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
  size_t used = 0;
  if (platform::IsPrintableAscii(utf8)) {
    used = std::min(utf8.size(), columns);
    out.append(utf8.data(), used);
  } else {
    const DecodedText d(utf8);
    const std::u32string_view chars(d.chars);
    used = FitGraphemes(d, columns, [&](size_t first, size_t last, size_t cells) {
      out.push_back(PrinterByte(chars.substr(first, last - first)));
      out.append(cells - 1, ' ');
    });
  }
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
