// Code page 437: the program keeps every text as CP437 bytes. These tables
// translate at the edges (terminal output and input, file names).
#pragma once

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a CP437 byte as Unicode. 0x00 maps to a space; 0x01..0x1F and
// 0x7F map to their pictures (☺ ... ⌂), so no byte is ever a control code.
char32_t Cp437ToUnicode(uint8_t byte);
// The CP437 byte whose glyph is this character, if there is one. ASCII maps to
// itself (control characters included, so typed control keys survive).
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

// Whole texts. Utf8ToCp437 fails when a character has no CP437 form or the
// input is not valid UTF-8.
std::string Cp437ToUtf8(std::string_view cp437);
// The same added to the end of out.
void AppendCp437AsUtf8(std::string_view cp437, std::string& out);
void AppendCp437AsUtf8(std::string_view cp437, std::pmr::string& out);
// Whether every byte is printable ASCII (0x20 to 0x7E), the text then being
// the same in CP437 and UTF-8 and holding no line end.
bool IsPrintableAscii(std::string_view text);
// How many bytes from the start are printable ASCII, found eight at a time.
size_t PrintableAsciiLength(std::string_view text);
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// File names are kept as the system's own bytes from wherever they come; these
// two are the only crossings between such a name and program text.
// A name as the screen shows it: each UTF-8 character with a CP437 form as that
// byte, every other character and every byte that is not UTF-8 as '?'. For
// showing only: the result may name another file, or none.
std::string FileNameForDisplay(std::string_view native_name);
// A name typed into a form (CP437) as the system spells it (UTF-8).
std::string FileNameFromForm(std::string_view typed);

// UTF-8 text for a file that may hold characters CP437 lacks: each of them,
// and each byte that is no part of a valid UTF-8 sequence, becomes '?'.
// Adds to *replaced the number of '?' put in. A character beyond ASCII
// whose CP437 byte is one of `unwanted` (a picture of a control byte that
// the text must not hold) becomes '?' too.
void AppendUtf8AsCp437(std::string_view utf8, std::string& out, size_t* replaced,
                       std::string_view unwanted = {});
// True when the text is valid UTF-8 and holds at least one character beyond
// ASCII: then it cannot be meant as CP437 (whose bytes above 127 almost never
// form valid UTF-8), while a pure ASCII text is the same in both.
bool IsMultiByteUtf8(std::string_view text);
// Decodes the UTF-8 sequence at text[i] (i < text.size()), advancing i past
// it; nothing (i unchanged) for a malformed, overlong or surrogate sequence
// or one beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i);
// The UTF-8 of one character (a code point up to 0x10FFFF, surrogates
// excepted; anything else gives nothing).
void AppendUtf8(char32_t ch, std::string& out);

// Upper-casing as the search and the status line use it: a-z plus seven
// CP437 letters (0x84->0x8E, 0x94->0x99, 0x81->0x9A, 0x82->0x90, 0xA4->0xA5,
// 0x86->0x8F, 0x87->0x80); every other byte stays.
uint8_t UpperCp437(uint8_t byte);
std::string UpperCp437(std::string_view text);

}  // namespace platform
