#include "main/cli.h"
#include "main/commands.h"

// The announcement is fixed, so it is stored whole rather than built with a
// JSON writer. Standard input is never read: hosts that keep it open must not
// keep the program waiting.
void run_mcp_command(TextOut& out) {
  out << R"({"jsonrpc":"2.0","result":{"name":"kestrelle_invoice_mcp","version":"1.0.0",)"
         R"("tools":["status","compile_invoice","generate_einvoice","hsn_lookup","route_pos",)"
         R"("calculate_tds"]}})"
         "\n";
}

std::optional<CommandFailure> mcp_command(GatewayEngine&, const CliCommand&, TextOut& out) {
  run_mcp_command(out);
  return std::nullopt;
}
