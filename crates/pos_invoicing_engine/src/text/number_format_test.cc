/*
 * Table-driven checks of format_fixed: each Case pairs a value and a decimal count with the exact
 * text expected, covering rounding of the exact binary value half to even, signed zero results, no
 * grouping and the non-finite spellings. Separate tests check that the largest double keeps every
 * digit and that append_fixed adds after existing text.
 */
#include "text/number_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace text {

namespace {

struct Case {
  std::string expected;
  double value;
  int decimals;
};

// A stored value just below the half, such as 2.675, rounds down ("2.67").
TEST(NumberFormatTest, RoundsTheExactBinaryValueHalfToEven) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"177000.00", 177000.0, 2},
      {"1234567.00", 1234567.0, 2},  // no digit grouping
      {"0.12", 0.125, 2},            // an exact tie goes to the even digit
      {"0.38", 0.375, 2},
      {"1.00", 1.005, 2},  // stored just below the half
      {"2.67", 2.675, 2},  // stored just below the half
      {"-0.12", -0.125, 2},
      {"-0.00", -0.001, 2},
      {"0.00", 0.0, 2},
      {"2", 2.5, 0},
      {"4", 3.5, 0},
      {"1", 1.0, 0},
      {"18.0", 18.0, 1},
      {"5.0", 5.0, 1},
      {"100000000000000000000.00", 1e20, 2},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 2},
      {"NaN", -std::numeric_limits<double>::quiet_NaN(), 2},
      {"inf", kInf, 2},
      {"-inf", -kInf, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, format_fixed(c.value, c.decimals)) << c.value;
  }
}

TEST(NumberFormatTest, LargestDoubleFitsWithAllItsDigits) {
  const std::string text = format_fixed(std::numeric_limits<double>::max(), 2);
  // 309 integer digits, the point and two decimals give 312 characters, with no sign.
  EXPECT_EQ(309u + 3u, text.size());
  EXPECT_TRUE(text.starts_with("17976931348623157")) << text;
  EXPECT_TRUE(text.ends_with(".00")) << text;
}

TEST(NumberFormatTest, AppendsToWhatIsThere) {
  std::string text = "INR ";
  append_fixed(text, 27000.0, 2);
  EXPECT_EQ("INR 27000.00", text);
}

}  // namespace

}  // namespace text
