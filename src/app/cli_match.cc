#include "app/cli_match.h"

#include <string.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "sites/matching/site_matcher.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace app {

namespace {

// The search's needle (sites/site_matcher.h) for UTF-8 text; nothing for a
// text a DOS field cannot hold.
std::optional<std::string> Needle(sites::Layout layout, std::string_view utf8) {
  if (layout == sites::Layout::kLong) return sites::FoldedNeedle(layout, utf8);
  const std::optional<std::string> cp437 = platform::Utf8ToCp437(utf8);
  if (!cp437) return std::nullopt;
  return sites::FoldedNeedle(layout, *cp437);
}

std::optional<int> SiteNumber(const std::string& word, int count) {
  int value = 0;
  const char* end = word.data() + word.size();
  const auto [at, error] = std::from_chars(word.data(), end, value);
  if (word.empty() || word[0] == '-' || word[0] == '+' || error != std::errc() || at != end) {
    return std::nullopt;
  }
  if (value < 1 || value > count) return 0;
  return value;
}

// Whether bytes [at, at + size) of a record lie within one of its fields
// other than the password.
bool WithinSearchedField(size_t at, size_t size) {
  for (const sites::Field field : sites::kAllFields) {
    if (field == sites::Field::kPassword) continue;
    const auto [offset, width] = sites::LayoutOf(field);
    const auto begin = static_cast<size_t>(offset);
    if (at >= begin && at + size <= begin + static_cast<size_t>(width)) return true;
  }
  return false;
}

// A DOS file's sites that hold the folded needle: each block of records is
// folded in place and searched as a whole, and a hit counts when it lies
// within one searched field. Since the needle ends in a character other
// than a space, a hit within a field's full width lies within its text, so
// this is the search's comparison, at the speed of one pass over the table.
std::vector<int> DosSitesHolding(sites::SiteState& state, std::string_view needle) {
  std::vector<int> found;
  // In the site memory, which is locked while the file is sealed.
  sites::SiteBytes folded(&state.site_memory);
  const auto search_block = [&](int first, std::span<const uint8_t> records) {
    folded.assign(records.begin(), records.end());
    char* const text = reinterpret_cast<char*>(folded.data());
    sites::FoldDosInPlace(text, folded.size());
    // memmem: glibc's search takes many bytes a step, where
    // string_view::find tests each one.
    const char* const begin = text;
    const char* const end = begin + folded.size();
    for (const char* at = begin; at < end;) {
      const void* hit = memmem(at, static_cast<size_t>(end - at), needle.data(), needle.size());
      if (hit == nullptr) break;
      const auto offset = static_cast<size_t>(static_cast<const char*>(hit) - begin);
      const size_t record = offset / sites::kRecordSize;
      if (WithinSearchedField(offset % sites::kRecordSize, needle.size())) {
        found.push_back(first + static_cast<int>(record));
        at = begin + (record + 1) * sites::kRecordSize;  // on to the next record
      } else {
        at = static_cast<const char*>(hit) + 1;
      }
    }
    return true;
  };
  platform::IgnoreError(sites::ForEachTableBlock(state, state.record_count, search_block),
                        "a block that cannot be read holds no site the text is in");
  // A last block shorter than the first leaves bytes past size().
  folded.resize(folded.capacity());
  platform::WipeMemory(folded.data(), folded.size());
  return found;
}

}  // namespace

std::vector<int> SitesHolding(sites::SiteState& state, std::string_view utf8_text) {
  std::vector<int> found;
  const std::optional<std::string> needle = Needle(state.layout, utf8_text);
  if (!needle) return found;
  if (needle->empty()) {
    for (int n = 1; n <= state.record_count; ++n) found.push_back(n);
    return found;
  }
  if (state.layout == sites::Layout::kDos) return DosSitesHolding(state, *needle);
  // The fields are read where the table holds them; only their folds are
  // copied, into the site memory.
  const sites::TextMatcher matcher(state.layout, utf8_text, &state.site_memory);
  const size_t count =
      std::min(static_cast<size_t>(std::max<int>(state.record_count, 0)), state.long_table.size());
  for (size_t i = 0; i < count; ++i) {
    if (matcher.FoundInAnyButPassword(state.long_table.Site(i).fields)) {
      found.push_back(static_cast<int>(i) + 1);
    }
  }
  return found;
}

SiteChoice ChooseSite(sites::SiteState& state, const std::string& utf8_word, bool whole_name_only) {
  SiteChoice choice;
  if (const std::optional<int> number = SiteNumber(utf8_word, state.record_count)) {
    choice.number = *number;
    choice.was_number = true;
    return choice;
  }
  const std::optional<std::string> needle = Needle(state.layout, utf8_word);
  if (!needle || needle->empty()) return choice;
  std::vector<int> whole;
  std::vector<int> part;
  const auto weigh = [&](int n, std::string_view name) {
    if (name == *needle) {
      whole.push_back(n);
    } else if (!whole_name_only && whole.empty() && name.find(*needle) != std::string::npos) {
      part.push_back(n);
    }
  };
  if (state.layout == sites::Layout::kDos) {
    // The names as they lie in the records, folded in place: no site is
    // made of the other fields (a launcher waits for this).
    std::string name;
    platform::IgnoreError(
        sites::ForEachTableBlock(
            state, state.record_count,
            [&](int first, std::span<const uint8_t> records) {
              const int in_block = sites::RecordsIn(records);
              for (int i = 0; i < in_block; ++i) {
                const auto* at = records.data() + static_cast<size_t>(i) * sites::kRecordSize;
                const std::string_view field(reinterpret_cast<const char*>(at),
                                             sites::FieldWidth(sites::Field::kSiteName));
                name.assign(sites::TrimTrailingSpaces(field));
                sites::FoldDosInPlace(name.data(), name.size());
                weigh(first + i, name);
              }
              return true;
            }),
        "a site that cannot be read is no site the word names");
    platform::WipeString(name);
  } else {
    std::string name;
    platform::IgnoreError(sites::ForEachSite(state, state.record_count,
                                             [&](int n, const sites::Site& site) {
                                               name.clear();
                                               sites::AppendLongFold(
                                                   site.Text(sites::Field::kSiteName), name);
                                               weigh(n, name);
                                               return true;
                                             }),
                          "a long table is read from memory");
    platform::WipeString(name);
  }
  const std::vector<int>& fits = whole.empty() ? part : whole;
  if (fits.size() == 1) {
    choice.number = fits.front();
  } else if (fits.size() > 1) {
    choice.several = fits;
  }
  return choice;
}

}  // namespace app
