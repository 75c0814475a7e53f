// HTML character references in text taken from an HTML file: &amp; &lt;
// &gt; &quot; &apos; &nbsp;, decimal &#233; and hexadecimal &#xE9; (the ";"
// required). Anything else that starts with "&" is kept as written.
#pragma once

#include <string>
#include <string_view>

namespace sites {

// UTF-8 text with its references decoded, added to the end of out. A
// reference to no character (zero, a surrogate, beyond 0x10FFFF) gives the
// replacement character U+FFFD.
void AppendHtmlDecoded(std::string_view utf8, std::string& out);

}  // namespace sites
