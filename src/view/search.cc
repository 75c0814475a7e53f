#include "view/search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/byte_field.h"
#include "platform/cp437.h"
#include "sites/data_file.h"
#include "sites/site_record.h"
#include "toolkit/events.h"
#include "ui/commands.h"
#include "ui/format.h"
#include "ui/message_window.h"
#include "ui/modal_form.h"
#include "view/record_view.h"

namespace view {

namespace {

constexpr int kMaxRows = 8;
constexpr int kMaxCols = 60;
constexpr int kAllFieldsMode = 7;

std::string_view SearchText(const ViewState& view) {
  return platform::BytesAsText(view.search_string);
}

// Record n into the record buffer. Sites deleted from the view during a pass
// leave numbers up to the bound taken at its start beyond the end; those read
// as blank records, never as whatever the buffer held before.
void ReadForSearch(sites::SiteState& state, int n) {
  if (n > state.record_count) {
    state.record_buffer = sites::SiteRecord();
    return;
  }
  sites::ReadRecord(state, n);
}

// A quick test that rules out most sites before the exact field test
// (sites::FieldContains) runs: a site whose folded bytes, over the fields the
// mode searches, do not hold the folded search string has no field that
// does, since each field's text is a part of those bytes. Only search strings
// of ASCII bytes are tested this way: upper-casing maps ASCII to ASCII and
// the other bytes among themselves, so folding the letters a-z alone gives
// the same answer for them. Any other string lets every site through.
class QuickTest {
 public:
  QuickTest(std::string_view search_string, int mode)
      : needle_(platform::UpperCp437(sites::TrimTrailingSpaces(search_string))) {
    usable_ = !needle_.empty() && std::all_of(needle_.begin(), needle_.end(), [](char c) {
      return static_cast<uint8_t>(c) < 0x80;
    });
    if (mode == kAllFieldsMode) {
      width_ = sites::kRecordSize;
    } else if (mode >= 1 && mode <= sites::kFieldCount) {
      offset_ = static_cast<size_t>(sites::kFields[static_cast<size_t>(mode - 1)].offset);
      width_ = static_cast<size_t>(sites::kFields[static_cast<size_t>(mode - 1)].width);
    } else {
      searched_ = false;  // no field is searched, so nothing can match
    }
  }

  // The block of whole records the next calls look in.
  void Prepare(const char* block, int records) {
    block_ = block;
    records_ = records;
  }

  // The first record of the prepared block, from index `from` on, that may
  // match; the block's record count when none may.
  int FirstCandidate(int from) const {
    if (!searched_) return records_;
    if (!usable_) return from;
    const size_t size = static_cast<size_t>(records_) * sites::kRecordSize;
    size_t pos = static_cast<size_t>(from) * sites::kRecordSize;
    while ((pos = NextStart(pos, size)) != size) {
      const size_t in_record = pos % sites::kRecordSize;
      if (in_record >= offset_ && in_record < offset_ + width_ && FoldedMatchAt(pos, size)) {
        return static_cast<int>(pos / sites::kRecordSize);
      }
      ++pos;
    }
    return records_;
  }

 private:
  static char FoldAsciiLetter(char c) {
    const auto b = static_cast<uint8_t>(c);
    return static_cast<char>(static_cast<uint8_t>(b - 'a') < 26 ? b - ('a' - 'A') : b);
  }

  // Whether the folded needle starts at pos. The block is not folded as a
  // whole: that was a second pass over it, writing as much as it read.
  bool FoldedMatchAt(size_t pos, size_t size) const {
    if (size - pos < needle_.size()) return false;
    for (size_t i = 0; i < needle_.size(); ++i) {
      if (FoldAsciiLetter(block_[pos + i]) != needle_[i]) return false;
    }
    return true;
  }

  // The first place from pos on whose byte folds to the needle's first one
  // (the upper or lower case of a letter, else that byte); size when none.
  size_t NextStart(size_t pos, size_t size) const {
    const char upper = needle_.front();
    const char lower =
        static_cast<uint8_t>(upper - 'A') < 26 ? static_cast<char>(upper + 32) : upper;
#if defined(__SSE2__)
    // Sixteen bytes at a time: this scan is most of a search's time.
    const __m128i want_upper = _mm_set1_epi8(upper);
    const __m128i want_lower = _mm_set1_epi8(lower);
    for (; pos + 16 <= size; pos += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_ + pos));
      const __m128i hits =
          _mm_or_si128(_mm_cmpeq_epi8(bytes, want_upper), _mm_cmpeq_epi8(bytes, want_lower));
      if (const int mask = _mm_movemask_epi8(hits); mask != 0) {
        return pos + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
      }
    }
#endif
    for (; pos < size; ++pos) {
      if (block_[pos] == upper || block_[pos] == lower) return pos;
    }
    return size;
  }

  std::string needle_;
  bool usable_ = false;
  bool searched_ = true;
  size_t offset_ = 0;
  size_t width_ = 0;
  int records_ = 0;
  const char* block_ = nullptr;
};

// The pass reads the data file in blocks, not one system call per site.
// Whatever the record view may have done to the file (edit, add, delete) is
// never seen through an old block: a block is used only while the data file
// is as it was when the block was read (its version). After a change the
// next block starts small and grows, so a pass whose views keep changing the
// file still reads little more than the table once.
class PassReader {
 public:
  PassReader(sites::SiteState& state, QuickTest& quick) : state_(state), quick_(quick) {}

  // The bytes of record n, or null when n lies beyond the count or the
  // block cannot be read (the caller then reads the record by itself).
  const uint8_t* Record(int n) {
    if (n < 1 || n > state_.record_count) return nullptr;
    if (held_ > 0 && state_.data_file->version() != version_) {
      held_ = 0;
      want_ = kFirstBlock;
    }
    if (n < first_ || n >= first_ + held_) {
      if (!Fill(n)) return nullptr;
    }
    return reinterpret_cast<const uint8_t*>(block_.data()) +
           static_cast<size_t>(n - first_) * sites::kRecordSize;
  }

  // Whether record n, just returned by Record, may match the search.
  bool MayMatch(int n) {
    if (n > candidate_) candidate_ = first_ + quick_.FirstCandidate(n - first_);
    return n == candidate_;
  }

 private:
  static constexpr int kFirstBlock = 16;
  static constexpr int kLargestBlock = 512;  // about 100 KB

  bool Fill(int n) {
    const int count = std::min(want_, state_.record_count - n + 1);
    block_.resize(static_cast<size_t>(count) * sites::kRecordSize);
    held_ = 0;
    if (!state_.data_file
             ->ReadRecords(static_cast<uint64_t>(n), static_cast<uint64_t>(count),
                           std::span<char>(block_))
             .ok()) {
      return false;
    }
    first_ = n;
    held_ = count;
    version_ = state_.data_file->version();
    candidate_ = n - 1;
    want_ = std::min(want_ * 2, kLargestBlock);
    quick_.Prepare(block_.data(), count);
    return true;
  }

  sites::SiteState& state_;
  QuickTest& quick_;
  std::vector<char> block_;
  int first_ = 1;
  int held_ = 0;
  int candidate_ = 0;  // the next record of the block that may match
  int want_ = kLargestBlock;
  uint64_t version_ = 0;  // the data file's, when the block was read
};

void ShowSummary(ui::UiContext& ui, const ViewState& view, int matches) {
  const std::string line = matches == 0
                               ? std::string("Search string not found")
                               : "Found " + ui::SignedNumber(matches) + " matches containing '" +
                                     std::string(sites::TrimTrailingSpaces(SearchText(view))) + "'";
  ui::ShowMessage(ui, 6, 60, "Search Complete", 3, line);
}

}  // namespace

int RunFindForm(ui::UiContext& ui, ViewState& view) {
  int answer = kFindGo;
  ui::FormRun run;
  run.number = ui::kFormFind;
  run.name = "findform";
  run.data = std::span<uint8_t>(view.search_string);
  run.max_rows = kMaxRows;
  run.max_cols = kMaxCols;
  run.on_event = [&](const tk::Event& event, tk::Form&) {
    switch (event.code) {
      case tk::kEvAccept:
      case ui::kCmdFindGo: answer = kFindGo; return ui::FormStep::kClose;
      case tk::kEvCancel:
      case ui::kCmdFindCancel: answer = kFindCancel; return ui::FormStep::kClose;
      default: return ui::FormStep::kContinue;
    }
  };
  ui::RunModalForm(ui, run);
  return answer;
}

void SearchSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode) {
  const int bound = state.record_count;
  QuickTest quick(SearchText(view), mode);
  PassReader reader(state, quick);
  // The record buffer ends as a pass reading every site into it leaves it:
  // holding the last site read, unless a view came after that read.
  const uint8_t* last_read = nullptr;
  int16_t current = 1;
  int matches = 0;
  while (current <= bound) {
    const uint8_t* bytes = reader.Record(current);
    bool may_match = true;
    if (bytes == nullptr) {
      ReadForSearch(state, current);
      bytes = state.record_buffer.bytes.data();
    } else {
      may_match = reader.MayMatch(current);
    }
    last_read = bytes;
    if (may_match) {
      std::copy_n(bytes, sites::kRecordSize, state.record_buffer.bytes.begin());
      // The view reads other records into the buffer while a match is shown.
      const sites::SiteRecord record = state.record_buffer;
      int result = 0;
      if (mode == kAllFieldsMode) {
        for (const sites::Field field : sites::kAllFields) {
          result = MatchSite(ui, state, view, current, record.FieldView(field));
          if (result != 0) break;
        }
      } else if (mode >= 1 && mode <= sites::kFieldCount) {
        result = MatchSite(ui, state, view, current, record.FieldView(sites::kAllFields[mode - 1]));
      }
      if (result == 2) return;
      if (result == 1) {
        ++matches;
        last_read = nullptr;
      }
    }
    // The bound never exceeds the largest record number, so the pass ends
    // there instead of running the 16-bit number round.
    if (current == std::numeric_limits<int16_t>::max()) break;
    ++current;
  }
  if (last_read != nullptr && last_read != state.record_buffer.bytes.data()) {
    std::copy_n(last_read, sites::kRecordSize, state.record_buffer.bytes.begin());
  }
  ShowSummary(ui, view, matches);
}

int MatchSite(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current,
              std::string_view field_text) {
  if (!sites::FieldContains(field_text, SearchText(view))) return 0;
  return ViewRecord(ui, state, view, current) == kViewReturn ? 1 : 2;
}

}  // namespace view
