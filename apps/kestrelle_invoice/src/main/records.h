#pragma once

#include <variant>
#include <vector>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/gateway_status.h"
#include "lib/hsn_directory.h"
#include "lib/invoicing.h"
#include "lib/pos_router.h"
#include "lib/tds_194q.h"

// The records the tools return, each described once (ops/record.h): the
// describe() below writes the record's structuredContent and its output
// schema alike. Amounts go in as the engine's doubles exactly, null when not
// finite.

namespace gateway_rows {

// The rows a search found, in directory order.
struct HsnHits {
  std::vector<gateway::HsnEntry> hits;
};

// Intrastate supplies carry the two half rates, interstate ones the whole
// rate; `is_interstate` says which.
struct RateSplit {
  const std::variant<gateway::CgstSgst, gateway::Igst>* split = nullptr;
};

}  // namespace gateway_rows

// The invoice engine's records are described in its namespace, where the
// record writers find them by argument lookup.
namespace invoice {

// Amounts go into the record as the engine's doubles exactly.
template <typename Visitor>
void describe(Visitor& v, const InvoiceLine& line) {
  v.text("description", line.description);
  v.text("hsn", line.hsn);
  v.number("quantity", line.quantity);
  v.number("rate", line.rate);
  v.number("gst_rate", line.gst_rate);
  v.number("taxable_value", line.taxable_value);
  v.number("cgst", line.cgst);
  v.number("sgst", line.sgst);
  v.number("igst", line.igst);
  v.number("total", line.total);
}

// The report shows the start of the QR text; the record carries all of it.
template <typename Visitor>
void describe(Visitor& v, const EInvoiceAck& ack) {
  v.integer("ack_no", ack.ack_no);
  v.text("ack_timestamp", ack.ack_timestamp);
  v.text("irn", ack.irn);
  v.text("signed_qr", ack.signed_qr);
}

}  // namespace invoice

// The engine facade's records, described in its namespace.
namespace gateway {

template <typename Visitor>
void describe(Visitor& v, const GatewayStatus& status) {
  v.text("gateway_id", status.gateway_id);
  v.text("organization_name", status.organization_name);
  v.text("registered_gstin", status.registered_gstin);
  v.integer("hsn_entries_loaded", status.hsn_entries_loaded);
  v.integer("invoices_compiled", status.invoices_compiled);
  v.integer("einvoices_acknowledged", status.einvoices_acknowledged);
  v.boolean("air_gap_enforced", status.air_gap_enforced);
}

template <typename Visitor>
void describe(Visitor& v, const CompiledInvoice& compiled) {
  const invoice::Invoice& invoice = compiled.invoice;
  v.text("invoice_no", invoice.invoice_no);
  v.text("invoice_date", invoice.invoice_date);
  v.number("taxable_subtotal", invoice.taxable_subtotal);
  v.number("total_cgst", invoice.total_cgst);
  v.number("total_sgst", invoice.total_sgst);
  v.number("total_igst", invoice.total_igst);
  v.number("grand_total", invoice.grand_total);
  v.integer("pdf_size", compiled.pdf.size());
  v.list("lines", invoice.lines);
}

template <typename Visitor>
void describe(Visitor& v, const HsnEntry& hit) {
  v.text("code", hit.code);
  v.text("description", hit.description);
  v.number("gst_rate", hit.gst_rate);
  v.number("cess_rate", hit.cess_rate);
  v.boolean("is_service", hit.is_service);
}

template <typename Visitor>
void describe(Visitor& v, const GstSplit& split) {
  v.object("rate_split", gateway_rows::RateSplit{&split.rate_split});
  v.number("taxable_value", split.taxable_value);
  v.number("cgst_amount", split.cgst_amount);
  v.number("sgst_amount", split.sgst_amount);
  v.number("igst_amount", split.igst_amount);
  v.number("total_gst", split.total_gst);
  v.boolean("is_interstate", split.is_interstate);
}

template <typename Visitor>
void describe(Visitor& v, const TdsResult& result) {
  v.number("purchase_value", result.purchase_value);
  v.number("tds_amount", result.tds_amount);
  v.number("net_payable", result.net_payable);
  v.boolean("applies_tds_194q", result.applies_tds_194q);
}

}  // namespace gateway

namespace gateway_rows {

template <typename Visitor>
void describe(Visitor& v, const HsnHits& found) {
  v.list("hits", found.hits);
}

template <typename Visitor>
void describe(Visitor& v, const RateSplit& rates) {
  const gateway::CgstSgst* halves =
      rates.split != nullptr ? std::get_if<gateway::CgstSgst>(rates.split) : nullptr;
  const gateway::Igst* whole =
      rates.split != nullptr ? std::get_if<gateway::Igst>(rates.split) : nullptr;
  v.optional_number("cgst_rate", halves != nullptr ? &halves->cgst_rate : nullptr);
  v.optional_number("sgst_rate", halves != nullptr ? &halves->sgst_rate : nullptr);
  v.optional_number("igst_rate", whole != nullptr ? &whole->igst_rate : nullptr);
}

}  // namespace gateway_rows
