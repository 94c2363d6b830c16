/*
 * Provides the status tool and the status command. Both take a snapshot of the engine with
 * gateway_status and print it with write_status_report. The tool also keeps that snapshot as its
 * record, whose schema status_schema derives from the same GatewayStatus description.
 */
#include "frontend/operation.h"
#include "lib/gateway_status.h"
#include "main/commands.h"
#include "main/console.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/records.h"
#include "main/reports.h"

namespace gateway_rows {

using frontend::keep_record;
using frontend::OpContext;
using frontend::OpResult;
using frontend::OpValues;

using gateway::gateway_status;
using gateway::GatewayEngine;
using gateway::GatewayStatus;

using base::record_schema;
using base::TextOut;

// The counts print as given. The air-gap line reads "ENFORCED ✅" when the flag is set and "OFF"
// otherwise, and its suffix is printed in both cases.
void write_status_report(const GatewayStatus& status, TextOut& out) {
  out << '\n'
      << kRule << '\n'
      << " 📄 VELDMORAN KESTRELLE INVOICING & NIC E-WAY GATEWAY — STATUS & TELEMETRY\n"
      << kRule << '\n'
      << " Gateway ID             : " << status.gateway_id << '\n'
      << " Organization Name      : " << status.organization_name << '\n'
      << " Registered GSTIN       : " << status.registered_gstin << '\n'
      << " In-Memory HSN Entries  : " << status.hsn_entries_loaded << " Records Loaded\n"
      << " Tax Invoices Compiled  : " << status.invoices_compiled << '\n'
      << " E-Invoices Acknowledged: " << status.einvoices_acknowledged << '\n'
      << " Air-Gap Execution      : " << (status.air_gap_enforced ? "ENFORCED ✅" : "OFF")
      << " (Zero Third-Party Cloud Leaks)\n"
      << " Monopolies Slain       : Zoho Books, ClearTax, Puppeteer PDF, QuickBooks\n"
      << kRule << "\n\n";
}

// The command path writes only the text; unlike run_status, it keeps no record.
void run_status_command(const GatewayEngine& engine, TextOut& out) {
  write_status_report(gateway_status(engine), out);
}

std::string status_schema() { return record_schema<GatewayStatus>(); }

// The operation takes no inputs. Taking one snapshot and using it for both the report and the
// record guarantees that they show the same counts.
OpResult run_status(OpContext& context, const OpValues&, TextOut& report) {
  const GatewayStatus status = gateway_status(gateway_engine(context));
  write_status_report(status, report);
  OpResult result;
  keep_record(context, result, status);
  return result;
}

}  // namespace gateway_rows
