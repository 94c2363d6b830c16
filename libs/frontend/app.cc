/*
 * Runs one invocation of a program: parse the arguments, then print help, report a usage error or
 * run the chosen operation, and return the exit status. run_command_line builds the program's
 * state and the system clock into a context and hands all of argv to run_app.
 */
#include "frontend/app.h"

#include <utility>
#include <vector>

#include "frontend/cli.h"

namespace frontend {

using base::kExitSuccess;
using base::kExitUsage;
using base::system_utc_now;
using base::TextOut;
using base::UtcClock;

int run_app(const Program& program, std::span<const std::string_view> args, OpContext& context,
            TextOut& out, TextOut& err) {
  ParseResult parsed = parse_command_line(program, args);
  // Help goes to out with success, and a usage error goes to err with kExitUsage; neither runs an
  // operation.
  if (auto* help = std::get_if<HelpRequest>(&parsed)) {
    out << help->text;
    return kExitSuccess;
  }
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    err << usage->text;
    return kExitUsage;
  }
  Cli& cli = std::get<Cli>(parsed);
  // When no command was named, the default command runs with all its values at their defaults.
  if (!cli.command) {
    const OperationRow* fallback = find_command(program, program.default_command);
    // A program without a default command shows what it offers instead.
    if (fallback == nullptr) {
      err << program_help(program, program.name);
      return kExitUsage;
    }
    cli.command = values_with_defaults(*fallback);
  }
  const CliCommand& command = *cli.command;
  const OpResult result = command.row().run(context, command, out);
  // out is flushed before anything goes to err, so a command's partial output comes before the
  // report of why it stopped.
  out.flush();
  err << result.error;
  return result.status;
}

int run_command_line(const Program& program, int argc, char** argv, TextOut& out, TextOut& err) {
  const auto state = make_program_state(program);
  const UtcClock clock = system_utc_now;
  OpContext context{.state = state.get(), .clock = clock};
  const std::vector<std::string_view> args(argv, argv + argc);
  return run_app(program, args, context, out, err);
}

}  // namespace frontend
