#include "main/app.h"

#include <optional>
#include <utility>

#include "main/cli.h"
#include "main/commands.h"

namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::optional<CommandFailure> dispatch(const Cli& cli, GatewayEngine& engine, TextOut& out) {
  if (!cli.command) {
    run_status_command(engine, out);
    return std::nullopt;
  }
  return std::visit(
      Overloaded{
          [&](const CliCommand::Status&) -> std::optional<CommandFailure> {
            run_status_command(engine, out);
            return std::nullopt;
          },
          [&](const CliCommand::Compile& c) -> std::optional<CommandFailure> {
            if (auto error = run_compile_command(engine, c.invoice_no, c.amount, out)) {
              return std::move(*error);
            }
            return std::nullopt;
          },
          [&](const CliCommand::Einvoice& c) -> std::optional<CommandFailure> {
            run_einvoice_command(engine, c.invoice_no, c.buyer_gstin, c.total, system_utc_now, out);
            return std::nullopt;
          },
          [&](const CliCommand::Hsn& c) -> std::optional<CommandFailure> {
            run_hsn_command(engine.hsn_directory, c.query, out);
            return std::nullopt;
          },
          [&](const CliCommand::PosRoute& c) -> std::optional<CommandFailure> {
            // The seller is always the gateway's own business.
            run_pos_route_command(engine.supplier.state_code, c.buyer_state, c.taxable_value,
                                  c.gst_rate, out);
            return std::nullopt;
          },
          [&](const CliCommand::Aging&) -> std::optional<CommandFailure> {
            run_aging_command(out);
            return std::nullopt;
          },
          [&](const CliCommand::Demo&) { return run_demo_command(engine, system_utc_now, out); },
          [&](const CliCommand::Mcp&) -> std::optional<CommandFailure> {
            run_mcp_command(out);
            return std::nullopt;
          },
      },
      cli.command->alternative);
}

}  // namespace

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
  std::optional<CommandFailure> failure = dispatch(std::get<Cli>(parsed), engine, out);
  if (!failure) return kExitSuccess;
  if (const auto* error = std::get_if<EngineError>(&*failure)) {
    err << "Error: " << error->message << '\n';
    return kExitEngineError;
  }
  const auto& check = std::get<SelfCheckFailure>(*failure);
  err << "Self-check failed at " << check.location << ":\n" << check.text << '\n';
  return kExitSelfCheckFailed;
}
