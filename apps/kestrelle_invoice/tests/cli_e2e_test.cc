// Whole-program tests: the built executable, run as a shell would run it,
// with its standard output, standard error and exit status compared exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_run.h"
#include "main/invoice_program.h"
#include "process.h"

namespace test_support {

using gateway_rows::invoice_program;
using gateway_rows::tool_announcement;

namespace {

const std::string kMcpLine =
    R"({"jsonrpc":"2.0","result":{"name":"kestrelle_invoice_mcp","version":"1.0.0",)"
    R"("tools":["status","compile_invoice","generate_einvoice","hsn_lookup","route_pos",)"
    R"("calculate_tds"]}})"
    "\n";

// Help and reports on standard output, usage errors on standard error and
// nothing on standard output, each with its status: the texts are those of
// the same command line run in-process, where the tests check them.
TEST(CliE2eTest, EachTextGoesToItsStreamWithItsStatus) {
  const std::vector<std::string> cases[] = {
      {},
      {"--help"},
      {"help", "compile"},
      {"hsn", "-q", "99"},
      {"statu"},
      {"compile", "--amount", "abc"},
      {"hsn", "-q", "\xff"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(describe_args(args));
    const AppRun expected = run_in_process(args);
    const ProcessResult r = run_kestrelle(args);
    EXPECT_EQ(expected.exit_status, r.exit_status);
    EXPECT_EQ(expected.out, r.out);
    EXPECT_EQ(expected.err, r.err);
    EXPECT_EQ(expected.exit_status == 2, r.out.empty());
    EXPECT_EQ(expected.exit_status == 0, r.err.empty());
  }
}

TEST(CliE2eTest, McpWritesItsOneLineWhateverStandardInputHolds) {
  ProcessOptions empty, closed, requests, held_open;
  closed.stdin_mode = StdinMode::kClosed;
  requests.stdin_mode = StdinMode::kData;
  requests.stdin_data = R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"
                        "\n";
  held_open.stdin_mode = StdinMode::kHeldOpen;
  for (const ProcessOptions& options : {empty, closed, requests, held_open}) {
    const ProcessResult r = run_kestrelle({"mcp"}, options);
    EXPECT_EQ(kMcpLine, r.out);
    EXPECT_EQ("", r.err);
    EXPECT_EQ(0, r.exit_status);
  }
  // The line is generated from the rows, and the rows give the fixed line.
  EXPECT_EQ(kMcpLine, tool_announcement(invoice_program()));
}

}  // namespace

}  // namespace test_support
