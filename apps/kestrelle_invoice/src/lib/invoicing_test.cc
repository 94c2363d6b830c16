/*
 * Tests build_invoice. Each line must be priced to whole paise with halves rounded away from zero,
 * and the totals must be plain sums of those rounded amounts in line order. All tax must be booked
 * as IGST, and the engine's counter may rise only on success. Each test starts from a fresh
 * make_gateway_engine and checks that the returned bytes form a well-formed PDF.
 */
#include "lib/invoicing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "invoice/pdf_writer.h"
#include "lib/samples.h"
#include "pdf_test_support.h"
#include "text/number_format.h"

using test_support::IsWellFormedPdf;

namespace gateway {

using namespace invoice;

using text::format_fixed;

namespace {

// A NaN rate passes through round_to_paise and every sum unchanged, so each amount is expected to
// show as "NaN".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ties the five Party members into a tuple of references, so one EXPECT_EQ compares two parties
// member by member without relying on any equality operator of Party.
auto fields(const Party& p) { return std::tie(p.name, p.gstin, p.address, p.state, p.state_code); }

// `found` shows as `expected` with two decimals and, when finite, is exactly
// the double nearest that many paise: a rounded amount carries no residue.
::testing::AssertionResult IsPaise(double found, std::string_view expected) {
  // The text check comes first. format_fixed rounds for display, so a value a hair away from whole
  // paise can still pass here.
  const std::string shown = format_fixed(found, 2);
  if (shown != expected) {
    return ::testing::AssertionFailure() << "shows " << shown << ", expected " << expected;
  }
  // stod of the expected text gives the double nearest that many paise. For example, "2.68" parses
  // to the same double as 268.0 / 100, which is the result of round(267.5) / 100. NaN equals
  // nothing, so it is checked only through its text.
  if (std::isfinite(found) && found != std::stod(std::string(expected))) {
    return ::testing::AssertionFailure()
           << format_fixed(found, 20) << " is not a whole number of paise";
  }
  return ::testing::AssertionSuccess();
}

// Each case is one item on one line. Example: 99.99 at 18% gives a tax of 17.9982, which scales to
// 1799.82 and rounds to 1800, so the tax is 18.00.
TEST(BuildInvoice, PricesEachLineToPaise) {
  struct Case {
    std::string_view taxable_value;
    std::string_view igst;
    std::string_view total;
    double quantity;
    double rate;
    double gst_rate;
  };
  const Case cases[] = {
      {"150000.00", "27000.00", "177000.00", 1, 150000, 18},
      {"99.99", "18.00", "117.99", 1, 99.99, 18},
      // 12.5 paise is a true tie and goes away from zero, either side of it.
      {"0.13", "0.02", "0.15", 1, 0.125, 18},
      {"-0.13", "-0.02", "-0.15", 1, -0.125, 18},
      // The double nearest 1.005 lies below the half.
      {"1.00", "0.18", "1.18", 1, 1.005, 18},
      // 2.675 is stored below the half, but 2.675 * 100 rounds up to 267.5.
      {"2.68", "0.48", "3.16", 1, 2.675, 18},
      {"0.00", "0.00", "0.00", 1, 0.001, 18},
      {"0.00", "0.00", "0.00", 1, 0, 18},
      // 333.335 * 3 lands just below 1000.005; scaling before multiplying
      // would land above it.
      {"1000.00", "180.00", "1180.00", 3, 333.335, 18},
      // 5 * 2.9 evaluates to exactly 14.5, a tie that would round up; taking
      // the rupees first and scaling back lands just below it: 14 paise.
      {"2.90", "0.14", "3.04", 1, 2.9, 5},
      // A quarter paisa of tax rounds to nothing.
      {"0.05", "0.00", "0.05", 1, 0.05, 5},
      {"25.00", "3.00", "28.00", 2.5, 10, 12},
      {"NaN", "NaN", "NaN", 1, kNaN, 18},
  };
  // A fresh engine for each case, so the supplier and the counter always start from
  // make_gateway_engine.
  for (const Case& c : cases) {
    // Labels a failure with the inputs, because the expected strings alone repeat (two cases
    // expect all "0.00").
    SCOPED_TRACE(::testing::Message() << c.quantity << " x " << c.rate << " at " << c.gst_rate);
    GatewayEngine engine = make_gateway_engine();
    Expected<CompiledInvoice> compiled = build_invoice(engine, "INV-1", sample_buyer(),
                                                       {{.description = "Item",
                                                         .hsn = "9983",
                                                         .quantity = c.quantity,
                                                         .rate = c.rate,
                                                         .gst_rate = c.gst_rate}});
    ASSERT_TRUE(compiled);
    ASSERT_EQ(compiled->invoice.lines.size(), 1u);
    const InvoiceLine& line = compiled->invoice.lines[0];
    EXPECT_TRUE(IsPaise(line.taxable_value, c.taxable_value));
    EXPECT_TRUE(IsPaise(line.igst, c.igst));
    // The line total is a sum of rounded amounts and is not rounded itself, so only its text is
    // compared, not its exact double.
    EXPECT_EQ(format_fixed(line.total, 2), c.total);
    EXPECT_EQ(line.cgst, 0.0);
    EXPECT_EQ(line.sgst, 0.0);
    EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
  }
}

TEST(BuildInvoice, TotalsAreUnroundedSumsInLineOrder) {
  GatewayEngine engine = make_gateway_engine();
  Expected<CompiledInvoice> compiled = build_invoice(
      engine, "INV-3", sample_buyer(),
      {{.description = "First", .hsn = "9983", .quantity = 3, .rate = 333.335, .gst_rate = 18},
       {.description = "Second", .hsn = "8471", .quantity = 2.5, .rate = 10.0, .gst_rate = 12},
       {.description = "Third", .hsn = "4820", .quantity = 1, .rate = 0.05, .gst_rate = 5}});
  ASSERT_TRUE(compiled);
  const Invoice& invoice = compiled->invoice;
  ASSERT_EQ(invoice.lines.size(), 3u);
  EXPECT_EQ(invoice.lines[0].description, "First");
  EXPECT_EQ(invoice.lines[1].description, "Second");
  EXPECT_EQ(invoice.lines[2].description, "Third");

  EXPECT_EQ(format_fixed(invoice.taxable_subtotal, 2), "1025.05");
  EXPECT_EQ(format_fixed(invoice.total_igst, 2), "183.00");
  EXPECT_EQ(format_fixed(invoice.grand_total, 2), "1208.05");
  // Exact equality with the same additions in the same left-to-right order; another grouping could
  // change the last bit.
  EXPECT_EQ(invoice.taxable_subtotal, (1000.0 + 25.0) + 0.05);
  EXPECT_EQ(invoice.total_igst, (180.0 + 3.0) + 0.0);
  // grand_total also adds CGST and SGST, but both are 0.0, and adding zero leaves a double
  // unchanged.
  EXPECT_EQ(invoice.grand_total, invoice.taxable_subtotal + invoice.total_igst);
  EXPECT_EQ(invoice.total_cgst, 0.0);
  EXPECT_EQ(invoice.total_sgst, 0.0);
  EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
}

// 0.1 + 0.02 and 0.1 + 0.2 are not whole paise in binary; rounding the sums
// again would hide that and change totals on a boundary further along.
TEST(BuildInvoice, SumsOfRoundedAmountsAreNotRoundedAgain) {
  GatewayEngine engine = make_gateway_engine();
  Expected<CompiledInvoice> compiled = build_invoice(
      engine, "INV-4", sample_buyer(),
      {{.description = "Taxed", .hsn = "9983", .quantity = 1, .rate = 0.1, .gst_rate = 18},
       {.description = "Exempt", .hsn = "0401", .quantity = 1, .rate = 0.2, .gst_rate = 0}});
  ASSERT_TRUE(compiled);
  const Invoice& invoice = compiled->invoice;
  // 0.1 + 0.02 in binary differs from the double nearest 0.12, so this pair proves the line total
  // was not rounded again.
  EXPECT_EQ(invoice.lines[0].total, 0.1 + 0.02);
  EXPECT_NE(invoice.lines[0].total, 0.12);
  EXPECT_EQ(invoice.taxable_subtotal, 0.1 + 0.2);
  EXPECT_NE(invoice.taxable_subtotal, 0.3);
  // 18% of 0.1 is 0.018, which rounds to 0.02; the exempt line adds 0.0, so the IGST total is
  // exactly 0.02.
  EXPECT_EQ(invoice.total_igst, 0.02);
  EXPECT_EQ(invoice.grand_total, (0.1 + 0.2) + 0.02);
  EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
}

TEST(BuildInvoice, FillsTheRecordsAndRendersThem) {
  GatewayEngine engine = make_gateway_engine();
  Expected<CompiledInvoice> compiled =
      build_invoice(engine, "INV-2026-0001", sample_buyer(),
                    {{.description = "Enterprise Kestrelle Server License",
                      .hsn = "9983",
                      .quantity = 1.0,
                      .rate = 150000.0,
                      .gst_rate = 18.0}});
  ASSERT_TRUE(compiled);
  const Invoice& invoice = compiled->invoice;
  EXPECT_EQ(invoice.invoice_no, "INV-2026-0001");
  // The fixed kInvoiceDate, whatever the day the test runs.
  EXPECT_EQ(invoice.invoice_date, "2026-11-06");
  EXPECT_EQ(fields(invoice.supplier), fields(engine.supplier));
  EXPECT_EQ(fields(invoice.buyer), fields(sample_buyer()));
  ASSERT_EQ(invoice.lines.size(), 1u);
  const InvoiceLine& line = invoice.lines[0];
  EXPECT_EQ(line.description, "Enterprise Kestrelle Server License");
  EXPECT_EQ(line.hsn, "9983");
  EXPECT_EQ(line.quantity, 1.0);
  EXPECT_EQ(line.rate, 150000.0);
  EXPECT_EQ(line.gst_rate, 18.0);

  // The stored PDF must equal a fresh render of the returned invoice, so the document depends only
  // on that record.
  EXPECT_EQ(compiled->pdf, render_pdf(invoice));
  // Pins the document size for this one invoice, so any change in its rendering shows here.
  EXPECT_EQ(compiled->pdf.size(), 1532u);
  EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
}

// Tax is booked as IGST even inside one state; the split by place of supply
// is not the invoice's concern.
TEST(BuildInvoice, SameStateBuyerStillPaysIgst) {
  GatewayEngine engine = make_gateway_engine();
  Party buyer = sample_buyer();
  buyer.state = "Delhi";
  // The supplier's own state code: the case where splitting by place of supply would give CGST and
  // SGST.
  buyer.state_code = engine.supplier.state_code;
  Expected<CompiledInvoice> compiled = build_invoice(
      engine, "INV-7", buyer,
      {{.description = "Item", .hsn = "9983", .quantity = 1, .rate = 1000, .gst_rate = 18}});
  ASSERT_TRUE(compiled);
  // 18% of 1000 is exactly 180, and all of it is booked as IGST.
  EXPECT_EQ(compiled->invoice.lines[0].igst, 180.0);
  EXPECT_EQ(compiled->invoice.lines[0].cgst, 0.0);
  EXPECT_EQ(compiled->invoice.lines[0].sgst, 0.0);
  EXPECT_EQ(compiled->invoice.total_igst, 180.0);
  EXPECT_EQ(compiled->invoice.total_cgst, 0.0);
  EXPECT_EQ(compiled->invoice.total_sgst, 0.0);
  EXPECT_TRUE(IsWellFormedPdf(compiled->pdf));
}

TEST(BuildInvoice, CountsSuccessfulBuildsOnly) {
  GatewayEngine engine = make_gateway_engine();
  const std::vector<LineItem> one_item = {
      {.description = "Item", .hsn = "9983", .quantity = 1, .rate = 1, .gst_rate = 18}};

  // An empty item list fails before anything is built, so the counter stays at 0.
  Expected<CompiledInvoice> empty = build_invoice(engine, "INV-0", sample_buyer(), {});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "Cannot generate invoice with zero line items");
  EXPECT_EQ(engine.invoices_compiled, 0u);

  ASSERT_TRUE(build_invoice(engine, "INV-1", sample_buyer(), one_item));
  EXPECT_EQ(engine.invoices_compiled, 1u);
  ASSERT_TRUE(build_invoice(engine, "INV-2", sample_buyer(), one_item));
  EXPECT_EQ(engine.invoices_compiled, 2u);

  // A failure after two successes leaves the count at 2; failures never touch it.
  ASSERT_FALSE(build_invoice(engine, "INV-3", sample_buyer(), {}));
  EXPECT_EQ(engine.invoices_compiled, 2u);
}

}  // namespace

}  // namespace gateway
