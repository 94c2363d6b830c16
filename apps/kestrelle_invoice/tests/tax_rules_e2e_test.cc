// Whole-program tests of the place-of-supply and aging reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_test_support.h"
#include "process.h"

namespace {

// The header that pos-route prints before its figures: a line feed, then the buyer's state code
// echoed exactly as given, so " 07 " and an empty code appear unchanged in it.
std::string routing_header(const std::string& buyer_state) {
  std::string text = "\n🗺️ Routing Place of Supply (POS) to State Code ";
  text += buyer_state;
  text += "...\n";
  return text;
}

// Expected figures for the default taxable value of 100000 at 18 % when routed interstate: all of
// it is IGST, 100000 × 0.18 = 18000.00.
const std::string kInterstate100000 = join_lines(
    {" Interstate Route : INTERSTATE IGST", " IGST Amount  : INR 18000.00",
     " CGST Amount  : INR 0.00", " SGST Amount  : INR 0.00", " Total GST    : INR 18000.00"});

const std::string kIntrastate100000 = join_lines(
    {" Interstate Route : INTRASTATE CGST+SGST", " IGST Amount  : INR 0.00",
     " CGST Amount  : INR 9000.00", " SGST Amount  : INR 9000.00", " Total GST    : INR 18000.00"});

TEST(TaxRulesE2e, PosRoute) {
  struct Case {
    std::string expected_out;
    std::vector<std::string> args;
  };
  // In these cases only "07", with or without the spaces around it, routes intrastate; "7" and an
  // empty code do not. Halves round away from zero: 2.5 at 9 % is 0.225, so each half is 0.23 and
  // the total is 0.46, while 2.5 at 18 % is 0.45 exactly; -1.25 at 18 % is -0.225, which shows as
  // -0.23.
  const Case cases[] = {
      // Defaults: a buyer in state 27, 100000 at 18 %.
      {routing_header("27") + kInterstate100000, {"pos-route"}},
      {routing_header("07") + kIntrastate100000, {"pos-route", "--buyer-state", "07"}},
      {routing_header(" 07 ") + kIntrastate100000, {"pos-route", "--buyer-state", " 07 "}},
      {routing_header("7") + kInterstate100000, {"pos-route", "-b7"}},
      {routing_header("") + kInterstate100000, {"pos-route", "--buyer-state="}},
      {routing_header("07") + join_lines({" Interstate Route : INTRASTATE CGST+SGST",
                                          " IGST Amount  : INR 0.00", " CGST Amount  : INR 0.23",
                                          " SGST Amount  : INR 0.23", " Total GST    : INR 0.46"}),
       {"pos-route", "-b", "07", "--taxable-value", "2.5", "-g", "18"}},
      {routing_header("27") + join_lines({" Interstate Route : INTERSTATE IGST",
                                          " IGST Amount  : INR 0.45", " CGST Amount  : INR 0.00",
                                          " SGST Amount  : INR 0.00", " Total GST    : INR 0.45"}),
       {"pos-route", "-t", "2.5"}},
      {routing_header("27") + join_lines({" Interstate Route : INTERSTATE IGST",
                                          " IGST Amount  : INR -0.23", " CGST Amount  : INR 0.00",
                                          " SGST Amount  : INR 0.00", " Total GST    : INR -0.23"}),
       {"pos-route", "--taxable-value=-1.25"}},
  };
  for (const Case& c : cases) {
    // Names the arguments of a failing case in the report.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProcessResult result = run_kestrelle(c.args);
    // Compared byte for byte, the emoji and every line feed included.
    EXPECT_TRUE(BytesEqual(c.expected_out, result.out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

// The aging report takes no arguments. Its two filled buckets, 50000.00 and 111800.00, add up to
// the total outstanding of 161800.00.
TEST(TaxRulesE2e, Aging) {
  const ProcessResult result = run_kestrelle({"aging"});
  EXPECT_TRUE(BytesEqual(join_lines({
                             "",
                             "⏳ Calculating 30-60-90 Day Aging & Debit Note Matching...",
                             " Reconciled Invoices: 2 | Total Adjustment: INR 11800.00",
                             " Bucket 0-30 Days   : INR 50000.00",
                             " Bucket 31-60 Days  : INR 0.00",
                             " Bucket 61-90 Days  : INR 111800.00",
                             " Bucket >90 Days    : INR 0.00",
                             " Total Outstanding  : INR 161800.00",
                         }),
                         result.out));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace
