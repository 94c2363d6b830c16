#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "invoice/eway_einvoice_portal_pusher.h"
#include "lib/engine_result.h"
#include "lib/gateway_engine.h"
#include "lib/hsn_directory.h"
#include "main/console.h"
#include "main/self_check.h"

namespace gateway_rows {

// The operations' bodies, with their inputs as plain values, for callers that
// hold them already (the tests, the benchmarks). Each writes its report to
// `out`; a body whose engine operation can fail stops at the failure and
// hands the error back unchanged. The rows' run functions read these inputs
// off the option values.

void run_status_command(const gateway::GatewayEngine& engine, base::TextOut& out);

[[nodiscard]] std::optional<gateway::EngineError> run_compile_command(
    gateway::GatewayEngine& engine, std::string_view invoice_no, double amount, base::TextOut& out);

// `clock` stamps the acknowledgement; the program passes the system clock.
void run_einvoice_command(gateway::GatewayEngine& engine, std::string_view invoice_no,
                          std::string_view buyer_gstin, double total, const base::UtcClock& clock,
                          base::TextOut& out);

void run_hsn_command(std::span<const gateway::HsnEntry> directory, std::string_view query,
                     base::TextOut& out);

// Routes a supply from `seller_state_code` to `buyer_state` and prints the
// tax split.
void run_pos_route_command(std::string_view seller_state_code, std::string_view buyer_state,
                           double taxable_value, double gst_rate, base::TextOut& out);

// Reconciles and ages the built-in sample ledger.
void run_aging_command(base::TextOut& out);

// Why the demonstration stopped early: an engine operation failed, or one of
// its self-checks did not hold.
using DemoFailure = std::variant<gateway::EngineError, SelfCheckFailure>;

// The scripted self-check across the engines. Stops at the first check that
// fails, with what was printed so far left in `out`.
[[nodiscard]] std::optional<DemoFailure> run_demo_command(gateway::GatewayEngine& engine,
                                                          const base::UtcClock& clock,
                                                          base::TextOut& out);

}  // namespace gateway_rows
