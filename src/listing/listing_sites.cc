#include "listing/listing_sites.h"

#include <algorithm>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <vector>

#include "sites/data_file.h"

namespace listing {

namespace {

// About 100 KB a read: large enough that the system-call cost vanishes,
// small enough to stay in the cache.
constexpr int kBlockRecords = 512;

bool AnyMarkedIn(const sites::MarkTable& marks, int first, int last) {
  for (int n = first; n <= last; ++n)
    if (marks.Entry(n) != 0) return true;
  return false;
}

}  // namespace

void ForEachListedSite(sites::SiteState& state,
                       const std::function<void(const sites::SiteRecord&)>& each) {
  ForEachListedSite(state, [&each](int, const sites::SiteRecord& site) { each(site); });
}

void ForEachListedSite(sites::SiteState& state,
                       const std::function<void(int record, const sites::SiteRecord&)>& each) {
  if (state.layout != sites::Layout::kDos) return;
  const bool marked_only = state.marks.AnyMarked();
  const int count = state.record_count;
  std::pmr::vector<char> block(&state.site_memory);
  for (int first = 1; first <= count; first += kBlockRecords) {
    const int last = std::min(count, first + kBlockRecords - 1);
    if (marked_only && !AnyMarkedIn(state.marks, first, last)) continue;
    const int in_block = last - first + 1;
    block.resize(static_cast<size_t>(in_block) * sites::kRecordSize);
    const bool block_read =
        state.data_file
            ->ReadRecords(static_cast<uint64_t>(first), static_cast<uint64_t>(in_block),
                          std::span<char>(block.data(), block.size()))
            .ok();
    for (int n = first; n <= last; ++n) {
      if (marked_only && state.marks.Entry(n) == 0) continue;
      if (block_read) {
        const auto at = block.begin() + static_cast<std::ptrdiff_t>(n - first) * sites::kRecordSize;
        std::copy_n(at, sites::kRecordSize, state.record_buffer.bytes.begin());
      } else {
        sites::ReadRecord(state, n);
      }
      each(n, state.record_buffer);
    }
  }
}

void ForEachListedLongSite(const sites::SiteState& state,
                           const std::function<void(int n, const sites::LongSiteView&)>& each) {
  if (state.layout != sites::Layout::kLong) return;
  const bool marked_only = state.marks.AnyMarked();
  const sites::HeldLongTable& table = state.long_table;
  const int count = std::min<int>(state.record_count, static_cast<int>(table.size()));
  for (int n = 1; n <= count; ++n) {
    if (marked_only && state.marks.Entry(n) == 0) continue;
    each(n, table.Site(static_cast<size_t>(n - 1)));
  }
}

}  // namespace listing
