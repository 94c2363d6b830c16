#include "lib/tds_194q.h"

#include "lib/paise.h"

namespace gateway {

TdsResult calculate_tds(double purchase_value, double prior_purchases, double threshold) {
  TdsResult result;
  result.purchase_value = purchase_value;
  const double aggregate = prior_purchases + purchase_value;
  if (aggregate > threshold) {
    result.applies_tds_194q = true;
    // Once the threshold is behind the buyer, every rupee of a purchase is
    // taxed; a purchase that crosses it is taxed only above it.
    const double taxed = prior_purchases >= threshold ? purchase_value : aggregate - threshold;
    result.tds_amount = round_to_paise(taxed * kTds194qRatePercent / 100.0);
  }
  result.net_payable = purchase_value - result.tds_amount;
  return result;
}

}  // namespace gateway
