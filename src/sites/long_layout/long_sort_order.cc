#include "sites/long_layout/long_sort_order.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>

#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "platform/unicode_text.h"

namespace sites {

std::vector<uint32_t> LongSortOrder(size_t count,
                                    const std::function<std::string_view(size_t)>& name_of,
                                    std::pmr::memory_resource* memory) {
  // Each name is folded once, not at each of its comparisons, and kept with
  // the name itself for the comparisons of names that fold alike.
  std::pmr::vector<std::pmr::string> folded(memory);
  std::vector<std::string_view> names(count);
  folded.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    names[i] = name_of(i);
    std::string fold = platform::CaseFold(names[i], /*strip_marks=*/true);
    folded.emplace_back(fold);
    platform::WipeString(fold);
  }
  std::vector<uint32_t> order(count);
  std::iota(order.begin(), order.end(), 0u);
  // UTF-8 compares byte by byte as its code points do.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (const int c = folded[a].compare(folded[b]); c != 0) return c < 0;
    return names[a] < names[b];
  });
  for (std::pmr::string& fold : folded) platform::ReleaseText(fold);
  return order;
}

std::vector<uint32_t> LongSortOrder(const std::vector<LongSite>& sites,
                                    std::pmr::memory_resource* memory) {
  return LongSortOrder(
      sites.size(),
      [&sites](size_t i) -> std::string_view { return sites[i].Text(Field::kSiteName); }, memory);
}

std::vector<uint32_t> LongSortOrder(const HeldLongTable& table, std::pmr::memory_resource* memory) {
  return LongSortOrder(
      table.size(), [&table](size_t i) { return table.Site(i).Text(Field::kSiteName); }, memory);
}

bool SortLongSites(std::vector<LongSite>& sites, std::pmr::memory_resource* memory) {
  std::vector<uint32_t> order = LongSortOrder(sites, memory);
  if (std::is_sorted(order.begin(), order.end())) return false;
  // The cycles of the order followed by swaps, in place: a moved-from copy
  // would leave short texts behind in memory given back unwiped.
  for (size_t start = 0; start < order.size(); ++start) {
    size_t at = start;
    while (order[at] != start) {
      const size_t from = order[at];
      std::swap(sites[at], sites[from]);
      order[at] = static_cast<uint32_t>(at);
      at = from;
    }
    order[at] = static_cast<uint32_t>(at);
  }
  return true;
}

}  // namespace sites
