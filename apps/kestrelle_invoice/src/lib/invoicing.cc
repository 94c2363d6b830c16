#include "lib/invoicing.h"

#include <string>
#include <utility>

#include "invoice/pdf_writer.h"
#include "lib/paise.h"

namespace gateway {

using invoice::Invoice;
using invoice::InvoiceLine;
using invoice::LineItem;
using invoice::Party;
using invoice::render_pdf;

namespace {

// Invoices are dated by this constant, not by the clock, so that the same
// command always renders the same document.
constexpr std::string_view kInvoiceDate = "2026-11-06";

}  // namespace

Expected<CompiledInvoice> build_invoice(GatewayEngine& engine, std::string_view invoice_no,
                                        Party buyer, std::vector<LineItem> items) {
  if (items.empty()) return EngineError{"Cannot generate invoice with zero line items"};

  CompiledInvoice compiled;
  Invoice& invoice = compiled.invoice;
  invoice.invoice_no = std::string(invoice_no);
  invoice.invoice_date = std::string(kInvoiceDate);
  invoice.supplier = engine.supplier;
  invoice.buyer = std::move(buyer);
  invoice.lines.reserve(items.size());

  // The whole tax is booked as IGST whatever the two state codes; splitting
  // it by place of supply is the router's business, not the invoice's.
  double taxable_sum = 0.0;
  double tax_sum = 0.0;
  for (LineItem& item : items) {
    InvoiceLine line;
    line.description = std::move(item.description);
    line.hsn = std::move(item.hsn);
    line.quantity = item.quantity;
    line.rate = item.rate;
    line.gst_rate = item.gst_rate;
    line.taxable_value = round_to_paise(item.rate * item.quantity);
    line.igst = round_to_paise((item.gst_rate * line.taxable_value) / 100.0);
    line.cgst = 0.0;
    line.sgst = 0.0;
    line.total = ((line.taxable_value + line.cgst) + line.sgst) + line.igst;
    taxable_sum += line.taxable_value;
    tax_sum += line.igst;
    invoice.lines.push_back(std::move(line));
  }

  // The totals are sums of amounts already in paise and are not rounded
  // again, so they can carry the last-bit error of the additions.
  invoice.taxable_subtotal = taxable_sum;
  invoice.total_cgst = 0.0;
  invoice.total_sgst = 0.0;
  invoice.total_igst = tax_sum;
  invoice.grand_total =
      ((invoice.taxable_subtotal + invoice.total_cgst) + invoice.total_sgst) + invoice.total_igst;

  compiled.pdf = render_pdf(invoice);
  ++engine.invoices_compiled;
  return compiled;
}

}  // namespace gateway
