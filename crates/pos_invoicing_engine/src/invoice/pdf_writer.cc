#include "invoice/pdf_writer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/string.h"
#include "pdf/writer.h"
#include "text/number_format.h"

namespace invoice {

using text::append_fixed;

namespace {

// A one-line invoice fits in this without the buffer growing.
constexpr std::size_t kInitialCapacity = 4096;

// Room for the header, the objects around the content stream, the
// cross-reference table and the trailer (about 600 bytes together).
constexpr std::size_t kFrameAllowance = 1024;

// Catalog, page tree, page, content stream, font.
constexpr int kObjectCount = 5;

constexpr std::string_view kSeparatorRow =
    "(--------------------------------------------------------------------------------) Tj\n";

// Text-showing operators after the title; every Td is relative to the start
// of the previous text line.
constexpr std::string_view kTitle =
    "BT\n/F1 16 Tf\n50 800 Td\n(TAX INVOICE - VELDMORAN KESTRELLE) Tj\n";
constexpr std::string_view kColumnHeading =
    "0 -15 Td\n(Item | HSN | Qty | Rate | Taxable | Total) Tj\n";
constexpr std::string_view kFooter =
    "/F1 8 Tf\n0 -25 Td\n"
    "(Generated locally by Veldmoran Kestrelle POS & Invoicing Engine - Zero Cloud) Tj\nET\n";

void append_money(std::string& out, double amount) {
  out += "INR ";
  append_fixed(out, amount, 2);
}

std::string build_content_stream(const Invoice& invoice) {
  std::string content;
  // Each line row is a little over a hundred bytes; reserving for them keeps
  // large invoices from regrowing the buffer repeatedly.
  content.reserve(1024 + 160 * invoice.lines.size());

  content += kTitle;
  content += "/F1 10 Tf\n0 -25 Td\n(Invoice No: ";
  pdf::append_balanced_literal(content, invoice.invoice_no);
  content += ") Tj\n0 -15 Td\n(Date: ";
  pdf::append_balanced_literal(content, invoice.invoice_date);
  content += ") Tj\n0 -20 Td\n(Supplier: ";
  pdf::append_balanced_literal(content, invoice.supplier.name);
  content += " | GSTIN: ";
  pdf::append_balanced_literal(content, invoice.supplier.gstin);
  content += ") Tj\n0 -15 Td\n(Buyer: ";
  pdf::append_balanced_literal(content, invoice.buyer.name);
  content += " | GSTIN: ";
  pdf::append_balanced_literal(content, invoice.buyer.gstin);
  content += ") Tj\n0 -25 Td\n";
  content += kSeparatorRow;
  content += kColumnHeading;
  content += "0 -15 Td\n";
  content += kSeparatorRow;

  for (const InvoiceLine& line : invoice.lines) {
    content += "0 -15 Td\n(";
    pdf::append_balanced_literal(content, line.description);
    content += " | ";
    pdf::append_balanced_literal(content, line.hsn);
    content += " | ";
    // Quantities print whole; a tie goes to the even number (2.5 shows "2").
    append_fixed(content, line.quantity, 0);
    content += " | ";
    append_money(content, line.rate);
    content += " | ";
    append_money(content, line.taxable_value);
    content += " | ";
    append_money(content, line.total);
    content += ") Tj\n";
  }

  content += "0 -20 Td\n";
  content += kSeparatorRow;
  content += "0 -15 Td\n(Subtotal: ";
  append_money(content, invoice.taxable_subtotal);
  // Only a positive IGST total is shown as IGST; zero, a credit or a NaN
  // falls back to the intrastate pair.
  if (invoice.total_igst > 0.0) {
    content += ") Tj\n0 -15 Td\n(IGST Total: ";
    append_money(content, invoice.total_igst);
  } else {
    content += ") Tj\n0 -15 Td\n(CGST: ";
    append_money(content, invoice.total_cgst);
    content += " | SGST: ";
    append_money(content, invoice.total_sgst);
  }
  content += ") Tj\n/F1 12 Tf\n0 -20 Td\n(GRAND TOTAL: ";
  append_money(content, invoice.grand_total);
  content += ") Tj\n";
  content += kFooter;
  return content;
}

}  // namespace

std::vector<std::uint8_t> render_pdf(const Invoice& invoice) {
  // The stream goes first so that its length is known when object 4's
  // dictionary is written, and the file needs no second pass.
  const std::string content = build_content_stream(invoice);

  // A long invoice gets room for its whole file at once: its content stream
  // is known by now, and everything around it takes well under a kilobyte.
  pdf::Writer pdf(pdf::Spacing::kSpaced, kObjectCount,
                  std::max(kInitialCapacity, content.size() + kFrameAllowance));
  pdf.header("1.4");

  pdf::write_catalog(pdf, 1, 2);

  pdf.begin_object(2);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Pages"});
  pdf.name("Kids");
  pdf.open_array();
  pdf.reference(3);
  pdf.close_array();
  pdf.entry("Count", 1);
  pdf.close_dictionary();
  pdf.end_object();

  pdf.begin_object(3);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Page"});
  pdf.entry("Parent", pdf::Ref{2});
  pdf.name("MediaBox");
  pdf.open_array();
  for (const long long side : {0, 0, 595, 842}) pdf.integer(side);
  pdf.close_array();
  pdf.entry("Contents", pdf::Ref{4});
  pdf.name("Resources");
  pdf.open_dictionary();
  pdf.name("Font");
  pdf.open_dictionary();
  pdf.entry("F1", pdf::Ref{5});
  pdf.close_dictionary();
  pdf.close_dictionary();
  pdf.close_dictionary();
  pdf.end_object();

  pdf.begin_object(4);
  pdf.open_dictionary();
  pdf.stream(content);
  pdf.end_object();

  pdf.begin_object(5);
  pdf.open_dictionary();
  pdf.entry("Type", pdf::Name{"Font"});
  pdf.entry("Subtype", pdf::Name{"Type1"});
  pdf.entry("BaseFont", pdf::Name{"Helvetica"});
  pdf.close_dictionary();
  pdf.end_object();

  return pdf.finish(1);
}

}  // namespace invoice
