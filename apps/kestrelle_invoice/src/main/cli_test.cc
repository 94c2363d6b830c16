#include "frontend/cli.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app_run.h"
#include "frontend/float_value.h"
#include "main/invoice_program.h"
#include "row_test_support.h"
#include "text_test_support.h"

using test_support::AppRun;
using test_support::BytesEqual;
using test_support::describe_args;
using test_support::join_lines;
using test_support::run_in_process;
using test_support::RunsQuietlyTo;

namespace gateway_rows {

using frontend::Cli;
using frontend::command_rows;
using frontend::HelpRequest;
using frontend::on_command_line;
using frontend::OpContext;
using frontend::OperationRow;
using frontend::OptionRow;
using frontend::OptionValue;
using frontend::parse_command_line;
using frontend::ParseResult;
using frontend::read_option_value;
using frontend::run_app;
using frontend::UsageError;

using base::system_utc_now;
using base::TextOut;
using base::UtcClock;

namespace {

std::string number(double value) {
  if (std::isnan(value)) return "nan";
  char buf[64];
  const bool tiny = value != 0.0 && std::fabs(value) < 1e-4;
  auto [end, ec] = tiny ? std::to_chars(buf, buf + sizeof buf, value)
                        : std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return std::string(buf, end);
}

// One line that tells what the parse gave: the command with its values, the
// first line of a help text, or the first line of a usage error.
std::string describe(const ParseResult& result) {
  if (const auto* help = std::get_if<HelpRequest>(&result)) {
    return "help: " + help->text.substr(0, help->text.find('\n'));
  }
  if (const auto* error = std::get_if<UsageError>(&result)) {
    return error->text.substr(0, error->text.find('\n'));
  }
  const Cli& cli = std::get<Cli>(result);
  if (!cli.command) return "(none)";
  // The command's name, then each value in the order of its options, text
  // in brackets so that blanks and empty text show.
  std::string text(cli.command->row().command);
  for (const OptionValue& value : cli.command->values) {
    if (const auto* t = std::get_if<std::string>(&value)) {
      text.append(" [").append(*t).append("]");
    } else {
      text.append(" ").append(number(std::get<double>(value)));
    }
  }
  return text;
}

ParseResult parse(std::vector<std::string> words) {
  std::vector<std::string_view> args{"/usr/bin/kestrelle-invoice"};
  args.insert(args.end(), words.begin(), words.end());
  return parse_command_line(invoice_program(), args);
}

struct Case {
  std::string expected;
  std::vector<std::string> args;
};

TEST(CliTest, ParsesValuesOrReportsTheFirstErrorLine) {
  const Case cases[] = {
      // Commands and their defaults.
      {"(none)", {}},
      {"status", {"status"}},
      {"compile [INV-2026-0001] 150000", {"compile"}},
      {"einvoice [INV-2026-0001] [27BBBBB1111B1Z2] 177000", {"einvoice"}},
      {"hsn [8471]", {"hsn"}},
      {"pos-route [27] 100000 18", {"pos-route"}},
      {"aging", {"aging"}},
      {"demo", {"demo"}},
      {"mcp", {"mcp"}},
      // Every way of attaching a value.
      {"compile [X-9] 2500", {"compile", "-i", "X-9", "-a", "2.5e3"}},
      {"compile [X-9] 2500", {"compile", "--invoice-no=X-9", "--amount=2500"}},
      {"compile [X-9] 2500", {"compile", "-iX-9", "-a=2500"}},
      {"compile [X-9] 2500", {"compile", "--amount", "2500", "--invoice-no", "X-9"}},
      {"einvoice [A] [B] 1", {"einvoice", "-t1", "-bB", "-i=A"}},
      {"pos-route [07] 1.25 5", {"pos-route", "-b", "07", "--taxable-value=1.25", "-g", "5"}},
      // Text values are taken unchanged, empty and "=" included.
      {"hsn []", {"hsn", "--query="}},
      {"hsn []", {"hsn", "-q", ""}},
      {"hsn [ 1905 ]", {"hsn", "-q", " 1905 "}},
      {"hsn [=x]", {"hsn", "-q==x"}},
      {"hsn [-]", {"hsn", "-q", "-"}},
      {"hsn [status]", {"hsn", "-q", "status"}},
      {"hsn [Ünïcödé]", {"hsn", "-q", "Ünïcödé"}},
      // Negative numbers only in the attached forms.
      {"compile [INV-2026-0001] -5", {"compile", "--amount=-5"}},
      {"compile [INV-2026-0001] -5", {"compile", "-a-5"}},
      {"error: unexpected argument '-5' found", {"compile", "--amount", "-5"}},
      {"error: unexpected argument '-0.5' found", {"compile", "-a", "-0.5"}},
      // The float grammar is parse_float's (ops/float_value_test.cc); here,
      // how the command line takes a value and names each way of refusing
      // one.
      {"compile [INV-2026-0001] inf", {"compile", "-a", "+Infinity"}},
      {"compile [INV-2026-0001] 0.5", {"compile", "-a", ".5"}},
      {"error: invalid value '' for '--amount <AMOUNT>': cannot parse float from empty string",
       {"compile", "--amount="}},
      {"error: invalid value '' for '--amount <AMOUNT>': cannot parse float from empty string",
       {"compile", "-a", ""}},
      {"error: invalid value '1,000' for '--amount <AMOUNT>': invalid float literal",
       {"compile", "--amount", "1,000"}},
      {"error: invalid value 'abc' for '--total <TOTAL>': invalid float literal",
       {"einvoice", "-t", "abc"}},
      {"error: invalid value '0x10' for '--gst-rate <GST_RATE>': invalid float literal",
       {"pos-route", "-g", "0x10"}},
      // Missing values and repeats.
      {"error: a value is required for '--amount <AMOUNT>' but none was supplied",
       {"compile", "--amount"}},
      {"error: a value is required for '--amount <AMOUNT>' but none was supplied",
       {"compile", "-a", "--invoice-no", "X"}},
      {"error: a value is required for '--query <QUERY>' but none was supplied",
       {"hsn", "-q", "--help"}},
      {"error: the argument '--amount <AMOUNT>' cannot be used multiple times",
       {"compile", "-a", "1", "-a", "2"}},
      {"error: the argument '--invoice-no <INVOICE_NO>' cannot be used multiple times",
       {"compile", "-i", "A", "--invoice-no=B"}},
      {"error: the argument '--amount <AMOUNT>' cannot be used multiple times",
       {"compile", "-a", "1", "-a", "junk"}},
      // Misplaced and unknown words.
      {"error: unexpected argument '--invoice-no' found", {"--invoice-no", "X", "status"}},
      {"error: unexpected argument '--query' found", {"status", "--query", "1"}},
      {"error: unexpected argument '-q' found", {"compile", "-q", "1"}},
      {"error: unexpected argument 'extra' found", {"compile", "extra"}},
      {"error: unexpected argument 'status' found", {"status", "status"}},
      {"error: unexpected argument 'x' found", {"compile", "--", "x"}},
      {"compile [INV-2026-0001] 150000", {"compile", "--"}},
      {"error: unrecognized subcommand 'statu'", {"statu"}},
      {"error: unrecognized subcommand 'COMPILE'", {"COMPILE"}},
      {"error: unexpected argument '-x' found", {"-x"}},
      // Help, wherever it is asked for, wins over what follows it.
      {"help: Kestrelle Sub-Millisecond Invoicing & NIC E-Way Gateway (10-in-1, Zoho Books & "
       "ClearTax Killer) - Harrowin Master Weapon 2",
       {"--help", "compile"}},
      {"help: Compile sub-millisecond pure native PDF tax invoice", {"compile", "-h"}},
      {"help: Compile sub-millisecond pure native PDF tax invoice", {"help", "compile"}},
      {"help: Compile sub-millisecond pure native PDF tax invoice",
       {"compile", "--help", "--bogus"}},
      {"help: Print this message or the help of the given subcommand(s)", {"help", "help"}},
      {"help: Print this message or the help of the given subcommand(s)", {"help", "--help"}},
      {"error: unexpected argument '-q' found", {"help", "-q"}},
      {"error: unrecognized subcommand 'bogus'", {"help", "bogus"}},
      {"error: unrecognized subcommand 'extra'", {"help", "compile", "extra"}},
      {"error: unexpected value 'x' for '--help' found; no more were expected",
       {"status", "--help=x"}},
      // Arguments that are not UTF-8 are refused wherever they stand.
      {"error: invalid UTF-8 was detected", {"\xff"}},
      {"error: invalid UTF-8 was detected", {"hsn", "-q", "caf\xc3"}},
      {"error: invalid UTF-8 was detected", {"hsn", "--query=\xed\xa0\x80"}},
      {"error: invalid UTF-8 was detected", {"compile", "-a", "\xc0\xb1"}},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.args) joined += "[" + a + "] ";
    EXPECT_EQ(c.expected, describe(parse(c.args))) << "args: " << joined;
  }
}

// Full texts, as the user sees them, for the errors that carry a tip.
TEST(CliTest, UsageErrorsSuggestWhatWasMeant) {
  const Case cases[] = {
      {"error: unrecognized subcommand 'statu'\n\n"
       "  tip: a similar subcommand exists: 'status'\n\n"
       "Usage: kestrelle-invoice [COMMAND]\n\n"
       "For more information, try '--help'.\n",
       {"statu"}},
      {"error: unexpected argument '--amout' found\n\n"
       "  tip: a similar argument exists: '--amount'\n\n"
       "Usage: kestrelle-invoice compile [OPTIONS]\n\n"
       "For more information, try '--help'.\n",
       {"compile", "--amout", "5"}},
      {"error: unexpected argument '--amount' found\n\n"
       "  tip: 'compile --amount' exists\n\n"
       "Usage: kestrelle-invoice [COMMAND]\n\n"
       "For more information, try '--help'.\n",
       {"--amount", "5", "compile"}},
      {"error: unexpected argument '-5' found\n\n"
       "  tip: to pass '-5' as a value, use '--amount=-5'\n\n"
       "Usage: kestrelle-invoice compile [OPTIONS]\n\n"
       "For more information, try '--help'.\n",
       {"compile", "--amount", "-5"}},
      {"error: unexpected argument 'x' found\n\n"
       "Usage: kestrelle-invoice status\n\n"
       "For more information, try '--help'.\n",
       {"status", "x"}},
  };
  for (const Case& c : cases) {
    const ParseResult result = parse(c.args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(result)) << describe(result);
    EXPECT_EQ(c.expected, std::get<UsageError>(result).text);
  }
}

// A new row must not break what the parser and the handlers take for
// granted: a handler, options told apart by id, short and long name, and
// defaults that read as their type (a float default that did not would give
// its handler no number to ask for).
TEST(CliTableTest, EveryRowIsWellFormed) {
  std::set<std::string_view> names;
  for (const OperationRow* command : command_rows(invoice_program())) {
    SCOPED_TRACE(command->command);
    EXPECT_TRUE(names.insert(command->command).second);
    EXPECT_NE(nullptr, command->run);
    std::set<std::string_view> ids, long_names;
    std::set<char> short_names{'h'};
    for (const OptionRow& option : command->options) {
      SCOPED_TRACE(option.id);
      EXPECT_TRUE(ids.insert(option.id).second);
      if (!on_command_line(option) || option.long_name.empty()) continue;
      EXPECT_TRUE(long_names.insert(option.long_name).second);
      if (option.short_name != 0) {
        EXPECT_TRUE(short_names.insert(option.short_name).second);
      }
      OptionValue value;
      if (!option.default_text.empty()) {
        EXPECT_TRUE(read_option_value(option.kind, option.default_text, value));
      }
    }
  }
  EXPECT_FALSE(names.contains("help"));
}

TEST(CliTest, UsageLinesShowTheNameTheProgramWasStartedBy) {
  struct NameCase {
    std::string expected;
    std::string_view argv0;
  };
  const NameCase cases[] = {
      {"Usage: ki [COMMAND]", "/opt/bin/ki"},
      {"Usage: ki [COMMAND]", "ki"},
      {"Usage: ki [COMMAND]", "./ki/"},
      {"Usage: kestrelle-invoice [COMMAND]", ""},
  };
  for (const NameCase& c : cases) {
    std::vector<std::string_view> args{c.argv0, "-h"};
    const auto help = std::get<HelpRequest>(parse_command_line(invoice_program(), args)).text;
    EXPECT_NE(help.find("\n" + c.expected + "\n"), std::string::npos) << help;
  }
  EXPECT_TRUE(std::holds_alternative<Cli>(parse_command_line(invoice_program(), {})));
}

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

// Help texts whole, as the user sees them.
TEST(CliTest, HelpTextsInFull) {
  struct HelpCase {
    std::vector<std::string> args;
    std::string expected_out;
  };
  const HelpCase cases[] = {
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
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(describe_args(c.args));
    EXPECT_TRUE(RunsQuietlyTo(c.args, c.expected_out));
  }
}

// A usage error names the usage of the command concerned, writes no report
// and ends the run with 2.
TEST(CliTest, UsageErrorsEndWithTheUsageConcerned) {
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
    SCOPED_TRACE(describe_args(c.args));
    const AppRun r = run_in_process(c.args);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_EQ(c.first_line, r.err.substr(0, r.err.find('\n')));
    EXPECT_NE(std::string::npos, r.err.find("\n" + c.usage_line + "\n")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nFor more information, try '--help'.\n")) << r.err;
  }
}

}  // namespace

namespace {

AppRun run_second(const std::vector<std::string>& args) {
  std::vector<std::string_view> argv{"kestrelle-check"};
  argv.insert(argv.end(), args.begin(), args.end());
  const UtcClock clock = system_utc_now;
  OpContext context{.clock = clock};
  TextOut out, err;
  const int status = run_app(test_support::second_program::kProgram, argv, context, out, err);
  return {out.str(), err.str(), status};
}

// The same parser serves a program with flags, positional arguments and no
// default command; a tool-only argument never reaches its command line.
TEST(SecondProgramTest, ParsesFlagsAndPositionalArguments) {
  struct RunCase {
    int status;
    std::string expected;  // standard output, or the first line of standard error
    std::vector<std::string> args;
  };
  const std::string defaults = "today=[2026-12-15]\nfile=[-]\ndocument=[]\n";
  const RunCase cases[] = {
      {0, "json=false\n" + defaults, {"check"}},
      {0,
       "json=true\ntoday=[2026-12-15]\nfile=[a][-][b]\ndocument=[]\n",
       {"check", "a", "--json", "-", "b"}},
      {0,
       "json=true\ntoday=[1]\nfile=[-x][--json]\ndocument=[]\n",
       {"check", "-j", "--today=1", "--", "-x", "--json"}},
      {0, "gstin=[27AAPFU0939F1ZV]\n", {"gstin", "27AAPFU0939F1ZV"}},
      {65, "gstin=[27AAPFU0939F1ZV][x]\n", {"gstin", "27AAPFU0939F1ZV", "x"}},
      {2,
       "error: unexpected value 'x' for '--json' found; no more were expected",
       {"check", "--json=x"}},
      {2, "error: unexpected value 'x' for '-j' found; no more were expected", {"check", "-jx"}},
      {2, "error: the argument '--json' cannot be used multiple times", {"check", "-j", "--json"}},
      {2, "error: unexpected argument '--document' found", {"check", "--document", "{}"}},
      {2, "error: the following required arguments were not provided:", {"gstin"}},
      {2, "Checks documents", {}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(describe_args(c.args));
    const AppRun run = run_second(c.args);
    EXPECT_EQ(c.status, run.exit_status);
    if (c.status == 2) {
      EXPECT_EQ("", run.out);
      EXPECT_EQ(c.expected, run.err.substr(0, run.err.find('\n'))) << run.err;
    } else {
      EXPECT_EQ(c.expected, run.out);
      EXPECT_EQ("", run.err);
    }
  }
}

TEST(SecondProgramTest, HelpShowsArgumentsAndFlags) {
  EXPECT_TRUE(BytesEqual(join_lines({
                             "Check documents",
                             "",
                             "Usage: kestrelle-check check [OPTIONS] [FILE]...",
                             "",
                             "Arguments:",
                             "  [FILE]...",
                             "",
                             "Options:",
                             "  -j, --json",
                             "      --today <DATE>  The day taken as today [default: 2026-12-15]",
                             "  -h, --help          Print help",
                         }),
                         run_second({"check", "--help"}).out));
  EXPECT_TRUE(BytesEqual(join_lines({
                             "error: the following required arguments were not provided:",
                             "  <GSTIN>...",
                             "",
                             "Usage: kestrelle-check gstin <GSTIN>...",
                             "",
                             "For more information, try '--help'.",
                         }),
                         run_second({"gstin"}).err));
  const AppRun bare = run_second({});
  EXPECT_NE(std::string::npos, bare.err.find("\nUsage: kestrelle-check <COMMAND>\n")) << bare.err;
}

}  // namespace

}  // namespace gateway_rows
