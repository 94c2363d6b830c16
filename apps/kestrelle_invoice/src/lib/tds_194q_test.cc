#include "lib/tds_194q.h"

#include <gtest/gtest.h>

#include <string>

namespace gateway {

namespace {

constexpr double kThreshold = 5'000'000.0;

TEST(CalculateTds, WithholdsOnlyAboveTheThreshold) {
  struct Case {
    bool applies;
    double tds;
    double net;
    double purchase;
    double prior;
  };
  const Case cases[] = {
      {true, 1000.0, 999'000.0, 1'000'000, 6'000'000},
      // Crossing the threshold: only the 500,000 above it is taxed.
      {true, 500.0, 999'500.0, 1'000'000, 4'500'000},
      {true, 1000.0, 1'999'000.0, 2'000'000, 4'000'000},
      // Ending exactly on the threshold is not exceeding it.
      {false, 0.0, 1'000'000.0, 1'000'000, 4'000'000},
      {false, 0.0, 5'000'000.0, 5'000'000, 0},
      // Prior purchases on the threshold: the whole purchase is taxed.
      {true, 1000.0, 999'000.0, 1'000'000, 5'000'000},
      // Half a paisa rounds away from zero.
      {true, 0.01, 4.99, 5, 5'000'000},
      // The same tie a thousand times larger lands just below the half once
      // scaled, so the order of operations rounds it down.
      {true, 1.0, 1004.0, 1005, 5'000'000},
      {true, 2.19, 2195.0 - 2.19, 2195, 5'000'000},
      // Applies, yet the tax rounds to nothing.
      {true, 0.0, 1.0, 1, 5'000'000},
      // The net is not rounded again, so it keeps the subtraction's last bit.
      {true, 123.46, 123'456.78 - 123.46, 123'456.78, 6'000'000},
      // A paisa above the threshold is a tenth of a paisa of tax.
      {true, 0.0, 5'000'000.01, 5'000'000.01, 0},
      {true, 0.02, 14.98, 15, 5'000'000},
      {false, 0.0, 0.0, 0, 5'000'000},
      {false, 0.0, 100.0, 100, 0},
      // A return after the threshold gives tax back.
      {true, -1000.0, -999'000.0, -1'000'000, 7'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.purchase) + " after " + testing::PrintToString(c.prior));
    const TdsResult result = calculate_tds(c.purchase, c.prior, kThreshold);
    EXPECT_EQ(c.applies, result.applies_tds_194q);
    EXPECT_EQ(c.tds, result.tds_amount);
    EXPECT_EQ(c.net, result.net_payable);
    EXPECT_EQ(c.purchase, result.purchase_value);
  }
}

TEST(CalculateTds, ThresholdIsTheCallers) {
  EXPECT_FALSE(calculate_tds(1'000'000, 6'000'000, 7'000'000).applies_tds_194q);
  const TdsResult zero = calculate_tds(250, 0, 0);
  EXPECT_TRUE(zero.applies_tds_194q);
  EXPECT_EQ(0.25, zero.tds_amount);
  EXPECT_EQ(249.75, zero.net_payable);
}

}  // namespace

}  // namespace gateway
