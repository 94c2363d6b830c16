#include "invoice/pdf_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/number_format.h"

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

// A parenthesis needs a backslash only when it has no partner within the same
// field, so that a field can never close the literal string early or leave it
// open; each field is balanced on its own, never against its neighbours.
void append_literal_text(std::string& out, std::string_view text) {
  if (text.find_first_of("()\\") == std::string_view::npos) {
    out += text;
    return;
  }
  std::vector<bool> needs_escape(text.size(), false);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      open.push_back(i);
    } else if (text[i] == ')') {
      if (open.empty()) {
        needs_escape[i] = true;
      } else {
        open.pop_back();
      }
    } else if (text[i] == '\\') {
      needs_escape[i] = true;
    }
  }
  for (std::size_t i : open) needs_escape[i] = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (needs_escape[i]) out += '\\';
    out += text[i];
  }
}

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
  append_literal_text(content, invoice.invoice_no);
  content += ") Tj\n0 -15 Td\n(Date: ";
  append_literal_text(content, invoice.invoice_date);
  content += ") Tj\n0 -20 Td\n(Supplier: ";
  append_literal_text(content, invoice.supplier.name);
  content += " | GSTIN: ";
  append_literal_text(content, invoice.supplier.gstin);
  content += ") Tj\n0 -15 Td\n(Buyer: ";
  append_literal_text(content, invoice.buyer.name);
  content += " | GSTIN: ";
  append_literal_text(content, invoice.buyer.gstin);
  content += ") Tj\n0 -25 Td\n";
  content += kSeparatorRow;
  content += kColumnHeading;
  content += "0 -15 Td\n";
  content += kSeparatorRow;

  for (const InvoiceLine& line : invoice.lines) {
    content += "0 -15 Td\n(";
    append_literal_text(content, line.description);
    content += " | ";
    append_literal_text(content, line.hsn);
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

class PdfBuffer {
 public:
  // A long invoice gets room for its whole file at once: its content stream
  // is known by now, and everything around it takes well under a kilobyte.
  explicit PdfBuffer(std::size_t content_size) {
    bytes_.reserve(std::max(kInitialCapacity, content_size + kFrameAllowance));
  }

  std::size_t size() const { return bytes_.size(); }

  void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }

  // Cross-reference offsets are zero-padded to ten digits so that every
  // entry is 20 bytes; other numbers take only the digits they need.
  void append_number(std::size_t value, std::size_t min_digits = 0) {
    char digits[20];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    for (std::size_t i = length; i < min_digits; ++i) bytes_.push_back('0');
    append(std::string_view(digits, length));
  }

  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> render_pdf(const Invoice& invoice) {
  // The stream goes first so that its length is known when object 4's
  // dictionary is written, and the file needs no second pass.
  const std::string content = build_content_stream(invoice);

  PdfBuffer pdf(content.size());
  std::array<std::size_t, kObjectCount> offsets{};

  // The comment of four high bytes tells transfer tools the file is binary.
  pdf.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");

  offsets[0] = pdf.size();
  pdf.append("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

  offsets[1] = pdf.size();
  pdf.append("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");

  offsets[2] = pdf.size();
  pdf.append(
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
      "/Resources << /Font << /F1 5 0 R >> >> >>\nendobj\n");

  offsets[3] = pdf.size();
  pdf.append("4 0 obj\n<< /Length ");
  pdf.append_number(content.size());
  pdf.append(" >>\nstream\n");
  pdf.append(content);
  pdf.append("\nendstream\nendobj\n");

  offsets[4] = pdf.size();
  pdf.append("5 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n");

  const std::size_t xref_offset = pdf.size();
  pdf.append("xref\n0 ");
  pdf.append_number(kObjectCount + 1);
  pdf.append("\n0000000000 65535 f \n");
  for (std::size_t offset : offsets) {
    pdf.append_number(offset, 10);
    pdf.append(" 00000 n \n");
  }

  pdf.append("trailer\n<< /Size ");
  pdf.append_number(kObjectCount + 1);
  pdf.append(" /Root 1 0 R >>\nstartxref\n");
  pdf.append_number(xref_offset);
  pdf.append("\n%%EOF\n");
  return pdf.take();
}
