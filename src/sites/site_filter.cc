#include "sites/site_filter.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace sites {

namespace {

// The searched fields, each followed by a 0 byte: no text the filter line
// takes holds one, so no match runs from one field into the next.
constexpr std::array<Field, 5> kFiltered = {Field::kSiteName, Field::kAddress, Field::kSiteType,
                                            Field::kUsername, Field::kComment};

constexpr size_t SlotSize() {
  size_t size = 0;
  for (const Field f : kFiltered) size += static_cast<size_t>(FieldWidth(f)) + 1;
  return size;
}
constexpr size_t kSlot = SlotSize();

// Whole blocks of the table a read, as the list's own pass reads them.
constexpr int kBlockRecords = 512;

std::array<char, 256> FoldTable() {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] = static_cast<char>(platform::UpperCp437(static_cast<uint8_t>(b)));
  return table;
}

const std::array<char, 256>& Fold() {
  static const std::array<char, 256> table = FoldTable();
  return table;
}

}  // namespace

void SiteFilter::FoldRecord(const uint8_t* record, char* slot) const {
  const auto& fold = Fold();
  for (const Field f : kFiltered) {
    const FieldLayout at = LayoutOf(f);
    for (int i = 0; i < at.width; ++i) *slot++ = fold[record[at.offset + i]];
    *slot++ = '\0';
  }
}

void SiteFilter::Load(std::span<const uint8_t> records) {
  count_ = static_cast<int>(records.size() / kRecordSize);
  folded_.resize(static_cast<size_t>(count_) * kSlot);
  for (int r = 0; r < count_; ++r)
    FoldRecord(records.data() + static_cast<size_t>(r) * kRecordSize,
               folded_.data() + static_cast<size_t>(r) * kSlot);
  // The records shown so far were taken from the old table.
  needle_.clear();
  SetText(text_);
}

void SiteFilter::Load(SiteState& state) {
  const int count = state.record_count;
  std::vector<uint8_t> table(static_cast<size_t>(count) * kRecordSize, ' ');
  for (int first = 1; first <= count; first += kBlockRecords) {
    const int in_block = std::min(count - first + 1, kBlockRecords);
    const std::span<char> block(
        reinterpret_cast<char*>(table.data()) + static_cast<size_t>(first - 1) * kRecordSize,
        static_cast<size_t>(in_block) * kRecordSize);
    if (!state.data_file
             .ReadRecords(static_cast<uint64_t>(first), static_cast<uint64_t>(in_block), block)
             .ok())
      std::fill(block.begin(), block.end(), ' ');
  }
  Load(table);
}

void SiteFilter::ShowAll() {
  shown_.resize(static_cast<size_t>(count_));
  for (int r = 0; r < count_; ++r) shown_[static_cast<size_t>(r)] = static_cast<int16_t>(r + 1);
}

void SiteFilter::SetText(std::string_view cp437_text) {
  std::string needle = platform::UpperCp437(TrimTrailingSpaces(cp437_text));
  // Records that do not hold the old text cannot hold one that contains it.
  const bool narrowing = !needle_.empty() && needle.find(needle_) != std::string::npos;
  text_ = std::string(cp437_text);
  needle_ = std::move(needle);
  if (needle_.empty()) {
    ShowAll();
    return;
  }
  const std::string_view all(folded_);
  if (narrowing) {
    std::erase_if(shown_, [&](int16_t r) {
      return all.substr(static_cast<size_t>(r - 1) * kSlot, kSlot).find(needle_) ==
             std::string_view::npos;
    });
    return;
  }
  shown_.clear();
  size_t pos = 0;
  while ((pos = all.find(needle_, pos)) != std::string_view::npos) {
    const size_t record = pos / kSlot;
    shown_.push_back(static_cast<int16_t>(record + 1));
    pos = (record + 1) * kSlot;
  }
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
