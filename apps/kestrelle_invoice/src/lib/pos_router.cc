#include "lib/pos_router.h"

#include "lib/paise.h"
#include "text/unicode_text.h"

namespace gateway {

using text::trim_white_space;

GstSplit route_pos(std::string_view seller_state_code, std::string_view buyer_state,
                   double taxable_value, double gst_rate) {
  GstSplit split;
  split.taxable_value = taxable_value;
  if (trim_white_space(seller_state_code) != trim_white_space(buyer_state)) {
    split.rate_split = Igst{gst_rate};
    split.igst_amount = round_to_paise(taxable_value * gst_rate / 100.0);
    split.total_gst = split.igst_amount;
    split.is_interstate = true;
    return split;
  }
  // Each half is rounded on its own, as each is booked to its own ledger, so
  // the total is twice the rounded half and may differ by a paisa from the
  // same tax charged as IGST.
  const double half_rate = gst_rate * 0.5;
  const double half_amount = round_to_paise(taxable_value * half_rate / 100.0);
  split.rate_split = CgstSgst{half_rate, half_rate};
  split.cgst_amount = half_amount;
  split.sgst_amount = half_amount;
  split.total_gst = half_amount + half_amount;
  return split;
}

}  // namespace gateway
