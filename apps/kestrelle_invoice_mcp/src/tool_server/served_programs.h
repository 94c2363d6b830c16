#pragma once

#include <span>

#include "frontend/operation.h"

namespace tool_server {

// The programs whose tools kestrelle-invoice-mcp offers, in the order it
// lists them: kestrelle-invoice's, then kestrelle-einvoice's.
std::span<const frontend::Program* const> served_programs();

// The exit statuses of the tool server, for its manual page. A stop
// signal's, 128 + its number, is no one status and follows them in the
// page's template.
std::span<const frontend::ExitStatusRow> tool_server_exit_statuses();

}  // namespace tool_server
