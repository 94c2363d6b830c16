#pragma once

namespace gateway {

// Section 194Q: a buyer withholds tax on purchases from one seller once the
// year's purchases from that seller pass a threshold.

// The rate withheld, in percent.
inline constexpr double kTds194qRatePercent = 0.1;

// The deduction on one purchase. Amounts in rupees.
struct TdsResult {
  double purchase_value = 0.0;  // as passed in
  double tds_amount = 0.0;      // rounded to paise
  double net_payable = 0.0;     // purchase_value - tds_amount, not rounded again
  // The year's purchases including this one exceed the threshold. A tiny
  // taxed portion can still round to a zero tds_amount.
  bool applies_tds_194q = false;
};

// The tax to withhold on `purchase_value` when `prior_purchases` from the same
// seller were made earlier in the financial year. Only the part of the year's
// purchases above `threshold` is taxed; a year that ends exactly on the
// threshold is not. Inputs are not checked.
TdsResult calculate_tds(double purchase_value, double prior_purchases, double threshold);

}  // namespace gateway
