#include "platform/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/secure_memory.h"

namespace platform {

namespace {

// The texts pass through here may be a sealed file's passwords: every
// buffer made on the way is wiped before it goes back to the heap, which is
// why utf8proc's own allocating calls (utf8proc_map) are not used.

// The same text with every invalid byte as U+FFFD, so that utf8proc's
// whole-text functions (which refuse invalid input) take it.
std::string Sanitized(std::string_view utf8) {
  std::u32string points = DecodeUtf8(utf8);
  std::string valid = EncodeUtf8(points);
  WipeMemory(points.data(), points.size() * sizeof(char32_t));
  return valid;
}

std::u32string ToU32(const std::string& utf8) { return DecodeUtf8(utf8); }

std::string Mapped(std::string_view utf8, int options) {
  std::string valid = Sanitized(utf8);
  const auto* in = reinterpret_cast<const utf8proc_uint8_t*>(valid.data());
  const auto size = static_cast<utf8proc_ssize_t>(valid.size());
  const auto how = static_cast<utf8proc_option_t>(options);
  // First the length, then the code points into a buffer of ours, which
  // utf8proc_reencode turns into UTF-8 in place (and ends with a NUL).
  const utf8proc_ssize_t needed = utf8proc_decompose(in, size, nullptr, 0, how);
  if (needed < 0) return valid;  // valid input fails only for want of memory
  std::vector<utf8proc_int32_t> points(static_cast<size_t>(needed) + 1);
  std::string mapped;
  bool done = false;
  if (utf8proc_decompose(in, size, points.data(), needed, how) == needed) {
    const utf8proc_ssize_t n = utf8proc_reencode(points.data(), needed, how);
    if (n >= 0) {
      mapped.assign(reinterpret_cast<const char*>(points.data()), static_cast<size_t>(n));
      done = true;
    }
  }
  WipeMemory(points.data(), points.size() * sizeof(utf8proc_int32_t));
  if (!done) return valid;
  WipeString(valid);
  return mapped;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  utf8proc_ssize_t left = static_cast<utf8proc_ssize_t>(utf8.size());
  while (left > 0) {
    utf8proc_int32_t cp = 0;
    const utf8proc_ssize_t n = utf8proc_iterate(p, std::min<utf8proc_ssize_t>(left, 4), &cp);
    if (n <= 0) {
      out.push_back(kReplacementChar);
      ++p;
      --left;
      continue;
    }
    out.push_back(static_cast<char32_t>(cp));
    p += n;
    left -= n;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t ch : text) {
    if (utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(ch))) {
      AppendUtf8(ch, out);
    } else {
      AppendUtf8(kReplacementChar, out);
    }
  }
  return out;
}

std::string NormalizeNfc(std::string_view utf8) {
  return Mapped(utf8, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
}

std::u32string NormalizeNfc(std::u32string_view text) {
  return ToU32(NormalizeNfc(std::string_view(EncodeUtf8(text))));
}

bool IsControlChar(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return true;
  return ch == 0x2028 || ch == 0x2029;
}

int CharWidth(char32_t ch) {
  if (IsControlChar(ch)) return 1;
  return utf8proc_charwidth(static_cast<utf8proc_int32_t>(ch));
}

namespace {

template <class Bounds>
void FindGraphemeBoundaries(std::u32string_view text, Bounds& bounds) {
  bounds.clear();
  bounds.push_back(0);
  utf8proc_int32_t state = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(text[i - 1]),
                                         static_cast<utf8proc_int32_t>(text[i]), &state))
      bounds.push_back(i);
  }
  if (!text.empty()) bounds.push_back(text.size());
}

}  // namespace

std::vector<size_t> GraphemeBoundaries(std::u32string_view text) {
  std::vector<size_t> bounds;
  FindGraphemeBoundaries(text, bounds);
  return bounds;
}

void GraphemeBoundaries(std::u32string_view text, std::pmr::vector<size_t>* bounds) {
  FindGraphemeBoundaries(text, *bounds);
}

std::string CaseFold(std::string_view utf8, bool strip_marks) {
  int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD;
  if (strip_marks) options |= UTF8PROC_STRIPMARK;
  return Mapped(utf8, options);
}

}  // namespace platform
