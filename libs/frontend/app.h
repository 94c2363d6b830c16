#pragma once

#include <span>
#include <string_view>

#include "base/console.h"
#include "base/exit_status.h"
#include "frontend/operation.h"

namespace frontend {

// Parses `args` for `program`, runs the one operation they name and returns
// the exit status. Reports go to `out`; usage errors and the lines that say
// why an operation failed go to `err`. The caller writes `out` before `err`,
// so that what a command printed before it stopped precedes the report of
// why.
int run_app(const Program& program, std::span<const std::string_view> args, OpContext& context,
            base::TextOut& out, base::TextOut& err);

// The whole command line of a program: its arguments parsed and run as
// above, with a new state of the program and the system clock.
int run_command_line(const Program& program, int argc, char** argv, base::TextOut& out,
                     base::TextOut& err);

}  // namespace frontend
