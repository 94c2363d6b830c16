// Whole-program tests: the built executable, run as a shell would run it,
// with its standard output, standard error and exit status compared exactly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_test_support.h"
#include "process.h"

namespace {

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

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

const std::string kTopHelp = join_lines({
    "Kestrelle Sub-Millisecond Invoicing & NIC E-Way Gateway (10-in-1, Zoho Books & ClearTax "
    "Killer) - Harrowin Master Weapon 2",
    "",
    "Usage: kestrelle-invoice [COMMAND]",
    "",
    "Commands:",
    "  status     Display gateway telemetry, GSTIN, HSN entries, and e-invoicing stats",
    "  compile    Compile sub-millisecond pure native PDF tax invoice",
    "  einvoice   Generate Government-compliant E-Invoice IRN & Signed QR offline",
    "  hsn        Search offline HSN/SAC directory by code or keyword",
    "  pos-route  Route Place of Supply (POS) and determine Interstate IGST vs Intrastate "
    "CGST/SGST",
    "  aging      Calculate 30-60-90 day aging schedule and reconcile debit/credit notes",
    "  demo       Run comprehensive human-verifiable demonstration across all 10 invoicing "
    "sub-engines",
    "  mcp        Launch Stdio JSON-RPC 2.0 AI MCP Bridge",
    "  help       Print this message or the help of the given subcommand(s)",
    "",
    "Options:",
    "  -h, --help  Print help",
});

const std::string kCompileHelp = join_lines({
    "Compile sub-millisecond pure native PDF tax invoice",
    "",
    "Usage: kestrelle-invoice compile [OPTIONS]",
    "",
    "Options:",
    "  -i, --invoice-no <INVOICE_NO>  [default: INV-2026-0001]",
    "  -a, --amount <AMOUNT>          [default: 150000]",
    "  -h, --help                     Print help",
});

const std::string kMcpLine =
    R"({"jsonrpc":"2.0","result":{"name":"kestrelle_invoice_mcp","version":"1.0.0",)"
    R"("tools":["status","compile_invoice","generate_einvoice","hsn_lookup","route_pos",)"
    R"("calculate_tds"]}})"
    "\n";

struct OutputCase {
  std::vector<std::string> args;
  std::string expected_out;
};

void expect_success(const OutputCase& c) {
  std::string joined;
  for (const std::string& a : c.args) joined += "[" + a + "] ";
  const ProcessResult r = run_kestrelle(c.args);
  EXPECT_EQ(c.expected_out, r.out) << "args: " << joined;
  EXPECT_EQ("", r.err) << "args: " << joined;
  EXPECT_EQ(0, r.exit_status) << "args: " << joined;
}

TEST(CliE2eTest, HelpGoesToStandardOutput) {
  const OutputCase cases[] = {
      {{"--help"}, kTopHelp},
      {{"-h"}, kTopHelp},
      {{"help"}, kTopHelp},
      {{"-h", "compile"}, kTopHelp},
      {{"compile", "--help"}, kCompileHelp},
      {{"compile", "-h"}, kCompileHelp},
      {{"help", "compile"}, kCompileHelp},
      {{"compile", "-a", "5", "--help"}, kCompileHelp},
      {{"status", "--help"},
       join_lines({"Display gateway telemetry, GSTIN, HSN entries, and e-invoicing stats", "",
                   "Usage: kestrelle-invoice status", "", "Options:", "  -h, --help  Print help"})},
      {{"help", "hsn"},
       join_lines({"Search offline HSN/SAC directory by code or keyword", "",
                   "Usage: kestrelle-invoice hsn [OPTIONS]", "", "Options:",
                   "  -q, --query <QUERY>  [default: 8471]", "  -h, --help           Print help"})},
  };
  for (const OutputCase& c : cases) expect_success(c);
}

TEST(CliE2eTest, StatusIsAlsoWhatRunsWithoutACommand) {
  expect_success({{}, kStatusBlock});
  expect_success({{"status"}, kStatusBlock});
}

TEST(CliE2eTest, HsnPrintsTheHitsInDirectoryOrder) {
  const std::string computers =
      " -> Code: 8471 | Rate: 18.0% | Desc: Automatic data processing machines, computers, "
      "hardware";
  const OutputCase cases[] = {
      {{"hsn"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for '8471'...", computers})},
      {{"hsn", "-q", "99"},
       join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for '99'...",
            " -> Code: 9983 | Rate: 18.0% | Desc: Information technology consultancy and "
            "support services",
            " -> Code: 9984 | Rate: 18.0% | Desc: Telecommunications and broadcasting services",
            " -> Code: 9963 | Rate: 5.0% | Desc: Accommodation, food and beverage restaurant "
            "services"})},
      {{"hsn", "--query=84711"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for '84711'...",
                   " No matching HSN/SAC records found."})},
      {{"hsn", "--query", " 71"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for ' 71'...", computers})},
      {{"hsn", "-q", "COMPUTER"},
       join_lines({"", "🔍 Querying In-Memory HSN/SAC Directory for 'COMPUTER'...", computers})},
      {{"hsn", "-q", "Motor cars"},
       join_lines(
           {"", "🔍 Querying In-Memory HSN/SAC Directory for 'Motor cars'...",
            " -> Code: 8703 | Rate: 28.0% | Desc: Motor cars and motor vehicles for transport "
            "of persons"})},
  };
  for (const OutputCase& c : cases) expect_success(c);

  const ProcessResult all = run_kestrelle({"hsn", "-q", ""});
  EXPECT_EQ(0, all.exit_status);
  EXPECT_EQ(10, std::count(all.out.begin(), all.out.end(), '\n')) << all.out;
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
  EXPECT_EQ(176u, kMcpLine.size());
}

TEST(CliE2eTest, UsageErrorsGoToStandardErrorWithStatusTwo) {
  struct ErrorCase {
    std::vector<std::string> args;
    std::string first_line;
    std::string usage_line;
  };
  const ErrorCase cases[] = {
      {{"statu"}, "error: unrecognized subcommand 'statu'", "Usage: kestrelle-invoice [COMMAND]"},
      {{"--invoice-no", "X", "status"},
       "error: unexpected argument '--invoice-no' found",
       "Usage: kestrelle-invoice [COMMAND]"},
      {{"status", "--query", "1"},
       "error: unexpected argument '--query' found",
       "Usage: kestrelle-invoice status"},
      {{"compile", "--amount", "abc"},
       "error: invalid value 'abc' for '--amount <AMOUNT>': invalid float literal",
       "Usage: kestrelle-invoice compile [OPTIONS]"},
      {{"compile", "--amount="},
       "error: invalid value '' for '--amount <AMOUNT>': cannot parse float from empty string",
       "Usage: kestrelle-invoice compile [OPTIONS]"},
      {{"compile", "--amount", "-5"},
       "error: unexpected argument '-5' found",
       "Usage: kestrelle-invoice compile [OPTIONS]"},
      {{"compile", "-a", "1", "-a", "2"},
       "error: the argument '--amount <AMOUNT>' cannot be used multiple times",
       "Usage: kestrelle-invoice compile [OPTIONS]"},
      {{"pos-route", "-g"},
       "error: a value is required for '--gst-rate <GST_RATE>' but none was supplied",
       "Usage: kestrelle-invoice pos-route [OPTIONS]"},
      {{"hsn", "-q", "\xff"},
       "error: invalid UTF-8 was detected",
       "Usage: kestrelle-invoice hsn [OPTIONS]"},
  };
  for (const ErrorCase& c : cases) {
    const ProcessResult r = run_kestrelle(c.args);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ(c.first_line, first_line(r.err));
    EXPECT_NE(std::string::npos, r.err.find("\n" + c.usage_line + "\n")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nFor more information, try '--help'.\n")) << r.err;
  }
}

}  // namespace
