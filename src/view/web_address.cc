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

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

BrowsableAddress BrowsableOf(std::string address) {
  if (!platform::HasHarmlessScheme(address)) return {"", AddressRefusal::kScheme};
  if (!platform::AddressScheme(address)) return {"https://" + address, AddressRefusal::kNone};
  return {std::move(address), AddressRefusal::kNone};
}

}  // namespace

BrowsableAddress MakeBrowsable(std::string_view cp437_address) {
  // Trimmed before the conversion: a tab byte is a tab here, not its picture.
  const std::string_view trimmed = TrimSpacesAndTabs(cp437_address);
  if (trimmed.empty()) return {"", AddressRefusal::kBlank};
  return BrowsableOf(platform::Cp437ToUtf8(trimmed));
}

BrowsableAddress MakeBrowsableUtf8(std::string_view utf8_address) {
  const std::string_view trimmed = TrimSpacesAndTabs(utf8_address);
  if (trimmed.empty()) return {"", AddressRefusal::kBlank};
  return BrowsableOf(std::string(trimmed));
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
