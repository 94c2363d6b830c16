#pragma once

#include <string_view>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/gateway_engine.h"

namespace gateway {

// Acknowledges an e-invoice of the engine's supplier and counts it in
// `engine`. Never fails: any invoice number, buyer and total are accepted.
invoice::EInvoiceAck generate_einvoice(GatewayEngine& engine, std::string_view invoice_no,
                                       std::string_view buyer_gstin, double total,
                                       const base::UtcClock& clock);

// The same, stamped by the system clock.
invoice::EInvoiceAck generate_einvoice(GatewayEngine& engine, std::string_view invoice_no,
                                       std::string_view buyer_gstin, double total);

}  // namespace gateway
