#include "settings/number_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace settings {
namespace {

using namespace std::string_view_literals;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct ReadCase {
  std::string_view text;
  double value;                  // what ReadNumber gives
  std::optional<int16_t> whole;  // what ReadInt16 gives
};

class ReadNumberTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadNumberTest, ReadsTheLeadingNumber) {
  const ReadCase& c = GetParam();
  const double got = ReadNumber(c.text);
  if (std::isinf(c.value)) {
    EXPECT_EQ(got, c.value);
  } else {
    EXPECT_DOUBLE_EQ(got, c.value);
  }
  EXPECT_EQ(ReadInt16(c.text), c.whole);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    testing::Values(
        // Plain numbers and the go-to-record examples.
        ReadCase{"12", 12, 12}, ReadCase{"2.5", 2.5, 2}, ReadCase{"3.5", 3.5, 4},
        ReadCase{"7abc", 7, 7}, ReadCase{"abc", 0, 0}, ReadCase{"", 0, 0},
        // Leading blanks: spaces, tabs and line feeds only.
        ReadCase{"  12", 12, 12}, ReadCase{"\t\n 5", 5, 5}, ReadCase{"\r5", 0, 0},
        ReadCase{"\f5", 0, 0},
        // Reading stops at the first character that cannot continue.
        ReadCase{"12 34", 12, 12}, ReadCase{"1,5", 1, 1}, ReadCase{"0x10", 0, 0},
        ReadCase{"1.2.3", 1.2, 1}, ReadCase{"30        ", 30, 30},
        // Signs.
        ReadCase{"-2.5", -2.5, -2}, ReadCase{"-3.5", -3.5, -4}, ReadCase{"+3", 3, 3},
        ReadCase{" -7x", -7, -7}, ReadCase{"--3", 0, 0}, ReadCase{"- 3", 0, 0}, ReadCase{"-", 0, 0},
        ReadCase{"+", 0, 0},
        // Decimal point with digits on one side only.
        ReadCase{".5", 0.5, 0}, ReadCase{"1.5", 1.5, 2}, ReadCase{"5.", 5, 5},
        ReadCase{"-.75", -0.75, -1}, ReadCase{".", 0, 0}, ReadCase{".e3", 0, 0},
        ReadCase{"007", 7, 7},
        // Exponents, E or D in either case; only with a digit after them.
        ReadCase{"1E3", 1000, 1000}, ReadCase{"1d3", 1000, 1000}, ReadCase{"2.5e1", 25, 25},
        ReadCase{"25E-1", 2.5, 2}, ReadCase{"1e+2x", 100, 100}, ReadCase{"1E", 1, 1},
        ReadCase{"1E+", 1, 1}, ReadCase{"1Ex", 1, 1}, ReadCase{"4e 2", 4, 4},
        // The 16-bit range, including rounding across its ends.
        ReadCase{"32767", 32767, 32767}, ReadCase{"32768", 32768, std::nullopt},
        ReadCase{"-32768", -32768, -32768}, ReadCase{"-32769", -32769, std::nullopt},
        ReadCase{"32767.5", 32767.5, std::nullopt}, ReadCase{"32766.5", 32766.5, 32766},
        ReadCase{"-32768.5", -32768.5, -32768}, ReadCase{"-32769.5", -32769.5, std::nullopt},
        ReadCase{"99999999999999999999", 1e20, std::nullopt},
        // Beyond a double: infinities and zero, never undefined behaviour.
        ReadCase{"1e400", kInf, std::nullopt}, ReadCase{"-1e400", -kInf, std::nullopt},
        ReadCase{"1e-400", 0, 0}, ReadCase{"0.0001e-320", 0, 0},
        ReadCase{"1E999999999999999999999999", kInf, std::nullopt},
        ReadCase{"0.00000000001e315", 1e304, std::nullopt}, ReadCase{"0e999999", 0, 0}));

TEST(ReadNumber, DigitsAfterAnEmbeddedNulAreNotRead) {
  EXPECT_DOUBLE_EQ(ReadNumber("4\0"
                              "2"sv),
                   4);
}

TEST(ReadNumber, LongMantissaIsReadExactly) {
  const std::string text = "1" + std::string(400, '0') + "e-400";
  EXPECT_DOUBLE_EQ(ReadNumber(text), 1.0);
}

struct RoundCase {
  double value;
  long long rounded;
};

class RoundHalfEvenTest : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsToNearestHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().rounded);
}

INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTest,
                         testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                                         RoundCase{-3.5, -4}, RoundCase{0.5, 0}, RoundCase{1.5, 2},
                                         RoundCase{-0.5, 0}, RoundCase{-1.5, -2},
                                         RoundCase{2.4999999, 2}, RoundCase{2.5000001, 3},
                                         RoundCase{-0.4, 0}, RoundCase{-0.6, -1}, RoundCase{7, 7},
                                         RoundCase{0, 0},
                                         RoundCase{4503599627370497.0, 4503599627370497LL},
                                         RoundCase{1e300, std::numeric_limits<long long>::max()},
                                         RoundCase{-1e300, std::numeric_limits<long long>::min()},
                                         RoundCase{kInf, std::numeric_limits<long long>::max()},
                                         RoundCase{-kInf, std::numeric_limits<long long>::min()},
                                         RoundCase{std::numeric_limits<double>::quiet_NaN(), 0}));

// The process may run with another rounding mode; halves must still go to
// the even neighbour.
TEST(RoundHalfEven, IgnoresTheFloatingPointRoundingMode) {
  const int saved = std::fegetround();
  for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    EXPECT_EQ(RoundHalfEven(2.5), 2) << mode;
    EXPECT_EQ(RoundHalfEven(3.5), 4) << mode;
    EXPECT_EQ(RoundHalfEven(-2.5), -2) << mode;
    EXPECT_EQ(RoundHalfEven(2.6), 3) << mode;
    EXPECT_EQ(RoundHalfEven(-2.6), -3) << mode;
  }
  std::fesetround(saved);
}

TEST(RoundToInt16, NanDoesNotFit) {
  EXPECT_EQ(RoundToInt16(std::numeric_limits<double>::quiet_NaN()), std::nullopt);
}

}  // namespace
}  // namespace settings
