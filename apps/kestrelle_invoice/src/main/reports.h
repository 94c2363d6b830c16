#pragma once

#include <span>
#include <string_view>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/aging.h"
#include "lib/engine_result.h"
#include "lib/gateway_engine.h"
#include "lib/gateway_status.h"
#include "lib/hsn_directory.h"
#include "lib/invoicing.h"
#include "lib/pos_router.h"
#include "main/console.h"

// The reports of the commands, apart from the engine calls they describe.
// A command prints its header (where it has one) before the engine runs, so
// that a failed operation still shows what it was working on, then the report
// of the record the engine returned. Anything that holds the record can print
// the same text without running the engine again.

void write_status_report(const GatewayStatus& status, TextOut& out);

void write_compile_header(std::string_view invoice_no, TextOut& out);
// The invoice `compile` builds: one licence line of `amount` to the sample
// buyer, counted in `engine`.
[[nodiscard]] Expected<CompiledInvoice> compile_sample_invoice(GatewayEngine& engine,
                                                               std::string_view invoice_no,
                                                               double amount);
void write_compile_report(const CompiledInvoice& compiled, TextOut& out);

void write_einvoice_header(std::string_view invoice_no, TextOut& out);
void write_einvoice_report(const EInvoiceAck& ack, TextOut& out);

void write_hsn_header(std::string_view query, TextOut& out);
void write_hsn_report(std::span<const HsnEntry> hits, TextOut& out);

void write_pos_route_header(std::string_view buyer_state, TextOut& out);
void write_pos_route_report(const GstSplit& split, TextOut& out);

void write_aging_header(TextOut& out);
// The built-in sample ledger, reconciled and aged.
AgingReport age_sample_ledger();
void write_aging_report(const AgingReport& report, TextOut& out);
