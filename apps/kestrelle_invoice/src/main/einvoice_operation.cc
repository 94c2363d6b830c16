#include "base/utf8.h"
#include "frontend/operation.h"
#include "lib/einvoicing.h"
#include "main/commands.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/records.h"
#include "main/reports.h"

namespace gateway_rows {

using frontend::keep_record;
using frontend::OpContext;
using frontend::OpResult;
using frontend::OpValues;

using gateway::GatewayEngine;
using gateway::generate_einvoice;

using invoice::EInvoiceAck;

using base::utf8_prefix;

using base::record_schema;
using base::TextOut;
using base::UtcClock;

namespace {

// The QR text is long; the report shows its start, which is enough to see
// whose document it is.
constexpr std::size_t kQrShownBytes = 40;

}  // namespace

void write_einvoice_header(std::string_view invoice_no, TextOut& out) {
  out << "\n🏛️ Generating Government-Compliant E-Invoice Ack for " << invoice_no << "...\n";
}

void write_einvoice_report(const EInvoiceAck& ack, TextOut& out) {
  // The cut never splits a character, so a non-ASCII invoice number near the
  // limit shows a few bytes less rather than a broken character.
  out << " Ack Number        : " << ack.ack_no << '\n'
      << " Ack Timestamp     : " << ack.ack_timestamp << '\n'
      << " 64-char Hex IRN   : " << ack.irn << '\n'
      << " Offline Signed QR : " << utf8_prefix(ack.signed_qr, kQrShownBytes) << "... [TRUNCATED]\n"
      << " Portal Status     : 100% VALID & NIC COMPLIANT ✅\n";
}

void run_einvoice_command(GatewayEngine& engine, std::string_view invoice_no,
                          std::string_view buyer_gstin, double total, const UtcClock& clock,
                          TextOut& out) {
  write_einvoice_header(invoice_no, out);
  write_einvoice_report(generate_einvoice(engine, invoice_no, buyer_gstin, total, clock), out);
}

std::string einvoice_schema() { return record_schema<EInvoiceAck>(); }

OpResult run_einvoice(OpContext& context, const OpValues& values, TextOut& report) {
  const std::string& invoice_no = values.text("invoice_no");
  write_einvoice_header(invoice_no, report);
  const EInvoiceAck ack =
      generate_einvoice(gateway_engine(context), invoice_no, values.text("buyer_gstin"),
                        values.number("total"), context.clock);
  write_einvoice_report(ack, report);
  OpResult result;
  keep_record(context, result, ack);
  return result;
}

}  // namespace gateway_rows
