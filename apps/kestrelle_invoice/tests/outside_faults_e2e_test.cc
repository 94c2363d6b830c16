// Whole-program tests of what the program meets from outside: standard output
// that cannot be taken or takes its time, standard input that never ends,
// limits on memory and file size, the longest argument the system passes, and
// float values at the edges of the double range.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ack_timestamp_mask.h"
#include "invoice/pdf_test_support.h"
#include "main/compile_test_support.h"
#include "process.h"

namespace {

using Args = std::vector<std::string>;

// One run of every command that writes a report, and of help.
const std::vector<Args> kEveryReport = {
    {},
    {"status"},
    {"compile"},
    {"compile", "-a", "nan"},
    {"einvoice"},
    {"einvoice", "-i", "", "--total=-inf"},
    {"hsn"},
    {"hsn", "-q", ""},
    {"pos-route"},
    {"pos-route", "-b", "07", "-g", "nan"},
    {"aging"},
    {"demo"},
    {"mcp"},
    {"--help"},
    {"help", "compile"},
    {"einvoice", "--help"},
    {"pos-route", "-h"},
    {"aging", "--help"},
    {"demo", "--help"},
    {"help", "demo"},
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

std::string einvoice_report(std::string_view invoice_no, std::string_view ack_no,
                            std::string_view irn, std::string_view qr_shown) {
  std::string report = "\n🏛️ Generating Government-Compliant E-Invoice Ack for ";
  report.append(invoice_no).append("...\n Ack Number        : ").append(ack_no);
  report.append("\n Ack Timestamp     : <now>\n 64-char Hex IRN   : ").append(irn);
  report.append("\n Offline Signed QR : ").append(qr_shown);
  report.append("... [TRUNCATED]\n Portal Status     : 100% VALID & NIC COMPLIANT ✅\n");
  return report;
}

// The default invoice number's acknowledgement, which no total changes.
constexpr std::string_view kDefaultIrn =
    "8517c43bf77bc0ddd8396b6c854c4240ecf2a838b3d44b814c717cdd38f414e3";
constexpr std::string_view kDefaultQrShown = "GSTIN:07AAAAA0000A1Z5|DOC:INV-2026-0001|";

TEST(OutsideFaultsE2eTest, TheLongestInvoiceNumberIsAcknowledged) {
  // The header echoes the whole number; the IRN is the digest of all of it
  // (less the white space around it); the QR line shows 14 bytes of it after
  // the 26 of "GSTIN:07AAAAA0000A1Z5|DOC:", or fewer where a character would
  // be split. Digests computed once with
  // `{ printf %s 07AAAAA0000A1Z5:2026-2027:INV:; printf %s NUMBER; } | sha256sum`.
  std::string rupees = "\u3000";  // ideographic space, 3 bytes
  for (int i = 0; i < 43688; ++i) rupees.append("₹");
  rupees.append("7\u3000");
  struct Case {
    std::string invoice_no;
    std::string_view irn;
    std::string_view qr_number_shown;
  };
  const Case cases[] = {
      {std::string(kLongestArgument, '7'),
       "20e245fbb574afdb6d92c555a23006ba8de3da9eba51de31e1f701442c73554e", "77777777777777"},
      // 43688 three-byte "₹" and a "7" between two ideographic spaces: the
      // spaces leave the IRN, and the fifth character would end past the cut.
      {rupees, "86927950751091b67fc399b73b4fdd4c64fd2edb00fdc296d0c688c22ae8bb8a", "\u3000₹₹₹"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kLongestArgument, c.invoice_no.size());
    SCOPED_TRACE(c.qr_number_shown);
    const ProcessResult r = run_kestrelle({"einvoice", "--invoice-no", c.invoice_no});
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("", r.err);
    std::string qr_shown = "GSTIN:07AAAAA0000A1Z5|DOC:";
    qr_shown.append(c.qr_number_shown);
    EXPECT_TRUE(BytesEqual(einvoice_report(c.invoice_no, "112233595573", c.irn, qr_shown),
                           without_timestamp(r.out)));
  }
}

// A report too long for the pipe fails part-way when its reader leaves after
// the first block, as `| head -c 1` does; the failure is still reported once.
// A report that was handed over whole before the reader left has nothing to
// report: it ends as a run to a reader that stays, or, should its last
// write come after the reader left, with the same one line.
TEST(OutsideFaultsE2eTest, AReaderThatLeavesEarlyIsReportedOnce) {
  const std::string error_line = "Error: cannot write to standard output: Broken pipe\n";
  // Each echoes its longest argument in its header, well past what the pipe
  // holds. The reader keeps whatever the first write carried: a start of
  // that header.
  const std::string longest(kLongestArgument, '7');
  struct LongReport {
    Args args;
    std::string header;
  };
  const LongReport long_reports[] = {
      {{"compile", "-i", longest}, "\n📄 Compiling Sub-Millisecond Tax Invoice " + longest},
      {{"einvoice", "-i", longest},
       "\n🏛️ Generating Government-Compliant E-Invoice Ack for " + longest},
      {{"pos-route", "--buyer-state", longest},
       "\n🗺️ Routing Place of Supply (POS) to State Code " + longest},
  };
  // A non-blocking output is full when the reader leaves: the program is
  // then waiting for room, and must end as soon as the reader is gone.
  for (const bool nonblocking : {false, true}) {
    SCOPED_TRACE(nonblocking ? "non-blocking" : "blocking");
    ProcessOptions options;
    options.stdout_mode = StdoutMode::kReaderLeavesEarly;
    options.stdin_mode = StdinMode::kHeldOpen;
    options.stdout_nonblocking = nonblocking;
    for (const LongReport& c : long_reports) {
      SCOPED_TRACE(c.args.front());
      const ProcessResult r = run_kestrelle(c.args, options);
      EXPECT_EQ(0, r.signal);
      EXPECT_EQ(74, r.exit_status);
      EXPECT_EQ(error_line, r.err);
      EXPECT_FALSE(r.out.empty());
      EXPECT_TRUE(c.header.starts_with(r.out)) << r.out.substr(0, 200);
    }
  }

  ProcessOptions options;
  options.stdout_mode = StdoutMode::kReaderLeavesEarly;
  options.stdin_mode = StdinMode::kHeldOpen;
  for (const Args& args : kEveryReport) {
    SCOPED_TRACE(describe(args));
    const ProcessResult r = run_kestrelle(args, options);
    EXPECT_EQ(0, r.signal);
    if (r.exit_status == 0) {
      EXPECT_EQ("", r.err);
    } else {
      EXPECT_EQ(74, r.exit_status);
      EXPECT_EQ(error_line, r.err);
    }
  }
}

// A shell or host may hand the program its output in non-blocking mode. A
// report longer than the pipe holds must then wait for the reader, not fail
// when the pipe is full.
TEST(OutsideFaultsE2eTest, ANonBlockingStandardOutputGetsTheWholeReport) {
  const std::string longest(kLongestArgument, '7');
  ProcessOptions options;
  options.stdout_nonblocking = true;
  for (const Args& args : {Args{"compile", "-i", longest}, Args{"hsn", "-q", longest}}) {
    SCOPED_TRACE(args.front());
    const ProcessResult expected = run_kestrelle(args);
    ASSERT_GT(expected.out.size(), 64u * 1024);
    const ProcessResult r = run_kestrelle(args, options);
    EXPECT_EQ(0, r.signal);
    EXPECT_EQ(0, r.exit_status);
    EXPECT_EQ("", r.err);
    EXPECT_TRUE(BytesEqual(expected.out, r.out));
  }
}

// Runs kestrelle-invoice under one resource limit of prlimit(1), e.g.
// "--fsize=0".
ProcessResult run_limited(const std::string& limit, const Args& args,
                          const ProcessOptions& options = {}) {
  Args argv = {"/usr/bin/prlimit", limit, "--", kestrelle_binary()};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_process(argv, options);
}

// Writing a file past the size limit raises SIGXFSZ, which would end the
// run silently; like a full disk, it is reported once, after every byte the
// limit let through.
TEST(OutsideFaultsE2eTest, AFileSizeLimitIsReportedOnce) {
  ProcessOptions options;
  options.stdout_mode = StdoutMode::kFile;
  for (const char* command : {"mcp", "demo"}) {
    const std::string report = run_kestrelle({command}).out;
    for (const std::size_t limit : {0, 100}) {
      SCOPED_TRACE(std::string(command) + " --fsize=" + std::to_string(limit));
      const ProcessResult r = run_limited("--fsize=" + std::to_string(limit), {command}, options);
      EXPECT_EQ(0, r.signal);
      EXPECT_EQ(74, r.exit_status);
      EXPECT_EQ("Error: cannot write to standard output: File too large\n", r.err);
      EXPECT_TRUE(BytesEqual(report.substr(0, limit), r.out));
    }
  }
}

// Under a limit on its address space, a run either ends as usual or ends
// with one line and a status of its own after what it had printed, never by
// a signal. The memory a run needs moves with the build, so the limit climbs
// in steps from where the C library cannot even start the program (which
// ends it by a signal before any of its code runs) to where the longest
// invoice number fits.
TEST(OutsideFaultsE2eTest, RunningOutOfMemoryEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit here allows";
#endif
  const std::string longest(kLongestArgument, 'Z');
  struct Case {
    Args args;
    std::string header;  // printed before the invoice is built
  };
  const Case cases[] = {
      {{"compile", "-i", longest},
       "\n📄 Compiling Sub-Millisecond Tax Invoice " + longest + "...\n"},
      {{"einvoice", "-i", longest},
       "\n🏛️ Generating Government-Compliant E-Invoice Ack for " + longest + "...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    // The acknowledgement's time of day is the one part that differs.
    const std::string report = without_timestamp(run_kestrelle(c.args).out);
    ASSERT_TRUE(report.starts_with(c.header));
    bool started = false;
    bool kept_header = false;
    bool finished = false;
    for (int kib = 1024; kib <= 4096 && !finished; kib += 64) {
      SCOPED_TRACE(std::to_string(kib) + " KiB");
      const ProcessResult r = run_limited("--as=" + std::to_string(kib * 1024), c.args);
      const std::string out = without_timestamp(r.out);
      if (!started && out.empty() && r.err.find("Error: ") == std::string::npos) continue;
      started = true;
      EXPECT_EQ(0, r.signal);
      finished = r.exit_status == 0;
      if (finished) {
        EXPECT_EQ("", r.err);
        EXPECT_TRUE(report == out) << out.size() << " bytes of " << report.size();
      } else {
        EXPECT_EQ(71, r.exit_status);
        EXPECT_EQ("Error: out of memory\n", r.err);
        EXPECT_TRUE(report.starts_with(out)) << out.size() << " bytes of " << report.size();
        kept_header = kept_header || out.starts_with(c.header);
      }
    }
    EXPECT_TRUE(kept_header);
    EXPECT_TRUE(finished);
  }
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

std::string route_report(std::string_view buyer_state, std::string_view route,
                         std::string_view igst, std::string_view cgst_and_sgst,
                         std::string_view total) {
  std::string report = "\n🗺️ Routing Place of Supply (POS) to State Code ";
  report.append(buyer_state).append("...\n Interstate Route : ").append(route);
  report.append("\n IGST Amount  : INR ").append(igst);
  report.append("\n CGST Amount  : INR ").append(cgst_and_sgst);
  report.append("\n SGST Amount  : INR ").append(cgst_and_sgst);
  report.append("\n Total GST    : INR ").append(total).append("\n");
  return report;
}

// The same edge values through the float options of `einvoice` and
// `pos-route`, each option on its own with the others at their defaults.
//
// The total of `einvoice` shows only in the acknowledgement number: its
// assessable share (x 0.8475) truncated, where NaN, zero, negatives and the
// smallest subnormal (whose share rounds back to itself) give 0 and the base
// 112233445566, and anything of 2^64 or more gives the largest number.
//
// `pos-route` prices 100000 at 18 % by default. Interstate (buyer 27) the
// IGST is value x rate / 100 x 100, rounded to paise; intrastate (buyer 07)
// CGST and SGST are the same with half the rate, and their sum is the total.
// NaN and the infinities go through unchanged, 1e308 times 18, 9 or 100000
// overflows to infinity, and the products with a subnormal are rounded to a
// zero that keeps the sign of the value, which is printed as it is.
TEST(OutsideFaultsE2eTest, FloatValuesAtTheEdgesThroughEinvoiceAndPosRoute) {
  struct Case {
    std::string value;
    std::string_view ack_no;
    std::string_view tax;  // each tax that applies and the total, on every run
  };
  const Case cases[] = {
      {"nan", "112233445566", "NaN"},
      {"-nan", "112233445566", "NaN"},
      {"inf", "18446744073709551615", "inf"},
      {"-inf", "112233445566", "-inf"},
      {"1e308", "18446744073709551615", "inf"},
      {"-1e308", "112233445566", "-inf"},
      {"-0", "112233445566", "-0.00"},
      // Half the smallest subnormal rate is a tie that rounds to +0.
      {"4.9e-324", "112233445566", "0.00"},
      {"-4.9e-324", "112233445566", "-0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    struct Run {
      Args args;
      std::string expected_out;
    };
    const Run runs[] = {
        {{"einvoice", "--total=" + c.value},
         einvoice_report("INV-2026-0001", c.ack_no, kDefaultIrn, kDefaultQrShown)},
        {{"pos-route", "--taxable-value=" + c.value},
         route_report("27", "INTERSTATE IGST", c.tax, "0.00", c.tax)},
        {{"pos-route", "--taxable-value=" + c.value, "-b", "07"},
         route_report("07", "INTRASTATE CGST+SGST", "0.00", c.tax, c.tax)},
        {{"pos-route", "--gst-rate=" + c.value},
         route_report("27", "INTERSTATE IGST", c.tax, "0.00", c.tax)},
        {{"pos-route", "--gst-rate=" + c.value, "-b", "07"},
         route_report("07", "INTRASTATE CGST+SGST", "0.00", c.tax, c.tax)},
    };
    for (const Run& run : runs) {
      SCOPED_TRACE(describe(run.args));
      const ProcessResult r = run_kestrelle(run.args);
      EXPECT_EQ(0, r.exit_status);
      EXPECT_EQ("", r.err);
      EXPECT_TRUE(BytesEqual(run.expected_out, without_timestamp(r.out)));
    }
  }
}

}  // namespace
