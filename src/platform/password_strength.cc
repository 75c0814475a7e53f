#include "platform/password_strength.h"

#include <sodium.h>
#include <zxcvbn.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/secure_memory.h"

namespace platform {
namespace {

int ScoreForBits(double bits) {
  // zxcvbn's own thresholds, in guesses: 10^3, 10^6, 10^8, 10^10.
  const double log10_guesses = bits * std::log10(2.0);
  if (log10_guesses < 3) return 0;
  if (log10_guesses < 6) return 1;
  if (log10_guesses < 8) return 2;
  if (log10_guesses < 10) return 3;
  return 4;
}

// The reason the part of the password that costs least per character gives.
std::string ReasonFor(const ZxcMatch_t* info, size_t length) {
  if (length == 0) return "empty";
  const ZxcMatch_t* weakest = nullptr;
  double weakest_per_char = 0;
  for (const ZxcMatch_t* m = info; m; m = m->Next) {
    if (m->Length <= 0) continue;
    const double per_char = m->Entrpy / m->Length;
    if (!weakest || per_char < weakest_per_char) {
      weakest = m;
      weakest_per_char = per_char;
    }
  }
  const int type = weakest ? weakest->Type & ~MULTIPLE_MATCH : BRUTE_MATCH;
  switch (type) {
    case DICTIONARY_MATCH:
    case USER_MATCH: return "a common word or name";
    case DICT_LEET_MATCH:
    case USER_LEET_MATCH: return "a common word with look-alike letters";
    case REPEATS_MATCH: return "repeated characters";
    case SEQUENCE_MATCH: return "a sequence such as abc or 123";
    case SPATIAL_MATCH: return "a keyboard pattern";
    case DATE_MATCH:
    case YEAR_MATCH: return "a date or a year";
    default: return "too short";
  }
}

}  // namespace

PasswordStrength EstimateStrength(std::string_view password) {
  return StrengthEstimator().Estimate(password);
}

PasswordStrength StrengthEstimator::Estimate(std::string_view password) {
  PasswordStrength strength;
  // zxcvbn wants a terminated string: the copy lives in wiped memory. The
  // buffer only grows, so it keeps its place for passwords of every length
  // seen so far.
  if (text_.size() < password.size() + 1 &&
      !text_.Resize(std::max<size_t>(password.size() + 1, 256))) {
    return strength;
  }
  for (size_t i = 0; i < password.size(); ++i) text_.data()[i] = static_cast<uint8_t>(password[i]);
  text_.data()[password.size()] = 0;
  ZxcMatch_t* info = nullptr;
  strength.bits = ZxcvbnMatch(reinterpret_cast<const char*>(text_.data()), nullptr, &info);
  sodium_memzero(text_.data(), password.size());
  strength.score = ScoreForBits(strength.bits);
  if (strength.score < 3) strength.reason = ReasonFor(info, password.size());
  ZxcvbnFreeInfo(info);
  return strength;
}

}  // namespace platform
