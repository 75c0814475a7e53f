#include "support/common/pwned_file.h"

#include <algorithm>
#include <cstdio>

#include "platform/pwned_passwords.h"

namespace testing_support {

std::string Sha1Hex(const std::string& password) {
  platform::PasswordHasher hasher;
  std::string hex(platform::kSha1HexLength, '?');
  hasher.HexDigest(password, reinterpret_cast<uint8_t*>(hex.data()));
  return hex;
}

std::vector<std::string> PwnedLines(const std::vector<std::pair<std::string, uint64_t>>& breached,
                                    int filler) {
  std::vector<std::string> lines;
  for (const auto& [password, count] : breached) {
    lines.push_back(Sha1Hex(password) + ":" + std::to_string(count));
  }
  const uint64_t step = filler > 0 ? UINT64_MAX / static_cast<uint64_t>(filler) : 0;
  for (int i = 0; i < filler; ++i) {
    char hex[41];
    const auto high = static_cast<unsigned long long>(step * static_cast<uint64_t>(i + 1));
    std::snprintf(hex, sizeof hex, "%016llX%024d", high, i);
    lines.push_back(std::string(hex) + ":" + std::to_string(i % 97 + 1));
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, const std::string& line_end) {
  std::string text;
  for (const std::string& line : lines) text += line + line_end;
  return text;
}

}  // namespace testing_support
