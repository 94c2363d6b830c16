/*
 * Checks format_inr's prefix and rounding; halves go to the even digit: 0.125 gives 0.12 and 0.375
 * gives 0.38.
 */
#include "main/console.h"

#include <gtest/gtest.h>

namespace gateway_rows {

namespace {

TEST(FormatInrTest, PrefixesTheTwoDecimalAmount) {
  EXPECT_EQ("INR 177000.00", format_inr(177000.0));
  EXPECT_EQ("INR 0.12", format_inr(0.125));
  EXPECT_EQ("INR 0.38", format_inr(0.375));
  EXPECT_EQ("INR 1234567.00", format_inr(1234567.0));
  EXPECT_EQ("INR -5.00", format_inr(-5.0));
}

}  // namespace

}  // namespace gateway_rows
