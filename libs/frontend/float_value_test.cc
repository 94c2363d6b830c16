#include "frontend/float_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string_view>

namespace frontend {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// The grammar every float option of the command line reads, one row per
// form: each option's own tests then only need to show that it reads floats.
TEST(ParseFloat, ReadsTheCommandLinesGrammar) {
  struct Case {
    FloatError expected_error;
    double expected;  // when accepted
    std::string_view text;
  };
  const Case cases[] = {
      {FloatError::kNone, 2500, "2.5e3"},
      {FloatError::kNone, 2500, "2500"},
      {FloatError::kNone, -5, "-5"},
      {FloatError::kNone, 12, "+12"},
      {FloatError::kNone, 0.5, ".5"},
      {FloatError::kNone, 5, "5."},
      {FloatError::kNone, 0.1, "0.1000000000000000000000000000001"},
      {FloatError::kNone, -0.0, "-0"},
      // The words, in any case.
      {FloatError::kNone, kInf, "inf"},
      {FloatError::kNone, kInf, "+Infinity"},
      {FloatError::kNone, -kInf, "-INF"},
      {FloatError::kNone, kNan, "NaN"},
      // Out of range one way or the other, by where the first significant
      // digit stands as much as by the exponent.
      {FloatError::kNone, kInf, "1e400"},
      {FloatError::kNone, -kInf, "-1e99999999999999999999"},
      {FloatError::kNone, 0, "1e-400"},
      {FloatError::kNone, kInf, "0.01e311"},
      {FloatError::kNone, 0, "1000e-327"},
      {FloatError::kNone, kInf, "0.000001e99999999999999999999"},
      {FloatError::kNone, 0, "100000e-99999999999999999999"},
      {FloatError::kNone, 0, "0e99999999999999999999"},
      {FloatError::kNone, 5e-324, "4.9e-324"},
      // Refused.
      {FloatError::kEmpty, 0, ""},
      {FloatError::kInvalid, 0, "1,000"},
      {FloatError::kInvalid, 0, "1_000"},
      {FloatError::kInvalid, 0, " 5"},
      {FloatError::kInvalid, 0, "5 "},
      {FloatError::kInvalid, 0, "abc"},
      {FloatError::kInvalid, 0, "0x10"},
      {FloatError::kInvalid, 0, "1e"},
      {FloatError::kInvalid, 0, "."},
      {FloatError::kInvalid, 0, "nan(1)"},
      {FloatError::kInvalid, 0, "infin"},
      {FloatError::kInvalid, 0, "+-1"},
      {FloatError::kInvalid, 0,
       "\xe2\x88\x92"
       "5"},  // U+2212 MINUS SIGN
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    constexpr double kUntouched = 42.0;
    double value = kUntouched;
    EXPECT_EQ(c.expected_error, parse_float(c.text, value));
    if (c.expected_error != FloatError::kNone) {
      EXPECT_EQ(kUntouched, value);
    } else if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(value)) << value;
    } else {
      EXPECT_EQ(c.expected, value);
      EXPECT_EQ(std::signbit(c.expected), std::signbit(value));
    }
  }
}

}  // namespace

}  // namespace frontend
