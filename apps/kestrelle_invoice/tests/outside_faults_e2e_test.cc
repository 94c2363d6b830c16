// Whole-program tests of what the program meets from outside: standard output
// that cannot be taken or takes its time, standard input that never ends,
// limits on memory and file size, and the longest argument the system passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ack_timestamp_mask.h"
#include "app_run.h"
#include "compile_test_support.h"
#include "einvoice_test_support.h"
#include "main/invoice_program.h"
#include "process.h"
#include "text_test_support.h"

namespace test_support {

using gateway_rows::invoice_program;

using frontend::command_rows;
using frontend::OperationRow;

namespace {

using Args = std::vector<std::string>;

// One run of every command of the table, with its defaults and with --help,
// of the program's help, and of values that take other paths through the
// reports.
std::vector<Args> every_report() {
  std::vector<Args> runs = {{}, {"--help"}, {"help", "compile"}, {"help", "demo"}};
  for (const OperationRow* command : command_rows(invoice_program())) {
    runs.push_back({std::string(command->command)});
    runs.push_back({std::string(command->command), "--help"});
  }
  runs.insert(runs.end(), {
                              {"compile", "-a", "nan"},
                              {"einvoice", "-i", "", "--total=-inf"},
                              {"hsn", "-q", ""},
                              {"pos-route", "-b", "07", "-g", "nan"},
                              {"pos-route", "-h"},
                          });
  return runs;
}

// A reader that is gone or a disk that is full must end the run with a
// non-zero status and one line of explanation naming the cause, never a
// crash or a hang. Standard input stays open and silent throughout: a
// command that waited on it would never end.
TEST(OutsideFaultsE2eTest, UnwritableStandardOutputIsReportedOnce) {
  for (const UnwritableOutput& c : kUnwritableOutputs) {
    ProcessOptions options;
    options.stdout_mode = c.mode;
    options.stdin_mode = StdinMode::kHeldOpen;
    for (const Args& args : every_report()) {
      SCOPED_TRACE(describe_args(args));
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
  struct Case {
    char fill;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      // The default 1532 bytes with the number in place of the 13 bytes of
      // "INV-2026-0001"; the stream length (980) and the cross-reference
      // offset (1348) take three and two more digits.
      {'7', 132595},
      // The same with every byte an unbalanced parenthesis, escaped: the
      // number twice over.
      {')', 263666},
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
  for (const Args& args : every_report()) {
    SCOPED_TRACE(describe_args(args));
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
// invoice number fits. A dynamically linked program needs its shared
// libraries mapped before any of its code runs, megabytes more than the
// static one, so the climb first finds in coarse steps the limit under which
// the program cannot start and goes on from there in fine ones.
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
    const auto run_within = [&](int kib) {
      return run_limited("--as=" + std::to_string(kib * 1024), c.args);
    };
    const auto ran = [](const ProcessResult& r) {
      return !r.out.empty() || r.err.find("Error: ") != std::string::npos;
    };
    int start_kib = 1024;
    while (start_kib < 256 * 1024 && !ran(run_within(start_kib + 1024))) start_kib += 1024;
    bool started = false;
    bool kept_header = false;
    bool finished = false;
    for (int kib = start_kib; kib <= start_kib + 3072 && !finished; kib += 64) {
      SCOPED_TRACE(std::to_string(kib) + " KiB");
      const ProcessResult r = run_within(kib);
      const std::string out = without_timestamp(r.out);
      if (!started && !ran(r)) continue;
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

}  // namespace

}  // namespace test_support
