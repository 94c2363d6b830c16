#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "invoice/pdf_test_support.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"

namespace {

TEST(CompileCommand, ReportsTheBuiltInvoice) {
  struct Case {
    std::string expected;
    std::string_view invoice_no;
    double amount;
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
       "INV-2026-0001", 150000},
      {join_lines({
           "",
           "📄 Compiling Sub-Millisecond Tax Invoice INV-2026-0001...",
           " Invoice No         : INV-2026-0001",
           " Taxable Subtotal   : INR 0.00",
           " Grand Total (with Tax): INR 0.00",
           " Native PDF Bytes   : 1514 bytes generated in <1ms",
           " PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)",
       }),
       "INV-2026-0001", 0},
      // The report shows the number as given; only the PDF escapes it.
      {join_lines({
           "",
           "📄 Compiling Sub-Millisecond Tax Invoice A\\B(C...",
           " Invoice No         : A\\B(C",
           " Taxable Subtotal   : INR 295000.00",
           " Grand Total (with Tax): INR 348100.00",
           " Native PDF Bytes   : 1526 bytes generated in <1ms",
           " PDF Magic Bytes    : %PDF- (Valid PDF 1.4+ Header)",
       }),
       "A\\B(C", 295000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    GatewayEngine engine = make_gateway_engine();
    std::ostringstream out;
    std::optional<EngineError> error = run_compile_command(engine, c.invoice_no, c.amount, out);
    EXPECT_FALSE(error) << error->message;
    EXPECT_TRUE(BytesEqual(c.expected, out.str()));
    EXPECT_EQ(engine.invoices_compiled, 1u);
  }
}

}  // namespace
