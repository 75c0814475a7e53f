// Fixed-width byte fields: the data areas forms edit in place and the
// fields of a record. A field holds CP437 bytes padded with spaces, never a
// terminator, so it is read as text through a view of its full width.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

// A field of N bytes, all spaces: an empty field.
template <size_t N>
constexpr std::array<uint8_t, N> BlankBytes() {
  std::array<uint8_t, N> blank{};
  blank.fill(' ');
  return blank;
}

// The field's bytes as text, at full width (trailing spaces included). The
// view points into the field.
inline std::string_view BytesAsText(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace platform
