#include "app/cli_json.h"

#include <nlohmann/json.hpp>

#include "app/cli_options.h"
#include "platform/cp437.h"

namespace app {

namespace {

using nlohmann::ordered_json;

ordered_json SiteObject(const NumberedSite& numbered, std::optional<sites::Field> only) {
  ordered_json object;
  object["number"] = numbered.number;
  for (int f = 0; f < sites::kFieldCount; ++f) {
    const auto field = static_cast<sites::Field>(f);
    if (only ? field != *only : field == sites::Field::kPassword) continue;
    object[WordOfField(field)] = numbered.site.Utf8(field);
  }
  return object;
}

// The text is UTF-8 already; a byte that is not (a file name) comes out as
// U+FFFD rather than ending the output.
std::string Dump(const ordered_json& document) {
  return document.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string SiteListJson(const std::string& file_name, const std::vector<NumberedSite>& sites) {
  ordered_json document;
  document["file"] = file_name;
  document["sites"] = ordered_json::array();
  for (const NumberedSite& site : sites)
    document["sites"].push_back(SiteObject(site, std::nullopt));
  return Dump(document);
}

std::string SiteJson(const NumberedSite& site, std::optional<sites::Field> only) {
  return Dump(SiteObject(site, only));
}

}  // namespace app
