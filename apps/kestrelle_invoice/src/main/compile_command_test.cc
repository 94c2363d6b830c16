#include <gtest/gtest.h>

#include <string>

#include "app_run.h"
#include "compile_test_support.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"
#include "main/console.h"
#include "text_test_support.h"

using test_support::BytesEqual;
using test_support::compile_report;
using test_support::RunsQuietlyTo;

namespace gateway_rows {

using gateway::EngineError;
using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using base::TextOut;

namespace {

TEST(CompileCommand, ReportsTheBuiltInvoice) {
  struct Case {
    std::string expected;
    std::string_view invoice_no;
    double amount;
  };
  const Case cases[] = {
      {compile_report("INV-2026-0001", "INR 150000.00", "INR 177000.00", 1532), "INV-2026-0001",
       150000},
      {compile_report("INV-2026-0001", "INR 0.00", "INR 0.00", 1514), "INV-2026-0001", 0},
      // The report shows the number as given; only the PDF escapes it.
      {compile_report("A\\B(C", "INR 295000.00", "INR 348100.00", 1526), "A\\B(C", 295000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    GatewayEngine engine = make_gateway_engine();
    TextOut out;
    std::optional<EngineError> error = run_compile_command(engine, c.invoice_no, c.amount, out);
    EXPECT_FALSE(error) << error->message;
    EXPECT_TRUE(BytesEqual(c.expected, out.str()));
    EXPECT_EQ(engine.invoices_compiled, 1u);
  }
}

// A command line cannot carry a megabyte in one argument, but nothing in the
// command's path may assume a short number either.
TEST(CompileCommand, EchoesAMegabyteInvoiceNumberAndRendersItWhole) {
  constexpr std::size_t kMegabyte = 1024 * 1024;
  struct Case {
    char fill;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      // The default 1532 bytes with the megabyte in place of the 13 bytes of
      // "INV-2026-0001"; the stream length (980) and the cross-reference
      // offset (1348) take four and three more digits.
      {'A', 1050102},
      // The same with every byte escaped: the megabyte twice over.
      {'(', 2098678},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fill);
    const std::string invoice_no(kMegabyte, c.fill);
    GatewayEngine engine = make_gateway_engine();
    TextOut out;
    std::optional<EngineError> error = run_compile_command(engine, invoice_no, 150000, out);
    EXPECT_FALSE(error) << error->message;
    const std::string expected =
        compile_report(invoice_no, "INR 150000.00", "INR 177000.00", c.pdf_size);
    EXPECT_TRUE(out.str() == expected) << "the report differs; its size is " << out.str().size();
  }
}

// Values at the edges of the double range, given on the command line, flow
// through the invoice arithmetic unchanged in kind: NaN stays NaN,
// infinities stay infinite, and the scaling by 100 that rounds to paise
// turns 1e308 into infinity. A total that is not positive shows as the
// CGST/SGST pair in the PDF (7 bytes longer than the IGST line), and every
// amount printed shorter than the default's shortens the 1532-byte document
// by as much.
TEST(CompileCommand, AmountsAtTheEdgesOfTheDoubleRange) {
  struct Case {
    std::string amount;
    std::string subtotal;
    std::string grand_total;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      // "NaN" for the rate, taxable value, line total, subtotal and grand
      // total (6 bytes shorter each), and the CGST/SGST pair.
      {"nan", "INR NaN", "INR NaN", 1509},
      {"-NaN", "INR NaN", "INR NaN", 1509},
      // "inf" for the same five (6 bytes shorter each) and the IGST (5).
      {"inf", "INR inf", "INR inf", 1497},
      // "-inf" for the three line figures (15 in all), subtotal and grand
      // total (5 each), and the CGST/SGST pair.
      {"-inf", "INR -inf", "INR -inf", 1514},
      // The rate with all its 309 digits (303 longer), everything computed
      // from it "inf" (29 shorter), and a fourth digit in the stream length.
      {"1e308", "INR inf", "INR inf", 1807},
      // The same negative: the rate 304 longer, the rest "-inf" (20
      // shorter), the CGST/SGST pair, and the stream length's fourth digit.
      {"-1e308", "INR -inf", "INR -inf", 1824},
      // Rate and taxable value "-0.00" (4 shorter each), line total,
      // subtotal and grand total "0.00" (5 each), and the CGST/SGST pair:
      // adding the +0.0 of the CGST column gives positive zero.
      {"-0", "INR 0.00", "INR 0.00", 1516},
      // The smallest subnormal rounds to nothing, like an amount of 0.
      {"4.9e-324", "INR 0.00", "INR 0.00", 1514},
      {"-4.9e-324", "INR 0.00", "INR 0.00", 1516},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    EXPECT_TRUE(
        RunsQuietlyTo({"compile", "--amount=" + c.amount},
                      compile_report("INV-2026-0001", c.subtotal, c.grand_total, c.pdf_size)));
  }
}

}  // namespace

}  // namespace gateway_rows
