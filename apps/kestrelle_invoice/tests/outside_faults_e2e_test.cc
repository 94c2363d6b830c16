// Whole-program tests of what the program meets from outside: standard output
// that cannot be taken, standard input that never ends, the longest argument
// the system passes, and float values at the edges of the double range.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "invoice/pdf_test_support.h"
#include "process.h"

namespace {

using Args = std::vector<std::string>;

// One run of every command that writes a report, and of help.
const std::vector<Args> kEveryReport = {
    {},      {"status"}, {"compile"},         {"compile", "-a", "nan"}, {"hsn"}, {"hsn", "-q", ""},
    {"mcp"}, {"--help"}, {"help", "compile"},
};

std::string describe(const Args& args) {
  std::string text = "args:";
  for (const std::string& arg : args) text.append(" [").append(arg).append("]");
  return text;
}

// A reader that is gone or a disk that is full must end the run with a
// non-zero status and one line of explanation naming the cause, never a
// crash or a hang. Standard input stays open and silent throughout: a
// command that waited on it would never end.
TEST(OutsideFaultsE2eTest, UnwritableStandardOutputIsReportedOnce) {
  struct Case {
    StdoutMode mode;
    std::string error_line;
  };
  const Case cases[] = {
      {StdoutMode::kClosed, "Error: cannot write to standard output: Bad file descriptor\n"},
      {StdoutMode::kDevFull, "Error: cannot write to standard output: No space left on device\n"},
      {StdoutMode::kBrokenPipe, "Error: cannot write to standard output: Broken pipe\n"},
  };
  for (const Case& c : cases) {
    ProcessOptions options;
    options.stdout_mode = c.mode;
    options.stdin_mode = StdinMode::kHeldOpen;
    for (const Args& args : kEveryReport) {
      SCOPED_TRACE(describe(args));
      const ProcessResult r = run_kestrelle(args, options);
      EXPECT_EQ(0, r.signal);
      EXPECT_EQ(74, r.exit_status);
      EXPECT_EQ(c.error_line, r.err);
    }
  }
}

// Usage errors belong on standard error, so a broken standard output changes
// nothing about them.
TEST(OutsideFaultsE2eTest, UsageErrorsDoNotDependOnStandardOutput) {
  for (StdoutMode mode : {StdoutMode::kClosed, StdoutMode::kDevFull, StdoutMode::kBrokenPipe}) {
    ProcessOptions options;
    options.stdout_mode = mode;
    const ProcessResult r = run_kestrelle({"compile", "--amount", "abc"}, options);
    EXPECT_EQ(2, r.exit_status);
    EXPECT_TRUE(
        r.err.starts_with("error: invalid value 'abc' for '--amount <AMOUNT>': invalid float "
                          "literal\n"))
        << r.err;
  }
}

// The longest single argument the kernel passes to a program (128 KiB with
// its terminating NUL).
constexpr std::size_t kLongestArgument = 128 * 1024 - 1;

std::string compile_report(const std::string& invoice_no, std::string_view subtotal,
                           std::string_view grand_total, std::size_t pdf_size) {
  std::string report = "\n📄 Compiling Sub-Millisecond Tax Invoice ";
  report.append(invoice_no).append("...\n Invoice No         : ").append(invoice_no);
  report.append("\n Taxable Subtotal   : ").append(subtotal);
  report.append("\n Grand Total (with Tax): ").append(grand_total);
  report.append("\n Native PDF Bytes   : ").append(std::to_string(pdf_size));
  report.append(" bytes generated in <1ms\n PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)\n");
  return report;
}

TEST(OutsideFaultsE2eTest, TheLongestInvoiceNumberIsEchoedAndRendered) {
  // The number takes the place of the 13 bytes of "INV-2026-0001" in the
  // default 1532-byte document, once per byte when it needs no escaping and
  // twice when every byte is an unbalanced parenthesis. The stream length
  // (980 bytes by default) and the cross-reference offset (1348) then take
  // three and two more digits.
  struct Case {
    char fill;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      {'7', 1532 - 13 + kLongestArgument + 3 + 2},
      {')', 1532 - 13 + 2 * kLongestArgument + 3 + 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    const std::string invoice_no(kLongestArgument, c.fill);
    const ProcessResult r = run_kestrelle({"compile", "-i", invoice_no});
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(BytesEqual(compile_report(invoice_no, "INR 150000.00", "INR 177000.00", c.pdf_size),
                           r.out));
  }
}

// A report too long for the pipe fails part-way when its reader leaves after
// the first block, as `| head -c 1` does; the failure is still reported once.
TEST(OutsideFaultsE2eTest, AReaderThatLeavesEarlyIsReportedOnce) {
  ProcessOptions options;
  options.stdout_mode = StdoutMode::kReaderLeavesEarly;
  const ProcessResult r =
      run_kestrelle({"compile", "-i", std::string(kLongestArgument, '7')}, options);
  EXPECT_EQ(0, r.signal);
  EXPECT_EQ(74, r.exit_status);
  EXPECT_EQ("Error: cannot write to standard output: Broken pipe\n", r.err);
  EXPECT_TRUE(r.out.starts_with("\n📄 Compiling Sub-Millisecond Tax Invoice ")) << r.out;
}

// Values at the edges of the double range flow through the invoice arithmetic
// unchanged in kind: NaN stays NaN, infinities stay infinite, and the scaling
// by 100 that rounds to paise turns 1e308 into infinity. A total that is not
// positive shows as the CGST/SGST pair in the PDF (7 bytes longer than the
// IGST line), and every amount printed shorter than the default's shortens
// the 1532-byte document by as much.
TEST(OutsideFaultsE2eTest, FloatValuesAtTheEdgesOfTheRange) {
  struct Case {
    std::string amount;
    std::string subtotal;
    std::string grand_total;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      // Rate, taxable value and line total "NaN" (3 x -6), subtotal -6,
      // CGST/SGST pair +7, grand total -6.
      {"nan", "INR NaN", "INR NaN", 1532 - 18 - 6 + 7 - 6},
      {"-NaN", "INR NaN", "INR NaN", 1532 - 18 - 6 + 7 - 6},
      // Three "inf" in the line (3 x -6), subtotal -6, IGST line "inf"
      // (-5), grand total -6.
      {"inf", "INR inf", "INR inf", 1532 - 18 - 6 - 5 - 6},
      {"-inf", "INR -inf", "INR -inf", 1532 - 15 - 5 + 7 - 5},
      // The rate prints with all its 309 digits (+303); everything computed
      // from it is infinite (-6, -6, -6, -5, -6); the stream length takes a
      // fourth digit.
      {"1e308", "INR inf", "INR inf", 1532 + 303 - 29 + 1},
      {"-1e308", "INR -inf", "INR -inf", 1532 + 304 - 10 - 5 + 7 - 5 + 1},
      // Rate and taxable value "-0.00" (2 x -4), line total "0.00" (-5):
      // adding the +0.0 of the CGST column gives positive zero.
      {"-0", "INR 0.00", "INR 0.00", 1532 - 13 - 5 + 7 - 5},
      // The smallest subnormal rounds to nothing, like an amount of 0.
      {"4.9e-324", "INR 0.00", "INR 0.00", 1514},
      {"-4.9e-324", "INR 0.00", "INR 0.00", 1516},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const ProcessResult r = run_kestrelle({"compile", "--amount=" + c.amount});
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(
        BytesEqual(compile_report("INV-2026-0001", c.subtotal, c.grand_total, c.pdf_size), r.out));
  }
}

}  // namespace
