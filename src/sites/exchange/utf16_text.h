// UTF-16 text files, as some editors and spreadsheet programs save "Unicode
// text": recognised by their byte order mark and turned into UTF-8, so that
// they are read as any other UTF-8 file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sites {

// The text as UTF-8 when the bytes open with a UTF-16 byte order mark
// (FF FE little-endian, FE FF big-endian), the mark left out; nothing for
// other bytes. A surrogate without its partner, and an odd last byte,
// become U+FFFD, which CP437 lacks: the import counts it as a '?'.
std::optional<std::string> Utf16AsUtf8(std::string_view bytes);

}  // namespace sites
