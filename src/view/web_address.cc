#include "view/web_address.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/cp437.h"

namespace view {

namespace {

constexpr std::array<std::string_view, 4> kOpenedSchemes = {"http", "https", "ftp", "mailto"};

bool IsSchemeChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

// The scheme of `address`, or nothing when it has none. "example.com:8080"
// and "localhost:3000/x" are a host and a port, not a scheme.
std::optional<std::string> SchemeOf(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = address.substr(0, colon);
  if (std::isalpha(static_cast<unsigned char>(scheme[0])) == 0 ||
      !std::all_of(scheme.begin(), scheme.end(), IsSchemeChar))
    return std::nullopt;
  const std::string_view rest = address.substr(colon + 1);
  const size_t digits = rest.find_first_not_of("0123456789");
  const bool port = digits != 0 && (digits == std::string_view::npos || rest[digits] == '/');
  if (port) return std::nullopt;
  return Lower(scheme);
}

std::vector<std::string> SplitAtSpaces(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

}  // namespace

BrowsableAddress MakeBrowsable(std::string_view cp437_address) {
  const size_t first = cp437_address.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {"", AddressRefusal::kBlank};
  const size_t last = cp437_address.find_last_not_of(" \t");
  const std::string address = platform::Cp437ToUtf8(cp437_address.substr(first, last - first + 1));
  const std::optional<std::string> scheme = SchemeOf(address);
  if (!scheme) return {"https://" + address, AddressRefusal::kNone};
  if (std::find(kOpenedSchemes.begin(), kOpenedSchemes.end(), *scheme) == kOpenedSchemes.end())
    return {"", AddressRefusal::kScheme};
  return {address, AddressRefusal::kNone};
}

std::vector<std::vector<std::string>> BrowserCommands(const char* browser_variable,
                                                      const std::string& url) {
  std::vector<std::vector<std::string>> commands;
  const std::string_view browsers = browser_variable ? browser_variable : "";
  size_t start = 0;
  while (start <= browsers.size()) {
    size_t end = browsers.find(':', start);
    if (end == std::string_view::npos) end = browsers.size();
    std::vector<std::string> argv = SplitAtSpaces(browsers.substr(start, end - start));
    if (!argv.empty()) {
      bool placed = false;
      for (size_t i = 1; i < argv.size(); ++i) {
        if (argv[i] == "%s") {
          argv[i] = url;
          placed = true;
        }
      }
      if (!placed) argv.push_back(url);
      commands.push_back(std::move(argv));
    }
    start = end + 1;
  }
  if (commands.empty()) commands.push_back({"xdg-open", url});
  return commands;
}

}  // namespace view
