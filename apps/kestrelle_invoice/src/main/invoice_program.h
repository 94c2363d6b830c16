#pragma once

#include <string>
#include <string_view>

#include "frontend/operation.h"

namespace gateway_rows {

// kestrelle-invoice: its eight commands and the tools of the server, which
// share their rows with the commands (and `calculate_tds`, a tool only).
const frontend::Program& invoice_program();

// The one line the `mcp` command announces the tool server with: its name,
// its version and the tools of these rows, in their order.
std::string tool_announcement(const frontend::Program& program);

// The version kestrelle-invoice names itself with (in that line and in the
// footer of its manual page), which its fixed outputs keep whatever the
// release of the project.
std::string_view gateway_version();

}  // namespace gateway_rows
