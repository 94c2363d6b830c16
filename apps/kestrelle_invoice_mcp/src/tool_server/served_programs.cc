/*
 * Gives the tool server its programs and the exit-status rows of its manual page, each as a span
 * over a static array that outlives every caller.
 */
#include "tool_server/served_programs.h"

#include "einvoice_rows/einvoice_program.h"
#include "main/invoice_program.h"

namespace tool_server {

using gateway_rows::invoice_program;

using einvoice_rows::einvoice_program;

using frontend::ExitStatusRow;
using frontend::Program;

using base::kOutOfMemory;
using base::kOutputError;
using base::kSuccess;
using base::kUsageError;

namespace {

// Each row pairs a status constant with its manual entry in roff, where .B sets an option name in
// bold.
constexpr ExitStatusRow kToolServerExitStatuses[] = {
    {&kSuccess, R"(Standard input ended, or
.B \-\-help
or
.B \-\-version
was given.)"},
    {&kUsageError, "An argument the server does not take."},
    {&kOutOfMemory,
     R"(Out of memory outside any one request (a request that runs out is answered
with an error, and the server goes on); the answers written before are whole,
and one line on standard error says so.)"},
    {&kOutputError,
     R"(Standard output could not be written (the host has gone), or standard input
could not be read; one line on standard error says why.)"},
};

}  // namespace

std::span<const Program* const> served_programs() {
  // Built once, on the first call; the span points into it.
  static const Program* const programs[] = {&invoice_program(), &einvoice_program()};
  return programs;
}

std::span<const ExitStatusRow> tool_server_exit_statuses() { return kToolServerExitStatuses; }

}  // namespace tool_server
