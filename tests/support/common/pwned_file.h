// Small Pwned Passwords files for tests: the SHA-1 lines of some passwords
// with their counts among evenly spread filler hashes, in hash order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// 40 upper-case hex digits of the password's SHA-1.
std::string Sha1Hex(const std::string& password);

// The lines "HASH:COUNT" of the passwords and `filler` other hashes, sorted.
std::vector<std::string> PwnedLines(const std::vector<std::pair<std::string, uint64_t>>& breached,
                                    int filler);

// The lines joined, each followed by `line_end`.
std::string JoinLines(const std::vector<std::string>& lines, const std::string& line_end = "\r\n");

}  // namespace testing_support
