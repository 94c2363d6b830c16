#pragma once

#include <span>
#include <string_view>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/aging.h"
#include "lib/gateway_status.h"
#include "lib/hsn_directory.h"
#include "lib/invoicing.h"
#include "lib/pos_router.h"
#include "lib/tds_194q.h"
#include "main/console.h"

namespace gateway_rows {

// The reports of the operations, apart from the engine calls they describe.
// An operation writes its header (where it has one) before the engine runs,
// so that a failed operation still shows what it was working on, then the
// report of the record the engine returned. Anything that holds the record
// can write the same text without running the engine again.

void write_status_report(const gateway::GatewayStatus& status, base::TextOut& out);

void write_compile_header(std::string_view invoice_no, base::TextOut& out);
void write_compile_report(const gateway::CompiledInvoice& compiled, base::TextOut& out);

void write_einvoice_header(std::string_view invoice_no, base::TextOut& out);
void write_einvoice_report(const invoice::EInvoiceAck& ack, base::TextOut& out);

void write_hsn_header(std::string_view query, base::TextOut& out);
void write_hsn_report(std::span<const gateway::HsnEntry> hits, base::TextOut& out);

void write_pos_route_header(std::string_view buyer_state, base::TextOut& out);
void write_pos_route_report(const gateway::GstSplit& split, base::TextOut& out);

void write_aging_header(base::TextOut& out);
void write_aging_report(const gateway::AgingReport& report, base::TextOut& out);

void write_tds_report(double purchase_value, double prior_purchases, double threshold,
                      const gateway::TdsResult& result, base::TextOut& out);

}  // namespace gateway_rows
