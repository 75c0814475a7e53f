// The scheme of a site's address as a web browser reads it, and whether an
// address is one a browser merely shows. Addresses are typed by the user or
// imported from files of unknown origin; both the O key and the HTML listing
// hand them to a browser, so both ask the same question here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The scheme of `address` (CP437 or UTF-8 bytes), in lower case; nothing when
// it has none. It is read as a browser reads a link: control bytes and
// spaces around it are dropped and tabs and line ends inside it are ignored,
// so " JavaScript:" and "java\tscript:" are both "javascript". A host and a
// port ("example.com:8080", "localhost:3000/x") are no scheme.
std::optional<std::string> AddressScheme(std::string_view address);

// True when the address has no scheme or one of http, https, ftp and mailto
// (any case): a browser shows a page or a new mail for it and runs nothing.
// Script, data and local-file addresses are not such addresses.
bool HasHarmlessScheme(std::string_view address);

}  // namespace platform
