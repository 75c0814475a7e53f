#include "sites/list_lines.h"

#include <algorithm>
#include <span>

#include "platform/site_memory.h"

namespace sites {

namespace {

// More than a page of the list (at most 20 lines) and small enough to read
// in a few microseconds, so that any key that shows new lines stays quick.
constexpr int kBlockRecords = 32;

}  // namespace

void ListLines::Forget(int count) {
  count_ = std::max(count, 0);
  if (++generation_ == 0) {
    // After four billion forgets the stamps could match again: start over.
    std::fill(made_in_.begin(), made_in_.end(), 0u);
    generation_ = 1;
  }
}

void ListLines::Grow() {
  if (made_in_.size() >= static_cast<size_t>(count_) + 1) return;
  made_in_.resize(static_cast<size_t>(count_) + 1, 0u);
  lines_.resize(static_cast<size_t>(count_) + 1);
}

void ListLines::Set(int n, const SiteRecord& record) {
  if (n < 1 || n > count_) return;
  Grow();
  SetListLine(record, n, marks_.IsMarked(n), lines_[static_cast<size_t>(n)]);
  made_in_[static_cast<size_t>(n)] = generation_;
}

void ListLines::SetMarked(int n) {
  if (n < 1 || n > count_) return;
  const std::string_view previous = TrimTrailingSpaces(Line(n));
  std::pmr::string line(lines_.get_allocator().resource());
  line.reserve(previous.size() + 1);
  line += '*';
  line += previous;
  lines_[static_cast<size_t>(n)].swap(line);
  made_in_[static_cast<size_t>(n)] = generation_;
}

void ListLines::Release(int count) {
  // The arena wipes what it gets back; the ordinary heap of a plain file
  // holds nothing to hide.
  lines_ = decltype(lines_)(lines_.get_allocator());
  block_ = decltype(block_)(block_.get_allocator());
  platform::ReleaseText(unread_);
  made_in_.clear();
  made_in_.shrink_to_fit();
  Forget(count);
}

std::string_view ListLines::Line(int n) {
  if (n < 1 || n > count_) return {};
  if (!Made(n)) MakeFrom(n);
  if (Made(n)) return lines_[static_cast<size_t>(n)];
  SetListLine(SiteRecord(), n, marks_.IsMarked(n), unread_);
  return unread_;
}

void ListLines::MakeFrom(int n) {
  Grow();
  const int last = std::min(count_, n + kBlockRecords - 1);
  const int in_block = last - n + 1;
  block_.resize(static_cast<size_t>(in_block) * kRecordSize);
  const bool read = file_
                        ->ReadRecords(static_cast<uint64_t>(n), static_cast<uint64_t>(in_block),
                                      std::span<char>(block_))
                        .ok();
  SiteRecord record;
  for (int r = n; r <= last; ++r) {
    if (Made(r)) continue;
    if (read) {
      const auto at = block_.begin() + static_cast<std::ptrdiff_t>(r - n) * kRecordSize;
      std::copy_n(at, kRecordSize, record.bytes.begin());
    } else if (!file_
                    ->ReadRecord(static_cast<uint64_t>(r),
                                 std::span<char>(reinterpret_cast<char*>(record.bytes.data()),
                                                 record.bytes.size()))
                    .ok()) {
      continue;
    }
    // Overwritten in place: a line made before keeps its memory.
    SetListLine(record, r, marks_.IsMarked(r), lines_[static_cast<size_t>(r)]);
    made_in_[static_cast<size_t>(r)] = generation_;
  }
}

}  // namespace sites
