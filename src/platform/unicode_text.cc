#include "platform/unicode_text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/cp437.h"

namespace platform {

namespace {

// utf8proc's outputs are malloc'd.
struct FreeDeleter {
  void operator()(utf8proc_uint8_t* p) const { std::free(p); }
};

// The same text with every invalid byte as U+FFFD, so that utf8proc's
// whole-text functions (which refuse invalid input) take it.
std::string Sanitized(std::string_view utf8) { return EncodeUtf8(DecodeUtf8(utf8)); }

std::u32string ToU32(const std::string& utf8) { return DecodeUtf8(utf8); }

std::string Mapped(std::string_view utf8, int options) {
  std::string valid = Sanitized(utf8);
  utf8proc_uint8_t* out = nullptr;
  const utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(valid.c_str()),
                                          static_cast<utf8proc_ssize_t>(valid.size()), &out,
                                          static_cast<utf8proc_option_t>(options));
  std::unique_ptr<utf8proc_uint8_t, FreeDeleter> owned(out);
  // Valid input fails only for want of memory: keep the text as it was.
  if (n < 0 || out == nullptr) return valid;
  return std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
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

std::vector<size_t> GraphemeBoundaries(std::u32string_view text) {
  std::vector<size_t> bounds{0};
  utf8proc_int32_t state = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    if (utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(text[i - 1]),
                                         static_cast<utf8proc_int32_t>(text[i]), &state))
      bounds.push_back(i);
  }
  if (!text.empty()) bounds.push_back(text.size());
  return bounds;
}

std::string CaseFold(std::string_view utf8, bool strip_marks) {
  int options = UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD;
  if (strip_marks) options |= UTF8PROC_STRIPMARK;
  return Mapped(utf8, options);
}

}  // namespace platform
