// Which sites a command for scripts means: --find's all-field match and the
// SITE of --show, --copy, --edit and --delete. The match is the search's:
// case-blind, every field but the password; a DOS file compares as the
// search does (CP437, the seven accented capitals), a long-field file
// accent-blind as well (platform/unicode_text.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sites/site_state.h"

namespace app {

// The numbers, ascending, of the sites that hold `utf8_text` in a field
// other than the password (trailing spaces of the text dropped); every site
// for an empty text. A text a DOS file cannot hold matches nothing there.
std::vector<int> SitesHolding(sites::SiteState& state, std::string_view utf8_text);

struct SiteChoice {
  int number = 0;            // the site meant; 0 when none or several are
  std::vector<int> several;  // the sites the name fits, when more than one
  bool was_number = false;   // the word is a number (outside 1..count when number is 0)
};

// The site a SITE word means: a number 1..count; else the sites whose name
// is the word, case-blind; when none is, with `whole_name_only` unset, the
// sites whose name holds it.
SiteChoice ChooseSite(sites::SiteState& state, const std::string& utf8_word, bool whole_name_only);

}  // namespace app
