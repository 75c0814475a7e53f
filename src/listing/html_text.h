// Site names and addresses as text of an HTML page.
#pragma once

#include <memory_resource>
#include <string>
#include <string_view>

namespace listing {

// `cp437` made safe to stand in an HTML page, inside an element or inside a
// double-quoted attribute, whatever the page's character set is taken to be:
//   - '&', '<', '>' and '"' become "&amp;", "&lt;", "&gt;" and "&quot;", so a
//     stored name cannot close the link or inject markup;
//   - bytes 128..255 become the decimal numeric reference of their CP437
//     character (0x82 "é" -> "&#233;");
//   - bytes 0..31 and 127 become the reference of the CP437 picture the
//     screen shows for them (0x01 -> "&#9786;", 0x00 -> "&#32;"), so no
//     control byte reaches the page;
//   - every other byte is printable ASCII and stays as it is.
// The result is pure ASCII.
std::string HtmlText(std::string_view cp437);
// The same, added to the end of `out` (a listing builds its page this way).
void AppendHtmlText(std::string_view cp437, std::string& out);
void AppendHtmlText(std::string_view cp437, std::pmr::string& out);

// A long field's UTF-8 text for a page whose character set is UTF-8: the
// same four references and the same pictures for control bytes (a long
// field holds none), and every other character as its own UTF-8 bytes.
void AppendHtmlUtf8(std::string_view utf8, std::string& out);
void AppendHtmlUtf8(std::string_view utf8, std::pmr::string& out);

}  // namespace listing
