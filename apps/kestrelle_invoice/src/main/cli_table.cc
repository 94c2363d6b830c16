#include "main/cli_table.h"

#include <iterator>
#include <variant>

#include "main/cli.h"

namespace {

constexpr OptionSpec kCompileOptions[] = {
    {'i', "invoice-no", "INVOICE_NO", ValueType::kText, "INV-2026-0001"},
    {'a', "amount", "AMOUNT", ValueType::kFloat, "150000"},
};
constexpr OptionSpec kEinvoiceOptions[] = {
    {'i', "invoice-no", "INVOICE_NO", ValueType::kText, "INV-2026-0001"},
    {'b', "buyer-gstin", "BUYER_GSTIN", ValueType::kText, "27BBBBB1111B1Z2"},
    {'t', "total", "TOTAL", ValueType::kFloat, "177000"},
};
constexpr OptionSpec kHsnOptions[] = {
    {'q', "query", "QUERY", ValueType::kText, "8471"},
};
constexpr OptionSpec kPosRouteOptions[] = {
    {'b', "buyer-state", "BUYER_STATE", ValueType::kText, "27"},
    {'t', "taxable-value", "TAXABLE_VALUE", ValueType::kFloat, "100000"},
    {'g', "gst-rate", "GST_RATE", ValueType::kFloat, "18"},
};

constexpr CommandSpec kCommands[] = {
    {"status", "Display gateway telemetry, GSTIN, HSN entries, and e-invoicing stats", {}},
    {"compile", "Compile sub-millisecond pure native PDF tax invoice", kCompileOptions},
    {"einvoice", "Generate Government-compliant E-Invoice IRN & Signed QR offline",
     kEinvoiceOptions},
    {"hsn", "Search offline HSN/SAC directory by code or keyword", kHsnOptions},
    {"pos-route",
     "Route Place of Supply (POS) and determine Interstate IGST vs Intrastate CGST/SGST",
     kPosRouteOptions},
    {"aging", "Calculate 30-60-90 day aging schedule and reconcile debit/credit notes", {}},
    {"demo",
     "Run comprehensive human-verifiable demonstration across all 10 invoicing sub-engines",
     {}},
    {"mcp", "Launch Stdio JSON-RPC 2.0 AI MCP Bridge", {}},
};
static_assert(std::size(kCommands) == std::variant_size_v<decltype(CliCommand::alternative)>);

}  // namespace

std::span<const CommandSpec> cli_commands() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  for (const CommandSpec& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}
