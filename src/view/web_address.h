// What the O key hands to the browser: a site's address made into a web
// address, and the browser commands to try. Addresses are typed by the user
// or imported from files of unknown origin, so only addresses a browser
// shows as a page or a new mail are opened; script and local-file addresses
// never are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace view {

enum class AddressRefusal { kNone, kBlank, kScheme };

struct BrowsableAddress {
  std::string url;  // UTF-8, when refusal is kNone
  AddressRefusal refusal = AddressRefusal::kNone;
};

// The address field (CP437, at full width) with its surrounding spaces
// removed. With a scheme it must be http, https, ftp or mailto (any case,
// platform::HasHarmlessScheme); without one (a name, or a host and port) it
// gets "https://".
BrowsableAddress MakeBrowsable(std::string_view cp437_address);
// The same for a long-field site's address, UTF-8 text.
BrowsableAddress MakeBrowsableUtf8(std::string_view utf8_address);

// The commands that open `url`, in the order to try them: each entry of
// $BROWSER (entries separated by ':', each split at spaces into the program
// and its arguments; a "%s" argument is replaced by the address, otherwise
// the address comes last), or xdg-open when BROWSER is unset or empty. No
// shell ever reads them.
std::vector<std::vector<std::string>> BrowserCommands(const char* browser_variable,
                                                      const std::string& url);

}  // namespace view
