/*
 * Tests the invoice PDF renderer byte for byte. The default invoice is compared whole, including
 * every cross-reference offset, and the other tests each vary one input and check the stream text,
 * the sizes and the structure. compile_invoice builds the baseline invoice with any number of
 * identical licence lines, and each test edits a copy of it. Every test also runs IsWellFormedPdf,
 * so a change that shifts bytes without moving the offsets fails even when the searched text
 * matches.
 */
#include "invoice/pdf_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf_test_support.h"
#include "text_test_support.h"

using test_support::as_text;
using test_support::BytesEqual;
using test_support::content_stream;
using test_support::IsWellFormedPdf;
using test_support::join_lines;
using test_support::shown_texts;
using test_support::xref_offsets;

namespace invoice {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The renderer's separator row without its line feed: 80 dashes in a literal string.
const std::string kSeparator = "(" + std::string(80, '-') + ") Tj";

Party gateway_supplier() {
  return {.name = "Veldmoran Kestrelle Enterprise Ltd",
          .gstin = "07AAAAA0000A1Z5",
          .address = "Plot 42, Kestrelle Tech Park, New Delhi 110001",
          .state = "Delhi",
          .state_code = "07"};
}

// A line of `rate` at 18 %, priced as the invoice builder prices it.
InvoiceLine licence_line(double rate) {
  // Only igst carries tax; cgst and sgst keep their zero defaults. The row prints rate, taxable
  // value and total, never igst.
  return {.description = "Enterprise Kestrelle Server License",
          .hsn = "9983",
          .quantity = 1.0,
          .rate = rate,
          .gst_rate = 18.0,
          .taxable_value = rate,
          .igst = rate * 0.18,
          .total = rate * 1.18};
}

// The invoice the compile command builds with its default options, with
// `line_count` copies of its one line.
Invoice compile_invoice(int line_count = 1) {
  Invoice invoice{.invoice_no = "INV-2026-0001",
                  .invoice_date = "2026-11-06",
                  .supplier = gateway_supplier(),
                  .buyer = {.name = "Apex Global Logistics Ltd",
                            .gstin = "27BBBBB1111B1Z2",
                            .address = "Bandra Kurla Complex, Mumbai 400051",
                            .state = "Maharashtra",
                            .state_code = "27"},
                  .lines = {}};
  // Totals grow with the count: 150000 taxable, 27000 IGST and 177000 grand total per line,
  // matching licence_line(150000.0) at 18 %.
  for (int i = 0; i < line_count; ++i) invoice.lines.push_back(licence_line(150000.0));
  invoice.taxable_subtotal = 150000.0 * line_count;
  invoice.total_igst = 27000.0 * line_count;
  invoice.grand_total = 177000.0 * line_count;
  return invoice;
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

TEST(RenderPdf, DefaultInvoiceIsByteExact) {
  const std::vector<std::uint8_t> pdf = render_pdf(compile_invoice());
  // The header line and the comment line of four high bytes take 9 and 6 bytes, so object 1 starts
  // at 15. Object 4 starts at 247; its 8-byte header, 18-byte dictionary line, 7-byte stream
  // keyword, 980 stream bytes, 11 bytes of line feed plus endstream and 7 of endobj total 1031,
  // putting object 5 at 1278.
  const std::string expected = join_lines({
      "%PDF-1.4",
      "%\xE2\xE3\xCF\xD3",
      "1 0 obj",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "endobj",
      "2 0 obj",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "endobj",
      "3 0 obj",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font "
      "<< /F1 5 0 R >> >> >>",
      "endobj",
      "4 0 obj",
      "<< /Length 980 >>",
      "stream",
      "BT",
      "/F1 16 Tf",
      "50 800 Td",
      "(TAX INVOICE - VELDMORAN KESTRELLE) Tj",
      "/F1 10 Tf",
      "0 -25 Td",
      "(Invoice No: INV-2026-0001) Tj",
      "0 -15 Td",
      "(Date: 2026-11-06) Tj",
      "0 -20 Td",
      "(Supplier: Veldmoran Kestrelle Enterprise Ltd | GSTIN: 07AAAAA0000A1Z5) Tj",
      "0 -15 Td",
      "(Buyer: Apex Global Logistics Ltd | GSTIN: 27BBBBB1111B1Z2) Tj",
      "0 -25 Td",
      kSeparator,
      "0 -15 Td",
      "(Item | HSN | Qty | Rate | Taxable | Total) Tj",
      "0 -15 Td",
      kSeparator,
      "0 -15 Td",
      "(Enterprise Kestrelle Server License | 9983 | 1 | INR 150000.00 | INR 150000.00 | INR "
      "177000.00) Tj",
      "0 -20 Td",
      kSeparator,
      "0 -15 Td",
      "(Subtotal: INR 150000.00) Tj",
      "0 -15 Td",
      "(IGST Total: INR 27000.00) Tj",
      "/F1 12 Tf",
      "0 -20 Td",
      "(GRAND TOTAL: INR 177000.00) Tj",
      "/F1 8 Tf",
      "0 -25 Td",
      "(Generated locally by Veldmoran Kestrelle POS & Invoicing Engine - Zero Cloud) Tj",
      "ET",
      "",
      "endstream",
      "endobj",
      "5 0 obj",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      "endobj",
      "xref",
      "0 6",
      "0000000000 65535 f ",
      "0000000015 00000 n ",
      "0000000064 00000 n ",
      "0000000121 00000 n ",
      "0000000247 00000 n ",
      "0000001278 00000 n ",
      "trailer",
      "<< /Size 6 /Root 1 0 R >>",
      "startxref",
      "1348",
      "%%EOF",
  });
  EXPECT_TRUE(BytesEqual(expected, as_text(pdf)));
  // Each cross-reference entry is ten digits, space, five digits, space, type, space and line
  // feed, 20 bytes. The section from xref to %%EOF is therefore 184 bytes, and 1348 + 184 = 1532.
  EXPECT_EQ(pdf.size(), 1532u);
  EXPECT_EQ(xref_offsets(pdf), (std::vector<std::size_t>{15, 64, 121, 247, 1278}));
  EXPECT_TRUE(IsWellFormedPdf(pdf));
}

TEST(RenderPdf, EachLineAddsOneRowToTheStream) {
  struct Case {
    std::size_t stream_length;
    std::size_t file_size;
    int lines;
  };
  // Past a thousand bytes the /Length gains a digit, and past 4096 bytes the
  // output outgrows its first reservation; the offsets must follow both.
  const Case cases[] = {
      {980, 1532, 1},
      // One more row of 109 bytes; the /Length takes a fourth digit.
      {1089, 1642, 2},
      // 99 more rows of 109 bytes, and each of the three totals two digits
      // longer; the /Length takes a fifth digit and the cross-reference
      // offset a fifth.
      {11777, 12332, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::vector<std::uint8_t> pdf = render_pdf(compile_invoice(c.lines));
    EXPECT_EQ(content_stream(pdf).size(), c.stream_length);
    // From 1 to 2 lines the file grows by 110 bytes: 109 for the row and one for the longer
    // /Length. The table offsets are fixed-width, so only startxref can lengthen.
    EXPECT_EQ(pdf.size(), c.file_size);
    EXPECT_TRUE(IsWellFormedPdf(pdf));
  }
}

TEST(RenderPdf, DemoInvoiceSize) {
  // The stream is 14 bytes shorter than the default one. The number is 1 shorter, the buyer name 3
  // shorter, this 16-character buyer GSTIN 1 longer and the description 11 shorter; every amount
  // keeps its width.
  Invoice invoice{.invoice_no = "DEMO-INV-001",
                  .invoice_date = "2026-11-06",
                  .supplier = gateway_supplier(),
                  .buyer = {.name = "Tally Replacement Corp",
                            .gstin = "27CCCCCC2222C1Z8",
                            .address = "Nariman Point, Mumbai 400021",
                            .state = "Maharashtra",
                            .state_code = "27"},
                  .lines = {{.description = "Kestrelle Invoicing Core",
                             .hsn = "9983",
                             .quantity = 1.0,
                             .rate = 250000.0,
                             .gst_rate = 18.0,
                             .taxable_value = 250000.0,
                             .igst = 45000.0,
                             .total = 295000.0}},
                  .taxable_subtotal = 250000.0,
                  .total_igst = 45000.0,
                  .grand_total = 295000.0};
  const std::vector<std::uint8_t> pdf = render_pdf(invoice);
  // The file and startxref drop by the same 14 bytes: 1532 − 14 = 1518 and 1348 − 14 = 1334.
  EXPECT_EQ(pdf.size(), 1518u);
  EXPECT_EQ(content_stream(pdf).size(), 966u);
  EXPECT_TRUE(as_text(pdf).ends_with("startxref\n1334\n%%EOF\n"));
  EXPECT_TRUE(IsWellFormedPdf(pdf));
}

TEST(RenderPdf, TaxLineIsIgstOnlyWhenIgstIsPositive) {
  struct Case {
    std::string_view tax_line;
    double total_igst;
    double total_cgst;
    double total_sgst;
  };
  // The branch tests total_igst > 0.0. The value 0.001 passes yet rounds to 0.00, while −0.0, −18
  // and NaN all fail the comparison and show the CGST/SGST pair.
  const Case cases[] = {
      {"(IGST Total: INR 27000.00) Tj", 27000.0, 0.0, 0.0},
      // Positive, even though it shows as zero paise.
      {"(IGST Total: INR 0.00) Tj", 0.001, 0.0, 0.0},
      {"(CGST: INR 0.00 | SGST: INR 0.00) Tj", 0.0, 0.0, 0.0},
      {"(CGST: INR 0.00 | SGST: INR 0.00) Tj", -0.0, 0.0, 0.0},
      {"(CGST: INR 0.00 | SGST: INR 0.00) Tj", -18.0, 0.0, 0.0},
      {"(CGST: INR 0.00 | SGST: INR 0.00) Tj", kNaN, 0.0, 0.0},
      {"(CGST: INR 1.50 | SGST: INR 2.25) Tj", 0.0, 1.5, 2.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total_igst);
    Invoice invoice = compile_invoice();
    invoice.total_igst = c.total_igst;
    invoice.total_cgst = c.total_cgst;
    invoice.total_sgst = c.total_sgst;
    const std::vector<std::uint8_t> pdf = render_pdf(invoice);
    const std::string_view stream = content_stream(pdf);
    // The pattern pins the tax line between the subtotal and the grand-total font change, so
    // exactly one of the two forms must sit there.
    EXPECT_TRUE(contains(stream, "(Subtotal: INR 150000.00) Tj\n0 -15 Td\n" +
                                     std::string(c.tax_line) + "\n/F1 12 Tf\n"))
        << stream;
    EXPECT_TRUE(IsWellFormedPdf(pdf));
  }
}

TEST(RenderPdf, LineRowFormatsQuantityWholeAndMoneyInPaise) {
  struct Case {
    std::string_view row;
    double quantity;
    double rate;
    double taxable_value;
    double total;
  };
  // Both roundings go to the even neighbour on an exact tie.
  const Case cases[] = {
      {"(D | H | 1 | INR 1.00 | INR 1.00 | INR 1.18) Tj", 1.0, 1.0, 1.0, 1.18},
      {"(D | H | 2 | INR 10.00 | INR 25.00 | INR 28.00) Tj", 2.5, 10.0, 25.0, 28.0},
      {"(D | H | 4 | INR 0.12 | INR 0.38 | INR 0.15) Tj", 3.5, 0.125, 0.375, 0.15},
      {"(D | H | 0 | INR 0.00 | INR 0.00 | INR 0.00) Tj", 0.5, 0.0, 0.0, 0.0},
      {"(D | H | -2 | INR -3.50 | INR 7.00 | INR -1.00) Tj", -1.5, -3.5, 7.0, -1.0},
      // Just below the tie the exact value decides: 1.005 and 0.995 are
      // stored below their halves.
      {"(D | H | 1 | INR 1.00 | INR 0.99 | INR 1.00) Tj", std::nextafter(1.5, 0.0), 1.005, 0.995,
       1.0},
      {"(D | H | NaN | INR NaN | INR inf | INR -inf) Tj", kNaN, kNaN, kInf, -kInf},
  };
  // Ties traced: quantity 2.5 goes to 2, 3.5 to 4, 0.5 to 0 and −1.5 to −2. Money 0.125 goes to
  // 0.12 and 0.375 to 0.38.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Invoice invoice = compile_invoice();
    // Only the fields the row prints are set; gst_rate and the tax fields stay zero.
    invoice.lines = {{.description = "D",
                      .hsn = "H",
                      .quantity = c.quantity,
                      .rate = c.rate,
                      .taxable_value = c.taxable_value,
                      .total = c.total}};
    const std::vector<std::uint8_t> pdf = render_pdf(invoice);
    // Anchoring on the separator before the row and the 0 -20 Td after it makes the match the one
    // line row and nothing else in the stream.
    EXPECT_TRUE(contains(content_stream(pdf),
                         kSeparator + "\n0 -15 Td\n" + std::string(c.row) + "\n0 -20 Td\n"))
        << content_stream(pdf);
    EXPECT_TRUE(IsWellFormedPdf(pdf));
  }
}

TEST(RenderPdf, EscapesBackslashesAndUnbalancedParentheses) {
  struct Case {
    std::string_view inserted;
    std::string_view text;
  };
  // `inserted` is the literal as it appears in the stream and `text` is the number as given.
  // Backslashes are always doubled, and a parenthesis is escaped only when nothing in the same
  // field pairs with it: in "(a(b)" only the first one is escaped.
  const Case cases[] = {
      {"INV-2026-0001", "INV-2026-0001"},
      {"", ""},
      {"A\\\\B\\(C", "A\\B(C"},
      {"INV(1)", "INV(1)"},
      {"(a)(b)", "(a)(b)"},
      {"((a))", "((a))"},
      {"\\)\\(", ")("},
      {"\\(()", "(()"},
      {"()\\)", "())"},
      {"\\(a(b)", "(a(b)"},
      {"a\\)b(c)", "a)b(c)"},
      {"\\\\(\\\\)", "\\(\\)"},
      {"\\\\\\(", "\\("},
      {"trailing\\\\", "trailing\\"},
      {"Caf\xC3\xA9 \xE2\x82\xB9 (\xE0\xA4\x95)", "Caf\xC3\xA9 \xE2\x82\xB9 (\xE0\xA4\x95)"},
      // Inside the stream, text that looks like the end of it is only text:
      // a reader goes by /Length.
      {"x\nendstream\nendobj\n%%EOF\n", "x\nendstream\nendobj\n%%EOF\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Invoice invoice = compile_invoice();
    invoice.invoice_no = std::string(c.text);
    const std::vector<std::uint8_t> pdf = render_pdf(invoice);
    EXPECT_TRUE(contains(content_stream(pdf),
                         "\n0 -25 Td\n(Invoice No: " + std::string(c.inserted) + ") Tj\n"))
        << content_stream(pdf);
    EXPECT_TRUE(IsWellFormedPdf(pdf));
    // A reader gets the number back exactly as it was given.
    const auto texts = shown_texts(content_stream(pdf));
    ASSERT_TRUE(texts.has_value());
    ASSERT_GT(texts->size(), 1u);
    EXPECT_EQ(std::string("Invoice No: ").append(c.text), (*texts)[1]);
  }
}

// Balance is judged within each field: a "(" in one field never pairs with a
// ")" in the next, or one field could switch the escaping of another.
TEST(RenderPdf, EscapesEveryTextFieldOnItsOwn) {
  Invoice invoice = compile_invoice();
  // Each field holds one lone parenthesis or a backslash. The supplier's name and GSTIN share one
  // Tj string, so "S(" and ")G" would pair if balance were judged per string.
  invoice.invoice_date = "2026\\11";
  invoice.supplier.name = "S(";
  invoice.supplier.gstin = ")G";
  invoice.buyer.name = "B)";
  invoice.buyer.gstin = "(G";
  invoice.lines[0].description = "Widget (";
  invoice.lines[0].hsn = ") 9983";
  const std::vector<std::uint8_t> pdf = render_pdf(invoice);
  const std::string_view stream = content_stream(pdf);
  for (std::string_view text : {
           "(Date: 2026\\\\11) Tj",
           "(Supplier: S\\( | GSTIN: \\)G) Tj",
           "(Buyer: B\\) | GSTIN: \\(G) Tj",
           "(Widget \\( | \\) 9983 | 1 | INR 150000.00 | INR 150000.00 | INR 177000.00) Tj",
       }) {
    EXPECT_TRUE(contains(stream, text)) << text << "\nin:\n" << stream;
  }
  EXPECT_TRUE(IsWellFormedPdf(pdf));
}

}  // namespace

}  // namespace invoice
