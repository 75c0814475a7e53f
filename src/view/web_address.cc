#include "view/web_address.h"

#include "platform/address_scheme.h"
#include "platform/cp437.h"

namespace view {

namespace {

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
  if (!platform::HasHarmlessScheme(address)) return {"", AddressRefusal::kScheme};
  if (!platform::AddressScheme(address)) return {"https://" + address, AddressRefusal::kNone};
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
