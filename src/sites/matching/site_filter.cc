#include "sites/matching/site_filter.h"

#include <string.h>  // memmem

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/secure_memory.h"
#include "sites/matching/site_matcher.h"
#include "sites/site_table.h"

namespace sites {

namespace {

// The searched fields, each without its trailing spaces and followed by a
// 0 byte: no text the filter line takes holds one, so no match runs from one
// field into the next, and since the text's own trailing spaces are dropped
// no match needs a field's.
constexpr std::array<Field, 5> kFiltered = {Field::kSiteName, Field::kAddress, Field::kSiteType,
                                            Field::kUsername, Field::kComment};

constexpr size_t LargestSlot() {
  size_t size = 0;
  for (const Field f : kFiltered) size += static_cast<size_t>(FieldWidth(f)) + 1;
  return size;
}
constexpr size_t kLargestSlot = LargestSlot();

// Whole blocks of the table a read, as the list's own pass reads them.
constexpr int kBlockRecords = 512;

// One long site's searched fields folded, each followed by a 0 byte.
template <class Text>
void AppendLongSlot(const std::array<std::string_view, kFieldCount>& fields, Text& out) {
  for (const Field f : kFiltered) {
    AppendLongFold(fields[static_cast<size_t>(f)], out);
    out += '\0';
  }
}

}  // namespace

namespace {

// One searched field copied at its full width (a copy of fixed size, which
// the compiler makes a few moves), then cut back to its text.
template <Field kField>
char* CopyTrimmed(const uint8_t* record, char* at) {
  constexpr FieldLayout kLayout = LayoutOf(kField);
  std::memcpy(at, record + kLayout.offset, static_cast<size_t>(kLayout.width));
  at += TrimTrailingSpaces(std::string_view(at, static_cast<size_t>(kLayout.width))).size();
  *at++ = '\0';
  return at;
}

}  // namespace

size_t SiteFilter::CopyRecord(const uint8_t* record, char* slot) {
  static_assert(kFiltered.size() == 5);
  char* at = CopyTrimmed<kFiltered[0]>(record, slot);
  at = CopyTrimmed<kFiltered[1]>(record, at);
  at = CopyTrimmed<kFiltered[2]>(record, at);
  at = CopyTrimmed<kFiltered[3]>(record, at);
  at = CopyTrimmed<kFiltered[4]>(record, at);
  return static_cast<size_t>(at - slot);
}

void SiteFilter::ReleaseFold() {
  platform::ReleaseText(folded_);
  // Nothing more can be decided without the fold; the results stay.
  steps_.clear();
  starts_.assign(static_cast<size_t>(count_) + 1, 0);
}

void SiteFilter::Reset(int count) {
  count_ = count;
  // Every slot empty: an empty slot holds no text, so it matches nothing.
  folded_.clear();
  starts_.assign(static_cast<size_t>(count_) + 1, 0);
  all_.resize(static_cast<size_t>(count_));
  for (int r = 0; r < count_; ++r) all_[static_cast<size_t>(r)] = static_cast<int16_t>(r + 1);
  steps_.clear();
  shown_ = all_;
}

void SiteFilter::FoldRecords(int first, std::span<const uint8_t> records) {
  const int in_span = static_cast<int>(records.size() / kRecordSize);
  const int last = std::min(count_, first + in_span - 1);
  const int from = std::max(first, 1);
  if (from > last) return;
  const auto record_at = [&](int r) {
    return records.data() + static_cast<size_t>(r - first) * kRecordSize;
  };
  // The results kept were taken from the old records.
  steps_.clear();
  if (starts_[static_cast<size_t>(from - 1)] == folded_.size() &&
      starts_.back() == folded_.size()) {
    // Records from the end of what is folded on, the slots after them
    // empty: appended.
    AppendFolded(from, last, record_at(from));
    for (size_t r = static_cast<size_t>(last) + 1; r < starts_.size(); ++r)
      starts_[r] = static_cast<uint32_t>(folded_.size());
    return;
  }
  // A record changed in place (an edit): its slot is replaced and the slots
  // after it move.
  for (int r = from; r <= last; ++r) {
    char slot[kLargestSlot];
    const size_t size = CopyRecord(record_at(r), slot);
    FoldDosInPlace(slot, size);
    ReplaceSlot(r, std::string_view(slot, size));
  }
}

void SiteFilter::ReplaceSlot(int r, std::string_view slot) {
  const size_t begin = starts_[static_cast<size_t>(r - 1)];
  const size_t old_size = starts_[static_cast<size_t>(r)] - begin;
  folded_.replace(begin, old_size, slot.data(), slot.size());
  const auto shift = static_cast<uint32_t>(slot.size() - old_size);  // modulo 2^32, as intended
  for (size_t k = static_cast<size_t>(r); k < starts_.size(); ++k) starts_[k] += shift;
}

void SiteFilter::FoldSite(int record, const Site& site) {
  if (record < 1 || record > count_) return;
  steps_.clear();  // the results kept were taken from the old site
  if (layout_ == Layout::kDos) {
    const SiteRecord bytes = RecordFromSite(site);
    FoldRecords(record, bytes.bytes);
    return;
  }
  // Room enough for the fold and its separators, so that it grows without
  // leaving copies behind (AppendLongFold wipes any buffer it leaves).
  size_t room = kFiltered.size();
  for (const Field f : kFiltered) room += 3 * site.Text(f).size();
  std::string slot;
  slot.reserve(room);
  AppendLongSlot(ViewOf(site.fields), slot);
  ReplaceSlot(record, slot);
  platform::WipeString(slot);
}

void SiteFilter::AppendFolded(int from, int last, const uint8_t* records) {
  const size_t begin = folded_.size();
  size_t end = begin;
  folded_.resize(end + static_cast<size_t>(last - from + 1) * kLargestSlot);
  for (int r = from; r <= last; ++r) {
    end += CopyRecord(records + static_cast<size_t>(r - from) * kRecordSize, folded_.data() + end);
    starts_[static_cast<size_t>(r)] = static_cast<uint32_t>(end);
  }
  folded_.resize(end);
  FoldDosInPlace(folded_.data() + begin, end - begin);
}

void SiteFilter::Refilter() {
  steps_.clear();
  SetText(std::string(text_));
}

void SiteFilter::Load(std::span<const uint8_t> records) {
  layout_ = Layout::kDos;
  Reset(static_cast<int>(records.size() / kRecordSize));
  FoldRecords(1, records);
  Refilter();
}

void SiteFilter::Load(SiteState& state) {
  layout_ = state.layout;
  if (layout_ == Layout::kLong) {
    LoadLong(state.long_table);
    return;
  }
  const int count = state.record_count;
  Reset(count);
  // At most this much: one slot's size is a record's fields at full width.
  folded_.reserve(static_cast<size_t>(count) * kLargestSlot);
  std::pmr::vector<uint8_t> block(folded_.get_allocator().resource());
  for (int first = 1; first <= count; first += kBlockRecords) {
    const int in_block = std::min(count - first + 1, kBlockRecords);
    block.resize(static_cast<size_t>(in_block) * kRecordSize);
    const std::span<char> bytes(reinterpret_cast<char*>(block.data()), block.size());
    if (state.data_file
            ->ReadRecords(static_cast<uint64_t>(first), static_cast<uint64_t>(in_block), bytes)
            .ok()) {
      // Block by block from record 1: each block's slots follow the last.
      AppendFolded(first, first + in_block - 1, block.data());
    } else {
      // Left empty, matching nothing; the next block folds on after them.
      for (int r = first; r < first + in_block; ++r)
        starts_[static_cast<size_t>(r)] = static_cast<uint32_t>(folded_.size());
    }
  }
  Refilter();
}

void SiteFilter::LoadLong(const HeldLongTable& table) {
  Reset(static_cast<int>(std::min<size_t>(table.size(), kMaxRecords)));
  for (int r = 1; r <= count_; ++r) {
    AppendLongSlot(table.Site(static_cast<size_t>(r - 1)).fields, folded_);
    starts_[static_cast<size_t>(r)] = static_cast<uint32_t>(folded_.size());
  }
  Refilter();
}

bool SiteFilter::Holds(int16_t record, std::string_view needle) const {
  const size_t begin = starts_[static_cast<size_t>(record - 1)];
  const std::string_view slot(folded_.data() + begin, starts_[static_cast<size_t>(record)] - begin);
  return slot.find(needle) != std::string_view::npos;
}

void SiteFilter::SetText(std::string_view text) { SetText(text, SIZE_MAX); }

void SiteFilter::SetText(std::string_view text, size_t budget) {
  std::string needle = FoldedNeedle(layout_, text);
  text_ = std::string(text);
  needle_ = needle;
  // Back to the longest step whose records can still hold the new text.
  while (!steps_.empty() && needle.find(steps_.back().needle) == std::string::npos)
    steps_.pop_back();
  if (needle.empty()) {
    shown_ = all_;
    return;
  }
  if (steps_.empty() || steps_.back().needle != needle)
    steps_.push_back(Step{std::move(needle), {}, 0});
  shown_.clear();
  Advance(steps_.size() - 1, budget);
  ShowTop();
}

bool SiteFilter::complete() const {
  return !active() || steps_.empty() || steps_.back().done >= count_;
}

int SiteFilter::decided() const { return complete() ? count_ : steps_.back().done; }

void SiteFilter::Continue(size_t budget) {
  if (complete()) return;
  Advance(steps_.size() - 1, budget);
  ShowTop();
}

void SiteFilter::ShowTop() {
  const std::vector<int16_t>& top = steps_.back().shown;
  // The top step's list only grows at its end while it is shown.
  shown_.insert(shown_.end(), top.begin() + static_cast<std::ptrdiff_t>(shown_.size()), top.end());
}

void SiteFilter::Advance(size_t index, size_t budget) {
  Step& step = steps_[index];
  const Step* before = index > 0 ? &steps_[index - 1] : nullptr;
  size_t spent = 0;
  while (step.done < count_ && spent < budget) {
    if (before != nullptr && step.done < before->done) {
      // Narrowing: only the records the shorter text matched can match.
      const std::vector<int16_t>& candidates = before->shown;
      auto at = std::upper_bound(candidates.begin(), candidates.end(), step.done);
      for (; at != candidates.end() && spent < budget; ++at) {
        const int16_t r = *at;
        spent += starts_[static_cast<size_t>(r)] - starts_[static_cast<size_t>(r - 1)] + 1;
        if (Holds(r, step.needle)) step.shown.push_back(r);
        step.done = r;
      }
      // Past the last candidate nothing the shorter text has decided matches.
      if (at == candidates.end()) step.done = before->done;
      continue;
    }
    // Searched in the fold: as many records as the budget's bytes hold, one
    // at least.
    const uint32_t from = starts_[static_cast<size_t>(step.done)];
    const size_t left = budget - spent;
    const uint32_t reach =
        left >= UINT32_MAX - from ? UINT32_MAX : from + static_cast<uint32_t>(left);
    const auto end = std::upper_bound(starts_.begin() + step.done + 1, starts_.end(), reach);
    int last = static_cast<int>(end - starts_.begin()) - 1;
    last = std::max(last, step.done + 1);
    spent += starts_[static_cast<size_t>(last)] - from + 1;
    Scan(step, last);
  }
}

void SiteFilter::Scan(Step& step, int last) {
  // One pass over the slots; a match skips the rest of its record.
  const std::string_view n(step.needle);
  const char* const fold = folded_.data();
  size_t pos = starts_[static_cast<size_t>(step.done)];
  const size_t end = starts_[static_cast<size_t>(last)];
  size_t record = static_cast<size_t>(step.done) + 1;
  while (pos < end) {
    const void* hit = memmem(fold + pos, end - pos, n.data(), n.size());
    if (hit == nullptr) break;
    const auto at = static_cast<uint32_t>(static_cast<const char*>(hit) - fold);
    // The record whose slot holds the hit: the first whose slot ends past
    // it. Hits come in order, so the walk from the last one's record costs
    // no more than the pass itself.
    while (starts_[record] <= at) ++record;
    step.shown.push_back(static_cast<int16_t>(record));
    pos = starts_[record];
    ++record;
  }
  step.done = last;
}

int SiteFilter::LineOfRecord(int record) const {
  const auto at = std::lower_bound(shown_.begin(), shown_.end(), record);
  if (at == shown_.end() || *at != record) return 0;
  return static_cast<int>(at - shown_.begin()) + 1;
}

int SiteFilter::RecordOfLine(int line) const {
  if (line < 1 || line > static_cast<int>(shown_.size())) return 0;
  return shown_[static_cast<size_t>(line - 1)];
}

}  // namespace sites
