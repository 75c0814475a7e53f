// The order of a long-field table. Sites go by their name as a reader sees
// it: the name case-folded with its accents dropped (platform::CaseFold with
// marks stripped, so "émile", "Emile" and "EMILE" stand together, and "Straße"
// beside "STRASSE"); names that fold alike go by their code points (so
// "EMILE" < "Emile" < "emile" < "émile", capitals first as in the DOS sort);
// sites with the very same name keep their order in the table, as sites
// that tie do in the DOS sort. The other fields do not take part: two sites
// of one name are told apart by the user, not by the sort.
#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <string_view>
#include <vector>

#include "sites/long_layout/held_long_table.h"
#include "sites/long_layout/long_table.h"

namespace sites {

// The order of `sites` as above: the index of the site that comes first,
// then the next, and so on. The folded names are made in `memory` (the site
// memory, for a sealed file) and wiped before they go.
std::vector<uint32_t> LongSortOrder(const std::vector<LongSite>& sites,
                                    std::pmr::memory_resource* memory);
std::vector<uint32_t> LongSortOrder(const HeldLongTable& table, std::pmr::memory_resource* memory);
// The same over `count` sites whose names `name_of` gives.
std::vector<uint32_t> LongSortOrder(size_t count,
                                    const std::function<std::string_view(size_t)>& name_of,
                                    std::pmr::memory_resource* memory);

// Puts the sites in that order; false (and nothing moved) when they are in
// it already.
bool SortLongSites(std::vector<LongSite>& sites, std::pmr::memory_resource* memory);

}  // namespace sites
