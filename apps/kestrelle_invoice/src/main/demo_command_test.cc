/*
 * Tests the demonstration command and the self-check helpers it relies on. A fixed clock keeps the
 * stamped acknowledgement stable, so the whole script can be compared byte for byte. Each failure
 * case changes one engine field before the run, then checks that the output stops at the failed
 * check and that the failure points into demo_operation.cc. One test runs the demo through run_app
 * to see the exit status and the error report. The last test checks that check_starts_with and
 * check_equal return nothing on success and checks their failure texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "demo_test_support.h"
#include "frontend/app.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_program.h"
#include "main/self_check.h"
#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::demo_full_script;
using test_support::demo_opening;
using test_support::demo_script_through_routing;
using test_support::join_lines;
using test_support::kDemoRoutedInterstate;

namespace gateway_rows {

using frontend::OpContext;
using frontend::run_app;

using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using base::kExitSelfCheckFailed;
using base::TextOut;
using base::UtcClock;
using base::UtcTime;

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A fixed instant, so the acknowledgement stamp and therefore the full script are the same on
// every run.
const UtcClock kClock = [] { return UtcTime(sys_days(2026y / 12 / 14)) + 8h; };

// A clean run compiles exactly one invoice and acknowledges exactly one e-invoice.
TEST(DemoCommand, RunsEveryCheckAndCloses) {
  GatewayEngine engine = make_gateway_engine();
  TextOut out;
  const std::optional<DemoFailure> failure = run_demo_command(engine, kClock, out);
  EXPECT_FALSE(failure);
  EXPECT_TRUE(BytesEqual(demo_full_script(), out.str()));
  EXPECT_EQ(engine.invoices_compiled, 1u);
  EXPECT_EQ(engine.einvoices_acknowledged, 1u);
}

TEST(DemoCommand, StopsAtTheFirstFailedCheck) {
  struct Case {
    std::string_view name;
    void (*change)(GatewayEngine&);
    std::string expected_out;
    std::string_view failure_text;
  };
  // Each case breaks one check. A seller code of 27 matches the buyer's state, so routing comes
  // out intrastate. A 7,000,000 threshold lets routing pass but makes TDS not apply. An empty
  // directory fails at the opening, so only the opening is printed.
  const Case cases[] = {
      {"supplier in the buyer's state", [](GatewayEngine& e) { e.supplier.state_code = "27"; },
       demo_script_through_routing(
           " -> POS Route: 07 (Delhi) to 27 (Mumbai) => Interstate: false | IGST: INR 0.00"),
       "assertion failed: split.is_interstate"},
      {"threshold above the year's purchases",
       [](GatewayEngine& e) { e.tds_194q_threshold = 7'000'000.0; },
       demo_script_through_routing(kDemoRoutedInterstate) +
           join_lines({
               " -> Tax routing passed ✅",
               "",
               "[5/5] Testing Section 194Q TDS & Statutory Deduction Calculator...",
               " -> TDS 194Q Applicable: false | TDS Amount: INR 0.00",
           }),
       "assertion failed: tds_result.applies_tds_194q"},
      {"empty directory", [](GatewayEngine& e) { e.hsn_directory.clear(); }, demo_opening(),
       "assertion failed: status.hsn_entries_loaded > 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GatewayEngine engine = make_gateway_engine();
    c.change(engine);
    TextOut out;
    const std::optional<DemoFailure> failure = run_demo_command(engine, kClock, out);
    EXPECT_TRUE(BytesEqual(c.expected_out, out.str()));
    ASSERT_TRUE(failure);
    // The failure must come from a self-check, not from an engine error.
    const auto* check = std::get_if<SelfCheckFailure>(&*failure);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text, c.failure_text);
    // The location names the check inside the demo, not this test.
    EXPECT_TRUE(check->location.starts_with("apps/kestrelle_invoice/src/main/demo_operation.cc:"))
        << check->location;
  }
}

TEST(DemoCommand, FailedCheckEndsTheRunWithItsReport) {
  GatewayState state;
  state.engine.supplier.state_code = "27";
  const std::vector<std::string_view> args = {"kestrelle-invoice", "demo"};
  OpContext context{.state = &state, .clock = kClock};
  TextOut out, err;
  // Through run_app a failed check maps to its own exit status; what was printed before the check
  // stays on standard output.
  EXPECT_EQ(run_app(invoice_program(), args, context, out, err), kExitSelfCheckFailed);
  EXPECT_TRUE(out.str().ends_with("Interstate: false | IGST: INR 0.00\n"));
  const std::string report = err.str();
  EXPECT_TRUE(
      report.starts_with("Self-check failed at apps/kestrelle_invoice/src/main/"
                         "demo_operation.cc:"))
      << report;
  // The report is two lines: "Self-check failed at" with the location and a colon, then the
  // assertion text.
  EXPECT_TRUE(report.ends_with(":\nassertion failed: split.is_interstate\n")) << report;
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 2);
}

TEST(SelfCheck, EqualityAndPrefixReportsNameBothSides) {
  const std::uint8_t pdf[] = {'%', 'P', 'D', 'F', '-', '1'};
  const std::uint8_t html[] = {'<', 'h', 't', 'm', 'l'};
  const std::uint8_t short_pdf[] = {'%', 'P', 'D'};
  // Checks that hold return no failure.
  EXPECT_FALSE(check_starts_with(pdf, "%PDF-"));
  EXPECT_FALSE(check_equal(64, 64));

  struct Case {
    std::optional<SelfCheckFailure> failure;
    std::string_view text;
  };
  // A mismatch lists both sides as byte values, for example '<' as 60 against '%' as 37. Input
  // shorter than the prefix, including empty input, gives a range message instead of a comparison.
  const Case cases[] = {
      {check_starts_with(html, "%PDF-"),
       "assertion `left == right` failed\n"
       "  left: [60, 104, 116, 109, 108]\n"
       " right: [37, 80, 68, 70, 45]"},
      {check_starts_with(short_pdf, "%PDF-"),
       "range end index 5 out of range for slice of length 3"},
      {check_starts_with({}, "%PDF-"), "range end index 5 out of range for slice of length 0"},
      {check_equal(63, 64),
       "assertion `left == right` failed\n"
       "  left: 63\n"
       " right: 64"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(c.failure);
    EXPECT_EQ(c.failure->text, c.text);
    // The recorded location is where the helper was called, which here is this test file.
    EXPECT_TRUE(
        c.failure->location.starts_with("apps/kestrelle_invoice/src/main/demo_command_test.cc:"))
        << c.failure->location;
  }
}

}  // namespace

}  // namespace gateway_rows
