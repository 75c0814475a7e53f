#include "sites/long_layout/long_sort_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/secure_memory.h"
#include "platform/site_memory.h"
#include "sites/matching/site_matcher.h"

namespace sites {

namespace {

// A site's place in the sort: the first sixteen bytes of its folded name
// as two numbers that compare as they do (names often agree in their first
// eight: a brand, then its services), and the site.
struct SortKey {
  uint64_t first;
  uint64_t second;
  uint32_t index;
};

// Bytes `from` to `from` + 7 of the fold, big-endian, zeros past its end.
uint64_t EightBytesOf(std::string_view fold, size_t from) {
  if (from + 8 <= fold.size()) {
    uint64_t word;
    std::memcpy(&word, fold.data() + from, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
  }
  uint64_t bytes = 0;
  for (size_t i = 0; i < 8 && from + i < fold.size(); ++i) {
    bytes |= static_cast<uint64_t>(static_cast<uint8_t>(fold[from + i])) << (56 - 8 * i);
  }
  return bytes;
}

}  // namespace

std::vector<uint32_t> LongSortOrder(size_t count,
                                    const std::function<std::string_view(size_t)>& name_of,
                                    std::pmr::memory_resource* memory) {
  // Each name is folded once, not at each of its comparisons, all of them
  // into one text (most names fold without a library call).
  std::vector<std::string_view> names(count);
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    names[i] = name_of(i);
    total += names[i].size();
  }
  std::pmr::string folded(memory);
  folded.reserve(total + total / 8 + 64);
  std::vector<uint32_t> ends(count);
  for (size_t i = 0; i < count; ++i) {
    AppendLongFold(names[i], folded);
    ends[i] = static_cast<uint32_t>(folded.size());
  }
  const auto fold_of = [&](uint32_t i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return std::string_view(folded).substr(begin, ends[i] - begin);
  };
  std::vector<SortKey> keys(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view fold = fold_of(static_cast<uint32_t>(i));
    keys[i] = {EightBytesOf(fold, 0), EightBytesOf(fold, 8), static_cast<uint32_t>(i)};
  }
  // By the first sixteen bytes of the fold alone first, then each run of
  // keys that agree in them by the whole fold and the name: most runs are
  // of one name, seen as such in one pass.
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.index < b.index;
  });
  // Names that fold alike go by their code points (UTF-8 compares byte by
  // byte as they do); the very same names keep their order.
  const auto before = [&](const SortKey& a, const SortKey& b) {
    if (const int c = fold_of(a.index).compare(fold_of(b.index)); c != 0) return c < 0;
    if (const int c = names[a.index].compare(names[b.index]); c != 0) return c < 0;
    return a.index < b.index;
  };
  for (size_t begin = 0; begin < count;) {
    size_t end = begin + 1;
    while (end < count && keys[end].first == keys[begin].first &&
           keys[end].second == keys[begin].second) {
      ++end;
    }
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(end);
    const bool one_name = std::all_of(
        first + 1, last, [&](const SortKey& k) { return names[k.index] == names[first->index]; });
    if (!one_name) std::sort(first, last, before);
    begin = end;
  }
  std::vector<uint32_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = keys[i].index;
  platform::ReleaseText(folded);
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
