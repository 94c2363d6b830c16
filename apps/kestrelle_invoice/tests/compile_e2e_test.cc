#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invoice/pdf_test_support.h"
#include "process.h"

namespace {

TEST(CompileE2e, PrintsTheReport) {
  struct Case {
    std::string expected_out;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {join_lines({
           "",
           "📄 Compiling Sub-Millisecond Tax Invoice INV-2026-0001...",
           " Invoice No         : INV-2026-0001",
           " Taxable Subtotal   : INR 150000.00",
           " Grand Total (with Tax): INR 177000.00",
           " Native PDF Bytes   : 1532 bytes generated in <1ms",
           " PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)",
       }),
       {"compile"}},
      {join_lines({
           "",
           "📄 Compiling Sub-Millisecond Tax Invoice INV-2026-0001...",
           " Invoice No         : INV-2026-0001",
           " Taxable Subtotal   : INR 0.00",
           " Grand Total (with Tax): INR 0.00",
           " Native PDF Bytes   : 1514 bytes generated in <1ms",
           " PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)",
       }),
       {"compile", "--amount=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult result = run_kestrelle(c.args);
    EXPECT_TRUE(BytesEqual(c.expected_out, result.out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace
