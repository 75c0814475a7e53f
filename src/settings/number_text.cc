#include "settings/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace settings {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsExponentMark(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Exponents are saturated here so that a silly "1E999999999999999999999"
// cannot overflow our own arithmetic; any cap far beyond the longest
// mantissa a text can hold keeps the result exact.
constexpr long long kExponentCap = 1'000'000'000'000'000LL;

}  // namespace

double ReadNumber(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && IsBlank(text[i])) ++i;

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t int_begin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::string_view int_digits = text.substr(int_begin, i - int_begin);

  std::string_view frac_digits;
  if (i < n && text[i] == '.') {
    const size_t frac_begin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
    frac_digits = text.substr(frac_begin, i - frac_begin);
  }
  if (int_digits.empty() && frac_digits.empty()) return 0.0;

  // The exponent only counts when a digit follows; otherwise the number
  // ends before the 'E' ("1E" is 1, "1E+" is 1).
  long long exponent = 0;
  if (i < n && IsExponentMark(text[i])) {
    size_t j = i + 1;
    bool exp_negative = false;
    if (j < n && (text[j] == '+' || text[j] == '-')) {
      exp_negative = text[j] == '-';
      ++j;
    }
    if (j < n && IsDigit(text[j])) {
      for (; j < n && IsDigit(text[j]); ++j) {
        if (exponent < kExponentCap) exponent = exponent * 10 + (text[j] - '0');
      }
      if (exponent > kExponentCap) exponent = kExponentCap;
      if (exp_negative) exponent = -exponent;
    }
  }

  // std::from_chars reads "digits.digitsEexp" without a sign and without
  // regard to the locale, which strtod would not.
  std::string normal;
  normal.reserve(int_digits.size() + frac_digits.size() + 24);
  normal.append(int_digits.empty() ? std::string_view("0") : int_digits);
  if (!frac_digits.empty()) {
    normal.push_back('.');
    normal.append(frac_digits);
  }
  normal.push_back('e');
  normal.append(std::to_string(exponent));

  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone on a range error; tell overflow from
    // underflow by where the first significant digit stands.
    const size_t int_zeros = int_digits.find_first_not_of('0');
    long long magnitude = 0;
    if (int_zeros != std::string_view::npos) {
      magnitude = static_cast<long long>(int_digits.size() - int_zeros) + exponent;
    } else {
      const size_t frac_zeros = frac_digits.find_first_not_of('0');
      magnitude = exponent - static_cast<long long>(frac_zeros == std::string_view::npos
                                                        ? frac_digits.size()
                                                        : frac_zeros);
    }
    value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

long long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  const double floor_value = std::floor(value);
  // value - floor(value) is exact for every finite double.
  const double fraction = value - floor_value;
  double rounded = floor_value;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(floor_value, 2.0) != 0.0)) {
    rounded = floor_value + 1.0;
  }
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (rounded >= kTwoTo63) return std::numeric_limits<long long>::max();
  if (rounded < -kTwoTo63) return std::numeric_limits<long long>::min();
  return static_cast<long long>(rounded);
}

std::optional<int16_t> RoundToInt16(double value) {
  if (std::isnan(value)) return std::nullopt;
  const long long rounded = RoundHalfEven(value);
  if (rounded < std::numeric_limits<int16_t>::min() ||
      rounded > std::numeric_limits<int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int16_t>(rounded);
}

std::optional<int16_t> ReadInt16(std::string_view text) { return RoundToInt16(ReadNumber(text)); }

}  // namespace settings
