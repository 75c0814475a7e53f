// Lookups in a Pwned Passwords file: every line found by its hash, hashes
// between lines not found, and files that would give a wrong answer
// refused with a message instead.
#include "platform/pwned_passwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "support/common/pwned_file.h"
#include "support/common/temp_dir.h"

namespace platform {
namespace {

using testing_support::JoinLines;
using testing_support::PwnedLines;
using testing_support::Sha1Hex;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The hash a line holds, and the one just above it (never in the file when
// the next line differs in more than its last digit).
std::string HashOf(const std::string& line) { return line.substr(0, 40); }
std::string Above(std::string hash) {
  for (size_t i = hash.size(); i-- > 0;) {
    if (hash[i] == 'F') {
      hash[i] = '0';
      continue;
    }
    hash[i] = hash[i] == '9' ? 'A' : static_cast<char>(hash[i] + 1);
    break;
  }
  return hash;
}

TEST(PwnedPasswordsTest, Sha1IsTheOneThePublishedListUses) {
  EXPECT_EQ(Sha1Hex("password"), "5BAA61E4C9B93F3F0682250B6CF8331B7EE68FD8");
  EXPECT_EQ(Sha1Hex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(PwnedPasswordsTest, FindsEveryLineAndNothingBetweenThem) {
  TempDir dir;
  const std::vector<std::string> lines = PwnedLines({{"password", 9545824}, {"hunter2", 17}}, 3000);
  for (const char* line_end : {"\r\n", "\n"}) {
    SCOPED_TRACE(line_end[0] == '\r' ? "CR LF" : "LF");
    WriteBytes(dir.File("pwned.txt"), JoinLines(lines, line_end));
    PwnedPasswordsFile file;
    ASSERT_TRUE(file.Open(dir.File("pwned.txt"))) << file.error();
    EXPECT_EQ(file.Count(Sha1Hex("password")), 9545824u);
    EXPECT_EQ(file.Count(Sha1Hex("hunter2")), 17u);
    EXPECT_EQ(file.Count(Sha1Hex("correct horse battery staple")), 0u);
    EXPECT_EQ(file.Count(std::string(40, '0')), 0u) << "below the first line";
    EXPECT_EQ(file.Count(std::string(40, 'F')), 0u) << "above the last line";
    for (const std::string& line : lines) {
      const uint64_t count = std::stoull(line.substr(41));
      ASSERT_EQ(file.Count(HashOf(line)), count) << line;
      ASSERT_EQ(file.Count(Above(HashOf(line))), 0u) << line;
    }
    EXPECT_EQ(file.error(), "");
  }
}

TEST(PwnedPasswordsTest, FilesThatWouldMisleadAreRefusedWithTheReason) {
  TempDir dir;
  const std::vector<std::string> lines = PwnedLines({{"password", 3}}, 2000);
  std::vector<std::string> reversed(lines.rbegin(), lines.rend());
  // Two neighbours swapped just before the password's line: only a search
  // that reads them can tell, and that one must not answer.
  std::vector<std::string> swapped = lines;
  size_t target = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (HashOf(lines[i]) == Sha1Hex("password")) target = i;
  }
  ASSERT_GT(target, 2u);
  ASSERT_LT(target + 2, lines.size());
  std::swap(swapped[target - 2], swapped[target - 1]);
  std::vector<std::string> garbled = lines;
  // Lines around the middle, where the first probe lands.
  for (size_t i = lines.size() / 2 - 2; i < lines.size() / 2 + 3; ++i) {
    garbled[i] = "not a hash line at all, but about as long as one";
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
  };
  const std::string full = JoinLines(lines);
  const std::vector<Case> cases = {
      {"cut short in the middle of a line", full.substr(0, full.size() - 7),
       "ends in the middle of a line"},
      {"empty", "", "is empty"},
      {"in reverse order", JoinLines(reversed), "is not sorted by hash"},
      {"two lines swapped", JoinLines(swapped), "is not sorted by hash"},
      {"a line that is no hash", JoinLines(garbled), "has a line that is not HASH:COUNT"},
      {"a lower-case file name list", "just some words\nof text\n", "not HASH:COUNT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("pwned.txt"), c.bytes);
    PwnedPasswordsFile file;
    std::optional<uint64_t> count;
    if (file.Open(dir.File("pwned.txt"))) count = file.Count(Sha1Hex("password"));
    EXPECT_FALSE(count.has_value()) << "answered " << count.value_or(0);
    EXPECT_NE(file.error().find(c.message), std::string::npos) << file.error();
    EXPECT_NE(file.error().find("pwned.txt"), std::string::npos) << file.error();
    EXPECT_FALSE(file.Count(Sha1Hex("password")).has_value()) << "and stays refused";
  }
  PwnedPasswordsFile missing;
  EXPECT_FALSE(missing.Open(dir.File("none.txt")));
  EXPECT_NE(missing.error().find("none.txt cannot be opened"), std::string::npos)
      << missing.error();
}

// A read that fails anywhere in the open or the search ends in an error
// naming the file, never in an answer: "not found" from half a search
// would call a breached password safe.
TEST(PwnedPasswordsTest, AFailedReadAnywhereIsAnErrorNotAnAnswer) {
  TempDir dir;
  WriteBytes(dir.File("pwned.txt"), JoinLines(PwnedLines({{"hunter2", 4}}, 3000)));
  const auto lookup = [&](std::string* error) {
    PwnedPasswordsFile file;
    std::optional<uint64_t> count;
    if (file.Open(dir.File("pwned.txt"))) count = file.Count(Sha1Hex("hunter2"));
    *error = file.error();
    return count;
  };
  uint64_t reads = 0;
  {
    FaultPlan plan;
    plan.CountOnly({FileOp::kRead});
    std::string error;
    ASSERT_EQ(lookup(&error), 4u) << error;
    reads = plan.count();
  }
  ASSERT_GT(reads, 3u);
  for (uint64_t k = 1; k <= reads; ++k) {
    SCOPED_TRACE("read " + std::to_string(k) + " fails");
    FaultPlan plan;
    plan.CountOnly({FileOp::kRead});
    plan.FailOnce(k, EIO);
    std::string error;
    EXPECT_FALSE(lookup(&error).has_value());
    EXPECT_NE(error.find("pwned.txt cannot be read: Input/output error"), std::string::npos)
        << error;
  }
}

}  // namespace
}  // namespace platform
