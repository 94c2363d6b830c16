#include "main/cli_table.h"

// Each handler is defined in its command's *_command.cc.
CommandHandler status_command, compile_command, einvoice_command, hsn_command, pos_route_command,
    aging_command, demo_command, mcp_command;

namespace {

constexpr OptionSpec kCompileOptions[] = {
    {"invoice_no", 'i', "invoice-no", "INVOICE_NO", ValueType::kText, "INV-2026-0001"},
    {"amount", 'a', "amount", "AMOUNT", ValueType::kFloat, "150000"},
};
constexpr OptionSpec kEinvoiceOptions[] = {
    {"invoice_no", 'i', "invoice-no", "INVOICE_NO", ValueType::kText, "INV-2026-0001"},
    {"buyer_gstin", 'b', "buyer-gstin", "BUYER_GSTIN", ValueType::kText, "27BBBBB1111B1Z2"},
    {"total", 't', "total", "TOTAL", ValueType::kFloat, "177000"},
};
constexpr OptionSpec kHsnOptions[] = {
    {"query", 'q', "query", "QUERY", ValueType::kText, "8471"},
};
constexpr OptionSpec kPosRouteOptions[] = {
    {"buyer_state", 'b', "buyer-state", "BUYER_STATE", ValueType::kText, "27"},
    {"taxable_value", 't', "taxable-value", "TAXABLE_VALUE", ValueType::kFloat, "100000"},
    {"gst_rate", 'g', "gst-rate", "GST_RATE", ValueType::kFloat, "18"},
};

constexpr CommandSpec kCommands[] = {
    {"status",
     "Display gateway telemetry, GSTIN, HSN entries, and e-invoicing stats",
     {},
     status_command},
    {"compile", "Compile sub-millisecond pure native PDF tax invoice", kCompileOptions,
     compile_command},
    {"einvoice", "Generate Government-compliant E-Invoice IRN & Signed QR offline",
     kEinvoiceOptions, einvoice_command},
    {"hsn", "Search offline HSN/SAC directory by code or keyword", kHsnOptions, hsn_command},
    {"pos-route",
     "Route Place of Supply (POS) and determine Interstate IGST vs Intrastate CGST/SGST",
     kPosRouteOptions, pos_route_command},
    {"aging",
     "Calculate 30-60-90 day aging schedule and reconcile debit/credit notes",
     {},
     aging_command},
    {"demo",
     "Run comprehensive human-verifiable demonstration across all 10 invoicing sub-engines",
     {},
     demo_command},
    {"mcp", "Launch Stdio JSON-RPC 2.0 AI MCP Bridge", {}, mcp_command},
};

}  // namespace

std::span<const CommandSpec> cli_commands() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}
