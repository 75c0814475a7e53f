// Strength estimates: the score orders passwords as a guesser would, and a
// weak one says why in words a user can act on.
#include "platform/password_strength.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(PasswordStrengthTest, ScoresAndReasonsFollowHowAPasswordCanBeGuessed) {
  struct Case {
    std::string password;
    int max_score;
    int min_score;
    std::string reason;  // "" = any reason (or none)
  };
  const std::vector<Case> cases = {
      {"", 0, 0, "empty"},
      {"password", 0, 0, "a common word or name"},
      {"xcvbnm", 1, 0, "a keyboard pattern"},
      {"kkkkkkkkkkkk", 1, 0, "repeated characters"},
      {"abcdefghij", 1, 0, "a sequence such as abc or 123"},
      {"p4ssw0rd", 1, 0, "a common word with look-alike letters"},
      {"19121999", 2, 0, "a date or a year"},
      {"correct-horse-battery-staple-7Qz", 4, 3, ""},
      {"x9#Lq2!vT8@mWz4$", 4, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    const PasswordStrength s = EstimateStrength(c.password);
    EXPECT_LE(s.score, c.max_score);
    EXPECT_GE(s.score, c.min_score);
    if (!c.reason.empty()) {
      EXPECT_EQ(s.reason, c.reason);
    }
    if (s.score >= 3) {
      EXPECT_EQ(s.reason, "");
    }
  }
  EXPECT_LT(EstimateStrength("Tr0ub4dor&3").bits,
            EstimateStrength("correct horse battery staple").bits);
}

}  // namespace
}  // namespace platform
