// Unicode text as the long fields and the screen need it: decoding, NFC,
// character widths, grapheme steps and case folding. Every table behind
// these comes from utf8proc; nothing here knows a character by itself.
//
// Text that is not valid UTF-8 is never refused: each byte that is no part
// of a valid sequence reads as U+FFFD, so whatever a file or a terminal
// hands over can be shown and edited without losing the rest.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char32_t kReplacementChar = 0xFFFD;

// Code points of UTF-8 text (invalid bytes as U+FFFD), and back.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

// Canonical composition (NFC): "e" followed by U+0301 becomes "é".
std::u32string NormalizeNfc(std::u32string_view text);
std::string NormalizeNfc(std::string_view utf8);

// A character that must never reach a terminal or a field: the C0 and C1
// controls, DEL, and the line and paragraph separators.
bool IsControlChar(char32_t ch);
// Cells the character takes on a terminal: 2 for wide (CJK, most emoji),
// 0 for marks and joiners that stay with the character before them, else 1.
// Controls count 1 (they are shown as a replacement picture).
int CharWidth(char32_t ch);

// Grapheme clusters (what the user sees as one character): the positions
// where one starts, in order, then text.size(); {0} for an empty text.
std::vector<size_t> GraphemeBoundaries(std::u32string_view text);
// The same into `bounds` (cleared first), in the memory it was made with:
// for a caller that lays out many short texts, an arena on its stack.
void GraphemeBoundaries(std::u32string_view text, std::pmr::vector<size_t>* bounds);

// Case folding for comparisons that ignore case ("Straße" and "STRASSE"
// fold alike); with `strip_marks` accents are dropped as well ("é" as "e").
std::string CaseFold(std::string_view utf8, bool strip_marks = false);

}  // namespace platform
