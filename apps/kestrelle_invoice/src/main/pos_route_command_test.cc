#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app_run.h"
#include "frontend/app.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_program.h"
#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::describe_args;
using test_support::RunsQuietlyTo;

namespace gateway_rows {

using frontend::OpContext;
using frontend::run_app;

using base::kExitSuccess;
using base::system_utc_now;
using base::TextOut;
using base::UtcClock;

namespace {

// The map emoji with its emoji-presentation selector, written out so that a
// header that lost the selector does not pass by the same mistake.
std::string header(std::string_view buyer_state) {
  std::string text = "\n\U0001F5FA\uFE0F Routing Place of Supply (POS) to State Code ";
  text += buyer_state;
  text += "...\n";
  return text;
}

// The report after the header: the route and the three taxes with their
// total, as printed after "INR ".
std::string split_report(std::string_view route, std::string_view igst,
                         std::string_view cgst_and_sgst, std::string_view total) {
  std::string text = " Interstate Route : ";
  text.append(route).append("\n IGST Amount  : INR ").append(igst);
  text.append("\n CGST Amount  : INR ").append(cgst_and_sgst);
  text.append("\n SGST Amount  : INR ").append(cgst_and_sgst);
  text.append("\n Total GST    : INR ").append(total).append("\n");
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
      {split_report("INTERSTATE IGST", "18000.00", "0.00", "18000.00"), "27", 100000, 18},
      {split_report("INTRASTATE CGST+SGST", "0.00", "9000.00", "18000.00"), "07", 100000, 18},
      // The header keeps the blanks the router trims away.
      {split_report("INTRASTATE CGST+SGST", "0.00", "0.11", "0.22"), " 07\u00A0", 1.25, 18},
      {split_report("INTERSTATE IGST", "0.23", "0.00", "0.23"), "", 1.25, 18},
      {split_report("INTERSTATE IGST", "-0.45", "0.00", "-0.45"), "Delhi", -2.5, 18},
      {split_report("INTERSTATE IGST", "inf", "0.00", "inf"), "7", 1e308, 18},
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
  GatewayState state;
  state.engine.supplier.state_code = "27";
  const std::vector<std::string_view> args = {"kestrelle-invoice", "pos-route"};
  const UtcClock clock = system_utc_now;
  OpContext context{.state = &state, .clock = clock};
  TextOut out, err;
  EXPECT_EQ(kExitSuccess, run_app(invoice_program(), args, context, out, err));
  EXPECT_TRUE(
      BytesEqual(header("27") + split_report("INTRASTATE CGST+SGST", "0.00", "9000.00", "18000.00"),
                 out.str()));
  EXPECT_EQ("", err.str());
}

// Command lines through to the report: the defaults route 100000 at 18 % to
// a buyer in state 27, and the seller is in 07.
TEST(PosRouteCommand, RoutesTheCommandLinesValues) {
  const std::string interstate = split_report("INTERSTATE IGST", "18000.00", "0.00", "18000.00");
  const std::string intrastate =
      split_report("INTRASTATE CGST+SGST", "0.00", "9000.00", "18000.00");
  struct Case {
    std::string expected_out;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {header("27") + interstate, {"pos-route"}},
      {header("07") + intrastate, {"pos-route", "--buyer-state", "07"}},
      {header(" 07 ") + intrastate, {"pos-route", "--buyer-state", " 07 "}},
      {header("7") + interstate, {"pos-route", "-b7"}},
      {header("") + interstate, {"pos-route", "--buyer-state="}},
      {header("07") + split_report("INTRASTATE CGST+SGST", "0.00", "0.23", "0.46"),
       {"pos-route", "-b", "07", "--taxable-value", "2.5", "-g", "18"}},
      {header("27") + split_report("INTERSTATE IGST", "0.45", "0.00", "0.45"),
       {"pos-route", "-t", "2.5"}},
      {header("27") + split_report("INTERSTATE IGST", "-0.23", "0.00", "-0.23"),
       {"pos-route", "--taxable-value=-1.25"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe_args(c.args));
    EXPECT_TRUE(RunsQuietlyTo(c.args, c.expected_out));
  }
}

// The edge values of the double range through either float option, on its
// own with the others at their defaults. Interstate (buyer 27) the IGST is
// value x rate / 100 x 100, rounded to paise; intrastate (buyer 07) CGST and
// SGST are the same with half the rate, and their sum is the total. NaN and
// the infinities go through unchanged, 1e308 times 18, 9 or 100000
// overflows to infinity, and the products with a subnormal are rounded to a
// zero that keeps the sign of the value, which is printed as it is.
TEST(PosRouteCommand, ValuesAtTheEdgesOfTheDoubleRange) {
  struct Case {
    std::string value;
    std::string_view tax;  // each tax that applies and the total, on every run
  };
  const Case cases[] = {
      {"nan", "NaN"},
      {"-nan", "NaN"},
      {"inf", "inf"},
      {"-inf", "-inf"},
      {"1e308", "inf"},
      {"-1e308", "-inf"},
      {"-0", "-0.00"},
      // Half the smallest subnormal rate is a tie that rounds to +0.
      {"4.9e-324", "0.00"},
      {"-4.9e-324", "-0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string interstate =
        header("27") + split_report("INTERSTATE IGST", c.tax, "0.00", c.tax);
    const std::string intrastate =
        header("07") + split_report("INTRASTATE CGST+SGST", "0.00", c.tax, c.tax);
    for (std::string_view option : {"--taxable-value=", "--gst-rate="}) {
      for (const auto& [buyer, expected] :
           {std::pair{"27", interstate}, std::pair{"07", intrastate}}) {
        const std::vector<std::string> args = {"pos-route", std::string(option) + c.value, "-b",
                                               buyer};
        SCOPED_TRACE(describe_args(args));
        EXPECT_TRUE(RunsQuietlyTo(args, expected));
      }
    }
  }
}

}  // namespace

}  // namespace gateway_rows
