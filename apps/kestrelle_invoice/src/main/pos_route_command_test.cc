#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text_test_support.h"
#include "lib/gateway_engine.h"
#include "main/app.h"
#include "main/commands.h"
#include "main/console.h"

namespace {

// The map emoji with its emoji-presentation selector, written out so that a
// header that lost the selector does not pass by the same mistake.
std::string header(std::string_view buyer_state) {
  std::string text = "\n\U0001F5FA\uFE0F Routing Place of Supply (POS) to State Code ";
  text += buyer_state;
  text += "...\n";
  return text;
}

TEST(PosRouteCommand, ReportsTheSplit) {
  struct Case {
    std::string expected_body;
    std::string_view buyer_state;
    double taxable_value;
    double gst_rate;
  };
  const Case cases[] = {
      {join_lines({" Interstate Route : INTERSTATE IGST", " IGST Amount  : INR 18000.00",
                   " CGST Amount  : INR 0.00", " SGST Amount  : INR 0.00",
                   " Total GST    : INR 18000.00"}),
       "27", 100000, 18},
      {join_lines({" Interstate Route : INTRASTATE CGST+SGST", " IGST Amount  : INR 0.00",
                   " CGST Amount  : INR 9000.00", " SGST Amount  : INR 9000.00",
                   " Total GST    : INR 18000.00"}),
       "07", 100000, 18},
      // The header keeps the blanks the router trims away.
      {join_lines({" Interstate Route : INTRASTATE CGST+SGST", " IGST Amount  : INR 0.00",
                   " CGST Amount  : INR 0.11", " SGST Amount  : INR 0.11",
                   " Total GST    : INR 0.22"}),
       " 07\u00A0", 1.25, 18},
      {join_lines({" Interstate Route : INTERSTATE IGST", " IGST Amount  : INR 0.23",
                   " CGST Amount  : INR 0.00", " SGST Amount  : INR 0.00",
                   " Total GST    : INR 0.23"}),
       "", 1.25, 18},
      {join_lines({" Interstate Route : INTERSTATE IGST", " IGST Amount  : INR -0.45",
                   " CGST Amount  : INR 0.00", " SGST Amount  : INR 0.00",
                   " Total GST    : INR -0.45"}),
       "Delhi", -2.5, 18},
      {join_lines({" Interstate Route : INTERSTATE IGST", " IGST Amount  : INR inf",
                   " CGST Amount  : INR 0.00", " SGST Amount  : INR 0.00",
                   " Total GST    : INR inf"}),
       "7", 1e308, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.buyer_state)));
    TextOut out;
    run_pos_route_command("07", c.buyer_state, c.taxable_value, c.gst_rate, out);
    EXPECT_TRUE(BytesEqual(header(c.buyer_state) + c.expected_body, out.str()));
  }
}

// The seller's side comes from the engine's supplier, not from the command
// line.
TEST(PosRouteCommand, SellerIsTheEnginesSupplier) {
  GatewayEngine engine = make_gateway_engine();
  engine.supplier.state_code = "27";
  const std::vector<std::string_view> args = {"kestrelle-invoice", "pos-route"};
  TextOut out, err;
  EXPECT_EQ(kExitSuccess, run_app(args, engine, out, err));
  EXPECT_TRUE(BytesEqual(
      header("27") + join_lines({" Interstate Route : INTRASTATE CGST+SGST",
                                 " IGST Amount  : INR 0.00", " CGST Amount  : INR 9000.00",
                                 " SGST Amount  : INR 9000.00", " Total GST    : INR 18000.00"}),
      out.str()));
  EXPECT_EQ("", err.str());
}

}  // namespace
