// In-process tests of the status and bridge reports and of the whole run:
// the reports are captured from the text they are handed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app_run.h"
#include "frontend/app.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_program.h"
#include "row_test_support.h"
#include "text_test_support.h"

using test_support::describe_args;
using test_support::join_lines;
using test_support::RunsQuietlyTo;
using test_support::tool_names_json;

namespace gateway_rows {

using frontend::OpContext;
using frontend::run_app;

using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using base::kExitSuccess;
using base::kExitUsage;
using base::system_utc_now;
using base::TextOut;
using base::UtcClock;

namespace {

// Runs the status body into a fresh TextOut and returns everything it wrote, so each check can
// search the whole report as one string.
std::string status_of(const GatewayEngine& engine) {
  TextOut out;
  run_status_command(engine, out);
  return out.str();
}

// The counters and directory are set directly on the engine, so the report is checked against
// values no real run needs to produce first.
TEST(StatusCommandTest, ShowsTheCountersAndDirectorySizeOfThisRun) {
  GatewayEngine engine = make_gateway_engine();
  engine.invoices_compiled = 3;
  // The largest 64-bit unsigned value, 2^64 − 1, so the counter must print in full, with no
  // truncation and no sign.
  engine.einvoices_acknowledged = 18446744073709551615u;
  // Only the directory's size reaches the report, so two default-constructed entries are enough.
  engine.hsn_directory.resize(2);
  const std::string text = status_of(engine);
  EXPECT_NE(std::string::npos, text.find("\n In-Memory HSN Entries  : 2 Records Loaded\n"));
  EXPECT_NE(std::string::npos, text.find("\n Tax Invoices Compiled  : 3\n"));
  EXPECT_NE(std::string::npos, text.find("\n E-Invoices Acknowledged: 18446744073709551615\n"));

  // An emptied directory must still print its count, as 0, rather than dropping the line.
  engine.hsn_directory.clear();
  EXPECT_NE(std::string::npos,
            status_of(engine).find("\n In-Memory HSN Entries  : 0 Records Loaded\n"));
}

// The exact report of an unmodified engine: 8 directory entries and both counters at zero.
const std::string kStatusBlock = join_lines({
    "",
    "================================================================================",
    " 📄 VELDMORAN KESTRELLE INVOICING & NIC E-WAY GATEWAY — STATUS & TELEMETRY",
    "================================================================================",
    " Gateway ID             : GW-DELHI-HQ",
    " Organization Name      : Veldmoran Kestrelle Enterprise Ltd",
    " Registered GSTIN       : 07AAAAA0000A1Z5",
    " In-Memory HSN Entries  : 8 Records Loaded",
    " Tax Invoices Compiled  : 0",
    " E-Invoices Acknowledged: 0",
    " Air-Gap Execution      : ENFORCED ✅ (Zero Third-Party Cloud Leaks)",
    " Monopolies Slain       : Zoho Books, ClearTax, Puppeteer PDF, QuickBooks",
    "================================================================================",
    "",
});

// With no arguments and with "status" the program must print exactly this block and nothing else.
TEST(StatusCommandTest, IsAlsoWhatRunsWithoutACommand) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"status"}}) {
    SCOPED_TRACE(describe_args(args));
    EXPECT_TRUE(RunsQuietlyTo(args, kStatusBlock));
  }
}

// A label padded with spaces ends in " : " and the one that fills the width ends in ": ", so both
// checks put the colon at column 24. For example, " E-Invoices Acknowledged: " has its colon at
// index 24, and " Gateway ID             : " has its space at index 23. The eight labelled lines
// are the six identity and counter lines plus the air-gap and monopolies lines; the title has no
// colon.
TEST(StatusCommandTest, EveryLabelEndsInTheSameColumn) {
  std::istringstream text(status_of(make_gateway_engine()));
  std::string line;
  int labelled = 0;
  while (std::getline(text, line)) {
    if (auto colon = line.find(" : "); colon != std::string::npos) {
      EXPECT_EQ(23u, colon) << line;
      ++labelled;
    } else if (auto colon2 = line.find(": "); colon2 != std::string::npos) {
      EXPECT_EQ(24u, colon2) << line;
      ++labelled;
    }
  }
  EXPECT_EQ(8, labelled);
}

// Puts the program name in front as the first argument, runs with the system clock, and hands back
// both captured streams along with the exit status.
int run(std::vector<std::string_view> args, GatewayState& state, std::string& out,
        std::string& err) {
  args.insert(args.begin(), "kestrelle-invoice");
  TextOut out_text, err_text;
  const UtcClock clock = system_utc_now;
  OpContext context{.state = &state, .clock = clock};
  int status = run_app(invoice_program(), args, context, out_text, err_text);
  out = out_text.str();
  err = err_text.str();
  return status;
}

// Listing the tools must not compile or acknowledge anything, so both engine counters stay at
// zero.
TEST(RunAppTest, McpLeavesTheEngineAlone) {
  GatewayState state;
  std::string out, err;
  EXPECT_EQ(kExitSuccess, run({"mcp"}, state, out, err));
  EXPECT_NE(std::string::npos, out.find("\"tools\":" + tool_names_json() + "}}\n")) << out;
  EXPECT_EQ(0u, state.engine.invoices_compiled);
  EXPECT_EQ(0u, state.engine.einvoices_acknowledged);
}

// A value that does not parse as a number is a usage error, reported only on the error stream.
TEST(RunAppTest, UsageErrorsWriteNothingToStandardOutput) {
  GatewayState state;
  std::string out, err;
  EXPECT_EQ(kExitUsage, run({"compile", "--amount", "abc"}, state, out, err));
  EXPECT_EQ("", out);
  EXPECT_TRUE(err.starts_with("error: invalid value 'abc'")) << err;
}

}  // namespace

}  // namespace gateway_rows
