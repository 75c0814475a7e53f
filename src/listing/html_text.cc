#include "listing/html_text.h"

#include <cstdint>

#include "platform/cp437.h"

namespace listing {

std::string HtmlText(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size());
  for (char c : cp437) {
    const auto byte = static_cast<uint8_t>(c);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      default: break;
    }
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      out += "&#";
      out += std::to_string(static_cast<uint32_t>(platform::Cp437ToUnicode(byte)));
      out.push_back(';');
    }
  }
  return out;
}

}  // namespace listing
