// How hard a password would be to guess, estimated by zxcvbn: the entropy of
// the cheapest way to build it from dictionary words, keyboard patterns,
// repeats, sequences and dates, turned into the usual 0 to 4 score and a
// short reason a user can act on.
#pragma once

#include <string>
#include <string_view>

#include "platform/secure_memory.h"

namespace platform {

struct PasswordStrength {
  double bits = 0;  // log2 of the guesses needed
  // 0 too guessable, 1 very guessable, 2 somewhat guessable, 3 safely
  // unguessable, 4 very unguessable (guesses below 10^3, 10^6, 10^8, 10^10).
  int score = 0;
  // Why it is weak ("a common word", "a keyboard pattern", "too short", ...);
  // empty for a score of 3 or more.
  std::string reason;
};

// The text is UTF-8 (or any bytes); it is not kept or copied beyond the call.
PasswordStrength EstimateStrength(std::string_view password);

// The same for many passwords in a row: the locked copy zxcvbn reads is
// made in one buffer kept for all of them, since locked memory is slow to
// get (a report over thousands of sites).
class StrengthEstimator {
 public:
  PasswordStrength Estimate(std::string_view password);

 private:
  SecureBytes text_;
};

}  // namespace platform
