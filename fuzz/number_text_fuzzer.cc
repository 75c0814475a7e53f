// Numbers read out of text, and the rounding that turns them into the
// program's 16-bit whole numbers. Arbitrary text and arbitrary doubles (NaN,
// infinities, subnormals, values beyond every integer type) must give
// results that keep the documented rules, with no undefined behaviour on
// the way (the build runs with UBSan, which catches bad float-to-integer
// conversions).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "settings/number_text.h"

namespace {

constexpr double kTwoTo63 = 9223372036854775808.0;

void CheckRounding(double value) {
  const long long rounded = settings::RoundHalfEven(value);
  if (std::isnan(value)) {
    FUZZ_CHECK(rounded == 0);
  } else if (value >= kTwoTo63) {
    FUZZ_CHECK(rounded == std::numeric_limits<long long>::max());
  } else if (value < -kTwoTo63) {
    FUZZ_CHECK(rounded == std::numeric_limits<long long>::min());
  } else if (std::fabs(value) < 4503599627370496.0) {  // 2^52: halves exist
    const double r = static_cast<double>(rounded);
    const double distance = std::fabs(r - value);
    FUZZ_CHECK(distance <= 0.5);
    if (distance == 0.5) FUZZ_CHECK(rounded % 2 == 0);
  } else {
    // Every double this large is a whole number already.
    FUZZ_CHECK(static_cast<double>(rounded) == value);
  }

  const std::optional<int16_t> small = settings::RoundToInt16(value);
  const bool fits = !std::isnan(value) && rounded >= -32768 && rounded <= 32767;
  FUZZ_CHECK(small.has_value() == fits);
  if (small) FUZZ_CHECK(*small == rounded);
}

// A plain decimal number built from the input, which strtod in the C
// locale must read exactly as ReadNumber does.
std::string PlainNumber(std::string_view bytes) {
  std::string text;
  for (const char c : bytes.substr(0, 24))
    text.push_back(static_cast<char>('0' + static_cast<uint8_t>(c) % 10));
  if (text.empty()) text = "0";
  if (bytes.size() > 8) text.insert(static_cast<uint8_t>(bytes[0]) % text.size(), ".");
  if (bytes.size() > 4) {
    const int exponent = static_cast<int8_t>(bytes[1]) * 3;
    text += "e" + std::to_string(exponent);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const double read = settings::ReadNumber(text);
  CheckRounding(read);
  const std::optional<int16_t> read16 = settings::ReadInt16(text);
  FUZZ_CHECK(read16 == settings::RoundToInt16(read));
  // Nothing after the number changes it, not even the sign of a zero.
  const double read_on = settings::ReadNumber(std::string(text) + "x");
  FUZZ_CHECK(std::memcmp(&read, &read_on, sizeof read) == 0);

  if (size >= sizeof(double)) {
    double raw;
    std::memcpy(&raw, data, sizeof raw);
    CheckRounding(raw);
  }

  const std::string plain = PlainNumber(text);
  const double expected = std::strtod(plain.c_str(), nullptr);
  FUZZ_CHECK(settings::ReadNumber(plain) == expected);
  FUZZ_CHECK(settings::ReadNumber("-" + plain) == -expected);
  FUZZ_CHECK(settings::ReadNumber(" \t\n" + plain) == expected);
  std::string with_d = plain;
  if (const size_t e = with_d.find('e'); e != std::string::npos) with_d[e] = 'D';
  FUZZ_CHECK(settings::ReadNumber(with_d) == expected);
  return 0;
}
