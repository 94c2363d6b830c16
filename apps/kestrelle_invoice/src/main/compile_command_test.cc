#include <gtest/gtest.h>

#include <string>

#include "text_test_support.h"
#include "lib/gateway_engine.h"
#include "main/commands.h"
#include "compile_test_support.h"
#include "main/console.h"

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
  // The number takes the place of the 13 bytes of "INV-2026-0001" in the
  // default 1532-byte document, twice over when every byte needs escaping;
  // the stream length (980) and the cross-reference offset (1348) then take
  // four and three more digits.
  struct Case {
    char fill;
    std::size_t pdf_size;
  };
  const Case cases[] = {
      {'A', 1532 - 13 + kMegabyte + 4 + 3},
      {'(', 1532 - 13 + 2 * kMegabyte + 4 + 3},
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

}  // namespace
