#pragma once

#include <string_view>
#include <variant>

namespace gateway {

// The rates of an intrastate supply: the GST rate halved between the Centre
// and the State, in percent.
struct CgstSgst {
  double cgst_rate = 0.0;
  double sgst_rate = 0.0;
};

// The rate of an interstate supply: the whole GST rate, in percent.
struct Igst {
  double igst_rate = 0.0;
};

// How the tax on one supply is split by place of supply. Amounts are in
// rupees, rounded to paise; the tax that does not apply is 0.0.
struct GstSplit {
  std::variant<CgstSgst, Igst> rate_split;
  double taxable_value = 0.0;  // as routed, unchanged
  double cgst_amount = 0.0;
  double sgst_amount = 0.0;
  double igst_amount = 0.0;
  double total_gst = 0.0;
  bool is_interstate = false;
};

// Routes a supply from the seller's state to the buyer's. The two state
// codes are compared as text after trimming Unicode white space, byte for
// byte and case-sensitively: "7" is not "07", and a state name never equals a
// code. Any difference makes the supply interstate (IGST); equal codes make it
// intrastate (CGST + SGST). Values are not checked: zero, negative and
// fractional amounts are computed like any others.
GstSplit route_pos(std::string_view seller_state_code, std::string_view buyer_state,
                   double taxable_value, double gst_rate);

}  // namespace gateway
