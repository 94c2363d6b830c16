#include "main/app.h"

#include <optional>
#include <utility>

#include "main/cli.h"
#include "main/cli_table.h"

int run_app(std::span<const std::string_view> args, GatewayEngine& engine, TextOut& out,
            TextOut& err) {
  ParseResult parsed = parse_command_line(args);
  if (auto* help = std::get_if<HelpRequest>(&parsed)) {
    out << help->text;
    return kExitSuccess;
  }
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    err << usage->text;
    return kExitUsage;
  }
  Cli& cli = std::get<Cli>(parsed);
  const CliCommand command =
      cli.command ? std::move(*cli.command) : command_with_defaults(*find_command(kDefaultCommand));
  const std::optional<CommandFailure> failure = command.row().run(engine, command, out);
  if (!failure) return kExitSuccess;
  if (const auto* error = std::get_if<EngineError>(&*failure)) {
    err << "Error: " << error->message << '\n';
    return kExitEngineError;
  }
  const auto& check = std::get<SelfCheckFailure>(*failure);
  err << "Self-check failed at " << check.location << ":\n" << check.text << '\n';
  return kExitSelfCheckFailed;
}
