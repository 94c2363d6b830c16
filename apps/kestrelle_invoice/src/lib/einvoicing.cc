/*
 * Wraps the invoice library's e-invoice acknowledgement so that each one carries the engine's
 * supplier GSTIN and is counted in the engine. The shorter overload stamps the acknowledgement
 * with the system clock.
 */
#include "lib/einvoicing.h"

namespace gateway {

using invoice::acknowledge_einvoice;
using invoice::EInvoiceAck;

using base::system_utc_now;
using base::UtcClock;

EInvoiceAck generate_einvoice(GatewayEngine& engine, std::string_view invoice_no,
                              std::string_view buyer_gstin, double total, const UtcClock& clock) {
  EInvoiceAck ack =
      acknowledge_einvoice(engine.supplier.gstin, invoice_no, buyer_gstin, total, clock);
  // Counted only after acknowledge_einvoice returns, so if that call throws, the counter stays as
  // it was.
  ++engine.einvoices_acknowledged;
  return ack;
}

EInvoiceAck generate_einvoice(GatewayEngine& engine, std::string_view invoice_no,
                              std::string_view buyer_gstin, double total) {
  return generate_einvoice(engine, invoice_no, buyer_gstin, total, system_utc_now);
}

}  // namespace gateway
