#pragma once

#include <string>

#include "frontend/operation.h"

namespace gateway_rows {

// kestrelle-invoice: its eight commands and the tools of the server, which
// share their rows with the commands (and `calculate_tds`, a tool only).
const frontend::Program& invoice_program();

// The one line the `mcp` command announces the tool server with: its name,
// its version and the tools of these rows, in their order.
std::string tool_announcement(const frontend::Program& program);

}  // namespace gateway_rows
