#include "base/json_writer.h"
#include "frontend/operation.h"
#include "main/gateway_state.h"
#include "main/invoice_operations.h"
#include "main/invoice_program.h"

namespace gateway_rows {

using frontend::OpContext;
using frontend::OperationRow;
using frontend::OpResult;
using frontend::OpValues;
using frontend::Program;

using base::JsonWriter;
using base::TextOut;

namespace {

// The announcement names the server and its version as hosts first saw
// them; the server's own initialize answer carries the project's version.
constexpr std::string_view kAnnouncedName = "kestrelle_invoice_mcp";
constexpr std::string_view kAnnouncedVersion = "1.0.0";

}  // namespace

std::string_view gateway_version() { return kAnnouncedVersion; }

std::string tool_announcement(const Program& program) {
  std::string line;
  JsonWriter json(line);
  json.begin_object()
      .key("jsonrpc")
      .string("2.0")
      .key("result")
      .begin_object()
      .key("name")
      .string(kAnnouncedName)
      .key("version")
      .string(kAnnouncedVersion)
      .key("tools")
      .begin_array();
  for (const OperationRow& row : program.operations) {
    if (!row.tool.empty()) json.string(row.tool);
  }
  json.end_array().end_object().end_object();
  line += '\n';
  return line;
}

// Standard input is never read: hosts that keep it open must not keep the
// program waiting.
OpResult run_mcp(OpContext&, const OpValues&, TextOut& report) {
  report << tool_announcement(invoice_program());
  return {};
}

}  // namespace gateway_rows
