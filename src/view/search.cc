#include "view/search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define LV_SEARCH_AVX2 1
#endif

#include "platform/byte_field.h"
#include "platform/cp437.h"
#include "sites/data_file.h"
#include "sites/site_matcher.h"
#include "sites/site_record.h"
#include "sites/site_table.h"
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
constexpr int kSearchField = 1;  // the form's text field

#if defined(LV_SEARCH_AVX2)
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

// The quick test's scan (QuickTest::NextStart) thirty-two bytes a compare,
// where the processor has AVX2: a byte folds to want0 under mask0 and, for
// a pair, the byte `gap` after it to want1 under mask1. Scans from *pos in
// whole rounds of 64 bytes; returns where the first such place is, or leaves
// *pos at the first byte no round looked at and returns `size`.
__attribute__((target("avx2"))) size_t ScanAvx2(const char* block, size_t* pos, size_t size,
                                                char mask0, char want0, bool pair, size_t gap,
                                                char mask1, char want1) {
  const __m256i m0 = _mm256_set1_epi8(mask0);
  const __m256i w0 = _mm256_set1_epi8(want0);
  const __m256i m1 = _mm256_set1_epi8(mask1);
  const __m256i w1 = _mm256_set1_epi8(want1);
  size_t at = *pos;
  // The second byte's load reads `gap` bytes past the round.
  for (; at + 64 + gap <= size; at += 64) {
    const auto* p = reinterpret_cast<const __m256i*>(block + at);
    __m256i low = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(p), m0), w0);
    __m256i high = _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(p + 1), m0), w0);
    if (pair) {
      const auto* q = reinterpret_cast<const __m256i*>(block + at + gap);
      low =
          _mm256_and_si256(low, _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(q), m1), w1));
      high = _mm256_and_si256(
          high, _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(q + 1), m1), w1));
    }
    const uint64_t hits = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                          static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high)))
                              << 32;
    if (hits != 0) return at + static_cast<size_t>(std::countr_zero(hits));
  }
  *pos = at;
  return size;
}
#endif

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
//
// For those strings the test is also exact: a site is a candidate only when
// the string lies wholly inside one searched field, which is what
// FieldContains asks of the field's text. The string has no trailing
// space, so a place inside the field's full width that holds it ends inside
// the text before the field's padding.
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

  // Whether every candidate holds the search string in a searched field.
  bool exact() const { return usable_ && searched_; }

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
      if (in_record >= offset_ && in_record < offset_ + width_ &&
          in_record + needle_.size() <= kFieldEndAt[in_record] && FoldedMatchAt(pos, size)) {
        return static_cast<int>(pos / sites::kRecordSize);
      }
      ++pos;
    }
    return records_;
  }

 private:
  // For each byte of a record, the end of the field that holds it.
  static constexpr std::array<uint8_t, sites::kRecordSize> kFieldEndAt = [] {
    std::array<uint8_t, sites::kRecordSize> ends{};
    for (const sites::FieldLayout& f : sites::kFields) {
      for (int i = f.offset; i < f.offset + f.width; ++i) {
        ends[static_cast<size_t>(i)] = static_cast<uint8_t>(f.offset + f.width);
      }
    }
    return ends;
  }();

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

  // A byte as the quick test compares it: letters to lower case by setting
  // the case bit, any other byte as it is. A byte of the needle is compared
  // with its mask set; only the two cases of a letter give that byte then.
  static uint8_t CaseMask(char needle_byte) {
    return static_cast<uint8_t>(needle_byte - 'A') < 26 ? 0x20 : 0x00;
  }
  static bool SameFolded(char byte, char want, uint8_t mask) {
    return static_cast<char>(static_cast<uint8_t>(byte) | mask) == want;
  }

  // The first place from pos on whose first and last bytes for the needle
  // fold to the needle's first and last (the first one alone for a needle
  // of one byte); size when none. The two ends of a word are a far rarer
  // pair in site text than its first two letters, whose pair ("ke", "in")
  // half the words of a table may begin with.
  size_t NextStart(size_t pos, size_t size) const {
    const uint8_t mask0 = CaseMask(needle_[0]);
    const char want0 = static_cast<char>(static_cast<uint8_t>(needle_[0]) | mask0);
    const bool pair = needle_.size() >= 2;
    const size_t gap = pair ? needle_.size() - 1 : 0;
    const uint8_t mask1 = pair ? CaseMask(needle_.back()) : 0;
    const char want1 = pair ? static_cast<char>(static_cast<uint8_t>(needle_.back()) | mask1) : 0;
#if defined(LV_SEARCH_AVX2)
    if (HasAvx2()) {
      const size_t found = ScanAvx2(block_, &pos, size, static_cast<char>(mask0), want0, pair, gap,
                                    static_cast<char>(mask1), want1);
      if (found != size) return found;
    }
#endif
#if defined(__SSE2__)
    // Sixty-four bytes a round, both ends of the needle at once: this scan
    // is most of a search's time, and a first byte alone is common enough
    // in site text to stop it every few dozen bytes.
    const __m128i m0 = _mm_set1_epi8(static_cast<char>(mask0));
    const __m128i w0 = _mm_set1_epi8(want0);
    const __m128i m1 = _mm_set1_epi8(static_cast<char>(mask1));
    const __m128i w1 = _mm_set1_epi8(want1);
    const auto hits16 = [&](size_t at) {
      const auto* p = reinterpret_cast<const __m128i*>(block_ + at);
      __m128i hits = _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(p), m0), w0);
      if (pair) {
        const auto* q = reinterpret_cast<const __m128i*>(block_ + at + gap);
        hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(q), m1), w1));
      }
      return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits)));
    };
    // The second byte's load reads `gap` bytes past the round.
    for (; pos + 64 + gap <= size; pos += 64) {
      const uint64_t hits =
          hits16(pos) | hits16(pos + 16) << 16 | hits16(pos + 32) << 32 | hits16(pos + 48) << 48;
      if (hits != 0) return pos + static_cast<size_t>(std::countr_zero(hits));
    }
    for (; pos + 16 + gap <= size; pos += 16) {
      if (const uint64_t hits = hits16(pos); hits != 0) {
        return pos + static_cast<size_t>(std::countr_zero(hits));
      }
    }
#endif
    for (; pos < size; ++pos) {
      if (!SameFolded(block_[pos], want0, mask0)) continue;
      if (!pair || (pos + gap < size && SameFolded(block_[pos + gap], want1, mask1))) return pos;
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
  PassReader(sites::SiteState& state, QuickTest& quick)
      : state_(state), quick_(quick), block_(&state.site_memory) {}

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

  // The first record from n on (n just returned by Record) that may match,
  // or the first record past the block when none of the block may. The
  // record view may have moved the pass back (B, Home) past candidates
  // already passed: those are found again, never skipped.
  int NextCandidate(int n) {
    if (next_candidate_ > 0 && first_ + candidates_[next_candidate_ - 1] >= n) {
      next_candidate_ =
          static_cast<size_t>(std::lower_bound(candidates_.begin(), candidates_.end(), n - first_) -
                              candidates_.begin());
    }
    while (next_candidate_ < candidates_.size() && first_ + candidates_[next_candidate_] < n) {
      ++next_candidate_;
    }
    return next_candidate_ < candidates_.size() ? first_ + candidates_[next_candidate_]
                                                : first_ + held_;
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
    want_ = std::min(want_ * 2, kLargestBlock);
    // Every site of the block that may match is found now, while the block
    // is in the processor's cache from its read: the record view shown for
    // a match draws a whole screen, after which the rest of the block would
    // come from memory again, match after match.
    quick_.Prepare(block_.data(), count);
    candidates_.clear();
    next_candidate_ = 0;
    for (int c = quick_.FirstCandidate(0); c < count; c = quick_.FirstCandidate(c + 1)) {
      candidates_.push_back(c);
    }
    return true;
  }

  sites::SiteState& state_;
  QuickTest& quick_;
  std::pmr::vector<char> block_;  // in the site memory
  int first_ = 1;
  int held_ = 0;
  std::vector<int> candidates_;  // the block's sites that may match, by index
  size_t next_candidate_ = 0;    // the first of them not yet passed
  int want_ = kLargestBlock;
  uint64_t version_ = 0;  // the data file's, when the block was read
};

// Shows the matching site; 1 when the user goes on with the pass, 2 when
// the view was left for good.
int ShowMatch(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int16_t& current) {
  return ViewRecord(ui, state, view, current) == kViewReturn ? 1 : 2;
}

void ShowSummary(ui::UiContext& ui, const ViewState& view, int matches,
                 sites::Layout layout = sites::Layout::kDos) {
  const std::string line =
      matches == 0 ? std::string("Search string not found")
                   : "Found " + ui::SignedNumber(matches) + " matches containing '" +
                         std::string(sites::TrimTrailingSpaces(SearchString(view, layout))) + "'";
  if (layout == sites::Layout::kDos) {
    ui::ShowMessage(ui, 6, 60, "Search Complete", 3, line);
    return;
  }
  ui::MessageWindow window(ui, 6, 60, "Search Complete");
  window.WriteCentredUtf8(3, line);
  window.WriteCentred(4, ui::kPressAnyKey);
  window.WaitAnyKey();
}

// Whether long site n holds the text in a field the mode searches; a site
// deleted from the view during the pass (n beyond the table) holds nothing.
bool LongSiteMatches(const sites::SiteState& state, int n, int mode,
                     const sites::TextMatcher& matcher) {
  if (n < 1 || static_cast<size_t>(n) > state.long_table.sites.size()) return false;
  const sites::LongSite& site = state.long_table.sites[static_cast<size_t>(n) - 1];
  if (mode == kAllFieldsMode) {
    return std::any_of(site.fields.begin(), site.fields.end(),
                       [&](const std::string& text) { return matcher.FoundIn(text); });
  }
  if (mode < 1 || mode > sites::kFieldCount) return false;
  return matcher.FoundIn(site.fields[static_cast<size_t>(mode - 1)]);
}

// The pass over a long-field file: its table is in memory, so each site is
// looked at as it now stands there, whatever the record view changed since
// the pass began. The record buffer, a DOS record, is left alone.
void SearchLongSites(ui::UiContext& ui, sites::SiteState& state, ViewState& view, int mode) {
  const int bound = state.record_count;
  const sites::TextMatcher matcher(sites::Layout::kLong, view.search_utf8);
  int16_t current = 1;
  int matches = 0;
  while (current <= bound) {
    if (LongSiteMatches(state, current, mode, matcher)) {
      const int result = ShowMatch(ui, state, view, current);
      if (result == 2) return;
      ++matches;
    }
    if (current == std::numeric_limits<int16_t>::max()) break;
    ++current;
  }
  ShowSummary(ui, view, matches, sites::Layout::kLong);
}

}  // namespace

std::string_view SearchString(const ViewState& view, sites::Layout layout) {
  return layout == sites::Layout::kLong ? std::string_view(view.search_utf8) : SearchText(view);
}

int RunFindForm(ui::UiContext& ui, ViewState& view, sites::Layout layout) {
  int answer = kFindGo;
  ui::FormRun run;
  run.number = ui::kFormFind;
  run.name = "findform";
  run.data = std::span<uint8_t>(view.search_string);
  run.max_rows = kMaxRows;
  run.max_cols = kMaxCols;
  if (layout == sites::Layout::kLong) {
    run.setup = [&view](tk::Form& form) {
      form.BindText(kSearchField, &view.search_utf8, kLongSearchChars);
    };
  }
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
  if (sites::LayoutOf(state) == sites::Layout::kLong) {
    SearchLongSites(ui, state, view, mode);
    return;
  }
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
    const bool from_block = bytes != nullptr;
    if (bytes == nullptr) {
      ReadForSearch(state, current);
      bytes = state.record_buffer.bytes.data();
    } else if (const int next = reader.NextCandidate(current); next != current) {
      // None of the sites up to the next one that may match can: the pass
      // goes on there, the last of them being the last site it read.
      last_read = reader.Record(next - 1);
      if (next > std::numeric_limits<int16_t>::max()) break;
      current = static_cast<int16_t>(next);
      continue;
    }
    last_read = bytes;
    std::copy_n(bytes, sites::kRecordSize, state.record_buffer.bytes.begin());
    int result = 0;
    if (from_block && quick.exact()) {
      // The quick test found the string inside a searched field already:
      // testing each field again was most of the pass's work for a match.
      result = ShowMatch(ui, state, view, current);
    } else {
      // The view reads other records into the buffer while a match is shown.
      const sites::SiteRecord record = state.record_buffer;
      if (mode == kAllFieldsMode) {
        for (const sites::Field field : sites::kAllFields) {
          result = MatchSite(ui, state, view, current, record.FieldView(field));
          if (result != 0) break;
        }
      } else if (mode >= 1 && mode <= sites::kFieldCount) {
        result = MatchSite(ui, state, view, current, record.FieldView(sites::kAllFields[mode - 1]));
      }
    }
    if (result == 2) return;
    if (result == 1) {
      ++matches;
      last_read = nullptr;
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
  return ShowMatch(ui, state, view, current);
}

}  // namespace view
