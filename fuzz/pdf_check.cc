#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "field_reader.h"
#include "fuzz_checks.h"
#include "invoice/pdf_writer.h"
#include "pdf_structure.h"
#include "text/number_format.h"

namespace fuzz_checks {

using test_support::content_stream;
using test_support::pdf_structure_problem;
using test_support::shown_texts;

using invoice::Invoice;
using invoice::InvoiceLine;
using invoice::render_pdf;

using text::append_fixed;

namespace {

std::string money(double amount) {
  std::string text = "INR ";
  append_fixed(text, amount, 2);
  return text;
}

// A reader turns an end-of-line inside a literal string into one line feed,
// so that is what the texts read back hold.
std::string as_read(std::string_view text) {
  std::string read;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      read += '\n';
    } else {
      read += text[i];
    }
  }
  return read;
}

}  // namespace

std::string check_pdf_render(std::string_view input) {
  FieldReader reader(input);
  Invoice invoice;
  const std::size_t line_count = reader.byte() % 8;
  invoice.invoice_no = reader.text();
  invoice.invoice_date = reader.text();
  invoice.supplier.name = reader.text();
  invoice.supplier.gstin = reader.text();
  invoice.buyer.name = reader.text();
  invoice.buyer.gstin = reader.text();
  for (std::size_t k = 0; k < line_count; ++k) {
    InvoiceLine line;
    line.description = reader.text();
    line.hsn = reader.text();
    line.quantity = reader.number();
    line.rate = reader.number();
    line.taxable_value = reader.number();
    line.total = reader.number();
    invoice.lines.push_back(std::move(line));
  }
  invoice.taxable_subtotal = reader.number();
  invoice.total_cgst = reader.number();
  invoice.total_sgst = reader.number();
  invoice.total_igst = reader.number();
  invoice.grand_total = reader.number();

  const std::vector<std::uint8_t> pdf = render_pdf(invoice);
  if (std::string problem = pdf_structure_problem(pdf); !problem.empty()) return problem;

  // Every inserted text must come back whole from its own string: nothing
  // may close a string early, leave one open, or leak into the operators.
  const auto texts = shown_texts(content_stream(pdf));
  if (!texts) return "a literal string in the content stream is unbalanced";

  const std::string separator(80, '-');
  std::vector<std::string> expected = {
      "TAX INVOICE - VELDMORAN KESTRELLE",
      "Invoice No: " + invoice.invoice_no,
      "Date: " + invoice.invoice_date,
      "Supplier: " + invoice.supplier.name + " | GSTIN: " + invoice.supplier.gstin,
      "Buyer: " + invoice.buyer.name + " | GSTIN: " + invoice.buyer.gstin,
      separator,
      "Item | HSN | Qty | Rate | Taxable | Total",
      separator,
  };
  for (const InvoiceLine& line : invoice.lines) {
    std::string row = line.description + " | " + line.hsn + " | ";
    append_fixed(row, line.quantity, 0);
    row += " | " + money(line.rate) + " | " + money(line.taxable_value) + " | " + money(line.total);
    expected.push_back(std::move(row));
  }
  expected.push_back(separator);
  expected.push_back("Subtotal: " + money(invoice.taxable_subtotal));
  expected.push_back(invoice.total_igst > 0.0 ? "IGST Total: " + money(invoice.total_igst)
                                              : "CGST: " + money(invoice.total_cgst) +
                                                    " | SGST: " + money(invoice.total_sgst));
  expected.push_back("GRAND TOTAL: " + money(invoice.grand_total));
  expected.push_back(
      "Generated locally by Veldmoran Kestrelle POS & Invoicing Engine - Zero Cloud");

  if (texts->size() != expected.size()) {
    return "the content stream shows " + std::to_string(texts->size()) + " strings, not " +
           std::to_string(expected.size());
  }
  for (std::size_t k = 0; k < expected.size(); ++k) {
    if ((*texts)[k] != as_read(expected[k])) {
      return "string " + std::to_string(k) + " reads back as \"" + (*texts)[k] + "\", not \"" +
             expected[k] + "\"";
    }
  }
  return "";
}

}  // namespace fuzz_checks
