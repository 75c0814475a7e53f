// The JSON documents of --find, --list and --show --json, for jq and other
// tools: fields as UTF-8 strings under the words --field takes (name,
// address, type, user, comment; password only when asked), each site with its
// number. Made by a JSON library, so that every text is escaped as JSON
// wants it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sites/site.h"

namespace app {

struct NumberedSite {
  int number = 0;
  sites::Site site;
};

// {"file": FILE, "sites": [{"number": N, "name": ..., ...}, ...]}: the
// password left out.
std::string SiteListJson(const std::string& file_name, const std::vector<NumberedSite>& sites);

// One site: {"number": N, "name": ..., ...} without the password, or, with
// `only`, {"number": N, F: ...} for that field alone (the password too).
std::string SiteJson(const NumberedSite& site, std::optional<sites::Field> only);

}  // namespace app
