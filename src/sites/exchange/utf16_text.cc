#include "sites/exchange/utf16_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace sites {

std::optional<std::string> Utf16AsUtf8(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  bool little;
  if (byte(0) == 0xFF && byte(1) == 0xFE) {
    little = true;
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    little = false;
  } else {
    return std::nullopt;
  }
  constexpr char32_t kReplacement = 0xFFFD;
  const auto unit = [&](size_t i) -> char32_t {
    return little ? char32_t{byte(i)} | char32_t{byte(i + 1)} << 8
                  : char32_t{byte(i)} << 8 | char32_t{byte(i + 1)};
  };
  std::string out;
  out.reserve(bytes.size());
  size_t i = 2;
  for (; i + 2 <= bytes.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 4 <= bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        platform::AppendUtf8(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00), out);
        i += 2;
        continue;
      }
    }
    platform::AppendUtf8(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u, out);
  }
  if (i < bytes.size()) platform::AppendUtf8(kReplacement, out);
  return out;
}

}  // namespace sites
