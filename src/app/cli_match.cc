#include "app/cli_match.h"

#include <array>
#include <charconv>
#include <optional>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "sites/site_table.h"
#include "sites/table_block.h"

namespace app {

namespace {

std::string_view WithoutTrailingSpaces(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Long text folded; ASCII, which most fields are, without utf8proc's
// round trip (its fold is the small letters).
std::string FoldedLong(std::string_view utf8) {
  std::string folded(utf8);
  for (char& c : folded) {
    if (static_cast<unsigned char>(c) >= 0x80) return platform::CaseFold(utf8, true);
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// Text folded as the layout's comparisons fold it; nothing for a text a DOS
// field cannot hold.
std::optional<std::string> FoldedNeedle(sites::Layout layout, std::string_view utf8) {
  utf8 = WithoutTrailingSpaces(utf8);
  if (layout == sites::Layout::kLong) return FoldedLong(utf8);
  const std::optional<std::string> cp437 = platform::Utf8ToCp437(utf8);
  if (!cp437) return std::nullopt;
  return platform::UpperCp437(*cp437);
}

// A site's field folded the same way (a DOS field is CP437 already).
std::string FoldedField(const sites::Site& site, sites::Field field) {
  if (site.layout == sites::Layout::kLong) return FoldedLong(site.Text(field));
  return platform::UpperCp437(site.Text(field));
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
    if (at >= begin && at + size <= begin + static_cast<size_t>(width)) {
      return true;
    }
  }
  return false;
}

// A DOS file's sites that hold the folded needle: each block of records is
// folded in place and searched as a whole, and a hit counts when it lies
// within one searched field. Since the needle ends in a character other
// than a space, a hit within a field's full width lies within its text, so
// this is the search's comparison (sites::FieldContains), at the speed of
// one pass over the table.
std::vector<int> DosSitesHolding(sites::SiteState& state, std::string_view needle) {
  std::array<char, 256> fold{};
  for (int b = 0; b < 256; ++b) {
    fold[static_cast<size_t>(b)] = static_cast<char>(platform::UpperCp437(static_cast<uint8_t>(b)));
  }
  std::vector<int> found;
  std::vector<char> folded;
  platform::IgnoreError(
      sites::ForEachTableBlock(state, state.record_count,
                               [&](int first, std::span<const uint8_t> records) {
                                 folded.resize(records.size());
                                 // ASCII letters in a loop the compiler makes vector code of; a
                                 // block with bytes past ASCII (the accented letters) goes again
                                 // through the whole table.
                                 uint8_t high = 0;
                                 for (size_t i = 0; i < records.size(); ++i) {
                                   const uint8_t c = records[i];
                                   high |= c;
                                   folded[i] = static_cast<char>(
                                       c - (static_cast<uint8_t>(c - 'a') < 26 ? 'a' - 'A' : 0));
                                 }
                                 if ((high & 0x80) != 0) {
                                   for (size_t i = 0; i < records.size(); ++i)
                                     folded[i] = fold[records[i]];
                                 }
                                 const std::string_view block(folded.data(), folded.size());
                                 for (size_t at = block.find(needle); at != std::string_view::npos;
                                      at = block.find(needle, at + 1)) {
                                   const size_t record = at / sites::kRecordSize;
                                   if (!WithinSearchedField(at % sites::kRecordSize, needle.size()))
                                     continue;
                                   found.push_back(first + static_cast<int>(record));
                                   // On to the next record.
                                   at = (record + 1) * sites::kRecordSize - 1;
                                 }
                                 return true;
                               }),
      "a block that cannot be read holds no site the text is in");
  platform::WipeMemory(folded.data(), folded.size());
  return found;
}

}  // namespace

std::vector<int> SitesHolding(sites::SiteState& state, std::string_view utf8_text) {
  std::vector<int> found;
  const std::optional<std::string> needle = FoldedNeedle(state.layout, utf8_text);
  if (!needle) return found;
  if (state.layout == sites::Layout::kDos) return DosSitesHolding(state, *needle);
  platform::IgnoreError(
      sites::ForEachSite(state, state.record_count,
                         [&](int n, const sites::Site& site) {
                           for (int f = 0; f < sites::kFieldCount; ++f) {
                             const auto field = static_cast<sites::Field>(f);
                             if (field == sites::Field::kPassword) continue;
                             if (FoldedField(site, field).find(*needle) != std::string::npos) {
                               found.push_back(n);
                               break;
                             }
                           }
                           return true;
                         }),
      "a long table is read from memory");
  return found;
}

SiteChoice ChooseSite(sites::SiteState& state, const std::string& utf8_word, bool whole_name_only) {
  SiteChoice choice;
  if (const std::optional<int> number = SiteNumber(utf8_word, state.record_count)) {
    choice.number = *number;
    choice.was_number = true;
    return choice;
  }
  const std::optional<std::string> needle = FoldedNeedle(state.layout, utf8_word);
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
                for (char& c : name) {
                  c = static_cast<char>(platform::UpperCp437(static_cast<uint8_t>(c)));
                }
                weigh(first + i, name);
              }
              return true;
            }),
        "a site that cannot be read is no site the word names");
    platform::WipeString(name);
  } else {
    platform::IgnoreError(sites::ForEachSite(state, state.record_count,
                                             [&](int n, const sites::Site& site) {
                                               weigh(n, FoldedField(site, sites::Field::kSiteName));
                                               return true;
                                             }),
                          "a long table is read from memory");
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
