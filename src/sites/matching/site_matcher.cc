#include "sites/matching/site_matcher.h"

#include <string.h>  // memmem
#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/cp437.h"
#include "platform/secure_memory.h"
#include "platform/unicode_text.h"
#include "sites/long_layout/long_table.h"
#include "sites/matching/long_site_scan.h"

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

constexpr uint64_t kHighBits = 0x8080808080808080ULL;

// The case bit (0x20) of each byte of `x` that is one of the 26 letters
// from `first` on ('A' or 'a'); bytes above 127 have none. Eight bytes at a
// time: a byte's high bit, once its own is put aside, says whether it is at
// least `first`, and whether it is past the last letter.
uint64_t LetterCaseBits(uint64_t x, uint8_t first) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  constexpr uint64_t kEach = 0x0101010101010101ULL;
  const uint64_t seven = x & kLow7;
  const uint64_t from_first = seven + kEach * (0x80 - first);
  const uint64_t past_last = seven + kEach * (0x80 - first - 26);
  return (from_first & ~past_last & ~x & kHighBits) >> 2;  // 0x80 >> 2 is 0x20
}

// Copies `size` bytes of ASCII from `from` to `to` with A-Z lowered, eight
// bytes at a time. False when a byte is not ASCII: `to` then holds nothing
// of use.
bool LowerAsciiInto(const char* from, size_t size, char* to) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x;
    std::memcpy(&x, from + i, 8);
    high |= x;
    x |= LetterCaseBits(x, 'A');
    std::memcpy(to + i, &x, 8);
  }
  for (; i < size; ++i) {
    const auto b = static_cast<uint8_t>(from[i]);
    high |= b;
    to[i] = static_cast<char>(static_cast<uint8_t>(b - 'A') < 26 ? b + ('a' - 'A') : b);
  }
  return (high & kHighBits) == 0;
}

// Room for `more` bytes at the end of out. A plain string that must grow
// moves to a larger buffer and wipes the one it leaves, which may hold a
// sealed file's text; the site memory's strings wipe what they give back.
void MakeRoom(std::string& out, size_t more) {
  if (out.size() + more <= out.capacity()) return;
  std::string larger;
  larger.reserve(2 * (out.size() + more));
  larger = out;
  platform::WipeString(out);
  out.swap(larger);
}
void MakeRoom(std::pmr::string&, size_t) {}

// Where `text` holds `needle` (not empty) from `from` on; npos when it does
// not. Fields are short: a search that first prepares tables of the needle
// costs more there than a look for its first byte and a compare.
size_t Find(std::string_view text, std::string_view needle, size_t from) {
  if (text.size() < needle.size() || from > text.size() - needle.size()) {
    return std::string_view::npos;
  }
  if (needle.size() > 16) {
    const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit == nullptr ? std::string_view::npos
                          : static_cast<size_t>(static_cast<const char*>(hit) - text.data());
  }
  const char* at = text.data() + from;
  const char* const last = text.data() + (text.size() - needle.size());
  while (at <= last) {
    at = static_cast<const char*>(memchr(at, needle[0], static_cast<size_t>(last - at) + 1));
    if (at == nullptr) break;
    if (std::memcmp(at + 1, needle.data() + 1, needle.size() - 1) == 0) {
      return static_cast<size_t>(at - text.data());
    }
    ++at;
  }
  return std::string_view::npos;
}

// Room for `more` bytes in all, moving to a larger buffer and wiping the
// one left behind, whatever memory the string takes.
void GrowWiping(std::pmr::string& out, size_t more) {
  if (more <= out.capacity()) return;
  std::pmr::string larger(out.get_allocator());
  larger.reserve(2 * more);
  larger = out;
  out.resize(out.capacity());
  platform::WipeMemory(out.data(), out.size());
  out.swap(larger);
}

bool Holds(std::string_view text, std::string_view needle) {
  return Find(text, needle, 0) != std::string_view::npos;
}

// Whether the text's fold is its ASCII lowered and every other character
// as it is: each of those folds to itself (long_site_scan.h) and takes no
// part in a composition or a reordering of marks (it has no combining
// class and is no Hangul letter of the kind that joins others). The text is
// in NFC, so nothing else composes either.
bool FoldsAsLowerAscii(std::string_view utf8) {
  for (size_t at = platform::PrintableAsciiLength(utf8); at < utf8.size();) {
    utf8proc_int32_t ch = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data() + at),
                         static_cast<utf8proc_ssize_t>(utf8.size() - at), &ch);
    if (length <= 0 || !CharFoldsToItself(static_cast<char32_t>(ch)) ||
        utf8proc_get_property(ch)->combining_class != 0 || (ch >= 0x1100 && ch <= 0x11FF) ||
        (ch >= 0xA960 && ch <= 0xA97F) || (ch >= 0xD7B0 && ch <= 0xD7FF)) {
      return false;
    }
    at += static_cast<size_t>(length);
    at += platform::PrintableAsciiLength(utf8.substr(at));
  }
  return true;
}

// Lowers the ASCII letters of `size` bytes in place, leaving every other
// byte as it is.
void LowerAsciiLettersInPlace(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (static_cast<uint8_t>(b - 'A') < 26) text[i] = static_cast<char>(b + ('a' - 'A'));
  }
}

template <class Text>
void AppendLongFoldTo(std::string_view utf8, Text& out) {
  // Case folding maps A-Z to a-z and leaves the rest of ASCII alone; no
  // ASCII character carries a mark to drop, none composes with what
  // follows it into something else once marks are dropped, so ASCII text
  // needs no library call.
  const size_t at = out.size();
  MakeRoom(out, utf8.size());
  out.resize(at + utf8.size());
  if (LowerAsciiInto(utf8.data(), utf8.size(), out.data() + at)) return;
  // Nor does text whose other characters fold to themselves, such as CJK.
  if (FoldsAsLowerAscii(utf8)) {
    std::copy(utf8.begin(), utf8.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    LowerAsciiLettersInPlace(out.data() + at, utf8.size());
    return;
  }
  platform::WipeMemory(out.data() + at, utf8.size());
  out.resize(at);
  std::string folded = platform::CaseFold(utf8, /*strip_marks=*/true);
  MakeRoom(out, folded.size());
  out.append(folded.data(), folded.size());
  platform::WipeString(folded);
}

}  // namespace

void FoldDosInPlace(char* text, size_t size) {
  // Folding runs over the whole table whenever the list is built, so the
  // common case, ASCII letters, goes eight bytes at a time; the few bytes
  // above 127 then go through the table.
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t x;
    std::memcpy(&x, text + i, 8);
    high |= x & kHighBits;
    x ^= LetterCaseBits(x, 'a');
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

TextMatcher::TextMatcher(Layout layout, std::string_view text, std::pmr::memory_resource* memory)
    : layout_(layout),
      needle_(FoldedNeedle(layout, text)),
      ascii_needle_(IsAscii(needle_)),
      folded_(memory) {}

TextMatcher::~TextMatcher() {
  platform::WipeString(needle_);
  platform::WipeMemory(char_folds_.data(), sizeof char_folds_);
  folded_.resize(folded_.capacity());
  platform::WipeMemory(folded_.data(), folded_.size());
}

void TextMatcher::AppendFolded(std::string_view field) const {
  const size_t at = folded_.size();
  // Room for a separator after it as well.
  GrowWiping(folded_, at + field.size() + 1);
  folded_.resize(at + field.size());
  if (LowerAsciiInto(field.data(), field.size(), folded_.data() + at)) return;
  folded_.resize(at);
  wide_ = true;
  if (ascii_needle_) {
    AppendCharFolds(field);
    return;
  }
  std::string folded = platform::CaseFold(field, /*strip_marks=*/true);
  GrowWiping(folded_, at + folded.size() + 1);
  folded_.append(folded.data(), folded.size());
  platform::WipeString(folded);
}

void TextMatcher::AppendCharFolds(std::string_view field) const {
  // At most this many bytes come of each byte of the field, as CaseFold's
  // own room for its output has it: folded_ grows when it must.
  const auto append = [this](const char* bytes, size_t size) {
    GrowWiping(folded_, folded_.size() + size + 1);
    folded_.append(bytes, size);
  };
  for (size_t at = 0; at < field.size();) {
    // A run of ASCII, lowered.
    const size_t ascii = platform::PrintableAsciiLength(field.substr(at));
    if (ascii > 0) {
      const size_t end = folded_.size();
      GrowWiping(folded_, end + ascii + 1);
      folded_.resize(end + ascii);
      LowerAsciiInto(field.data() + at, ascii, folded_.data() + end);
      at += ascii;
      continue;
    }
    // One character: its bytes as they are when it folds to itself, else
    // its fold (kept for the next time it comes).
    utf8proc_int32_t ch = 0;
    const utf8proc_ssize_t length =
        utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(field.data() + at),
                         static_cast<utf8proc_ssize_t>(field.size() - at), &ch);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 1;
    const std::string_view bytes = field.substr(at, size);
    at += size;
    if (length > 0 && CharFoldsToItself(static_cast<char32_t>(ch))) {
      append(bytes.data(), bytes.size());
      continue;
    }
    CachedFold& cached = char_folds_[static_cast<size_t>(ch) % char_folds_.size()];
    if (length > 0 && cached.ch == static_cast<char32_t>(ch)) {
      append(cached.bytes.data(), cached.size);
      continue;
    }
    std::string folded = platform::CaseFold(bytes, /*strip_marks=*/true);
    append(folded.data(), folded.size());
    if (length > 0 && folded.size() <= cached.bytes.size()) {
      cached.ch = static_cast<char32_t>(ch);
      cached.size = static_cast<uint8_t>(folded.size());
      std::copy(folded.begin(), folded.end(), cached.bytes.begin());
    }
    platform::WipeString(folded);
  }
}

bool TextMatcher::FoldOfRunHolds(std::string_view texts) const {
  if (needle_.empty() || layout_ == Layout::kDos || !ascii_needle_) return true;
  folded_.clear();
  AppendCharFolds(texts);
  return Holds(folded_, needle_);
}

bool TextMatcher::FoldedHoldsNeedle() const {
  // An ASCII fold holds no other character.
  if (!wide_ && !ascii_needle_) return false;
  return Holds(folded_, needle_);
}

bool TextMatcher::FoundIn(std::string_view field) const {
  if (needle_.empty()) return true;
  folded_.clear();
  if (layout_ == Layout::kDos) {
    const std::string_view text = TrimTrailingSpaces(field);
    GrowWiping(folded_, text.size());
    folded_.assign(text.data(), text.size());
    FoldDosInPlace(folded_.data(), folded_.size());
    return Holds(folded_, needle_);
  }
  wide_ = false;
  AppendFolded(field);
  return FoldedHoldsNeedle();
}

bool TextMatcher::FoundInAnyButPassword(
    const std::array<std::string_view, kFieldCount>& fields) const {
  if (needle_.empty()) return true;
  if (layout_ == Layout::kDos || needle_.find('\0') != std::string::npos) {
    for (const Field field : kAllFields) {
      if (field != Field::kPassword && FoundIn(fields[static_cast<size_t>(field)])) return true;
    }
    return false;
  }
  // A site of the table's bytes, all ASCII, is lowered in one piece; a hit
  // counts when it lies within one searched field.
  if (const std::string_view run = TextsInOneRun(fields); !run.empty()) {
    GrowWiping(folded_, run.size());
    folded_.resize(run.size());
    if (LowerAsciiInto(run.data(), run.size(), folded_.data())) {
      if (!ascii_needle_) return false;
      std::array<size_t, kFieldCount> ends{};
      size_t end = 0;
      for (size_t f = 0; f < ends.size(); ++f) ends[f] = end += fields[f].size();
      for (size_t at = Find(folded_, needle_, 0); at != std::string_view::npos;
           at = Find(folded_, needle_, at + 1)) {
        const auto field =
            static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
        if (field != static_cast<size_t>(Field::kPassword) && at + needle_.size() <= ends[field]) {
          return true;
        }
      }
      return false;
    }
  }
  // The fields folded one after the other, each followed by a 0 byte: no
  // field's text holds one, so a match lies within one field, and the
  // whole site is one search.
  folded_.clear();
  wide_ = false;
  for (const Field field : kAllFields) {
    if (field == Field::kPassword) continue;
    AppendFolded(fields[static_cast<size_t>(field)]);
    folded_.push_back('\0');
  }
  return FoldedHoldsNeedle();
}

}  // namespace sites
