#include "sites/site_matcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"

namespace sites {

namespace {

std::array<char, 256> DosFoldTable() {
  std::array<char, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] =
        static_cast<char>(platform::UpperCp437(static_cast<uint8_t>(b)));
  return table;
}

const std::array<char, 256>& DosFold() {
  static const std::array<char, 256> table = DosFoldTable();
  return table;
}

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

template <class Text>
void AppendLongFoldTo(std::string_view utf8, Text& out) {
  if (IsAscii(utf8)) {
    // Case folding maps A-Z to a-z and leaves the rest of ASCII alone; no
    // ASCII character carries a mark to drop.
    const size_t at = out.size();
    out.append(utf8.data(), utf8.size());
    for (size_t i = at; i < out.size(); ++i) {
      const auto b = static_cast<uint8_t>(out[i]);
      if (static_cast<uint8_t>(b - 'A') < 26) out[i] = static_cast<char>(b + ('a' - 'A'));
    }
    return;
  }
  std::string folded = platform::CaseFold(utf8, /*strip_marks=*/true);
  out.append(folded.data(), folded.size());
  platform::WipeString(folded);
}

}  // namespace

void FoldDosInPlace(char* text, size_t size) {
  // Folding runs over the whole table whenever the list is built, so the
  // common case, ASCII letters, goes eight bytes at a time; the few bytes
  // above 127 then go through the table.
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kToA = 0x1F1F1F1F1F1F1F1FULL;    // 0x80 - 'a': high bit from 'a' up
  constexpr uint64_t kPastZ = 0x0505050505050505ULL;  // 0x80 - 'z' - 1: from past 'z' up
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x;
    std::memcpy(&x, text + i, 8);
    high |= x & kHigh;
    const uint64_t seven = x & kLow7;
    const uint64_t lower = (seven + kToA) & ~(seven + kPastZ) & ~x & kHigh;
    x ^= lower >> 2;  // 0x80 >> 2 is the case bit 0x20
    std::memcpy(text + i, &x, 8);
  }
  const auto& fold = DosFold();
  for (; i < size; ++i) text[i] = fold[static_cast<uint8_t>(text[i])];
  if (high == 0) return;
  for (i = 0; i < size; ++i)
    if (static_cast<uint8_t>(text[i]) >= 0x80) text[i] = fold[static_cast<uint8_t>(text[i])];
}

void AppendLongFold(std::string_view utf8, std::pmr::string& out) { AppendLongFoldTo(utf8, out); }
void AppendLongFold(std::string_view utf8, std::string& out) { AppendLongFoldTo(utf8, out); }

std::string FoldedNeedle(Layout layout, std::string_view text) {
  const std::string_view trimmed = TrimTrailingSpaces(text);
  if (layout == Layout::kDos) return platform::UpperCp437(trimmed);
  std::string needle;
  AppendLongFold(trimmed, needle);
  return needle;
}

TextMatcher::~TextMatcher() {
  platform::WipeString(needle_);
  platform::WipeString(folded_);
}

bool TextMatcher::FoundIn(std::string_view field) const {
  if (needle_.empty()) return true;
  folded_.clear();
  if (layout_ == Layout::kDos) {
    const std::string_view text = TrimTrailingSpaces(field);
    folded_.assign(text.data(), text.size());
    FoldDosInPlace(folded_.data(), folded_.size());
  } else {
    AppendLongFold(field, folded_);
  }
  return folded_.find(needle_) != std::string::npos;
}

}  // namespace sites
