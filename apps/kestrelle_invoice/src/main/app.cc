#include "main/app.h"

#include <optional>

#include "main/cli.h"
#include "main/commands.h"

namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::optional<EngineError> dispatch(const Cli& cli, GatewayEngine& engine, std::ostream& out) {
  if (!cli.command) {
    run_status_command(engine, out);
    return std::nullopt;
  }
  return std::visit(
      Overloaded{
          [&](const CliCommand::Status&) -> std::optional<EngineError> {
            run_status_command(engine, out);
            return std::nullopt;
          },
          [&](const CliCommand::Compile& c) {
            return run_compile_command(engine, c.invoice_no, c.amount, out);
          },
          [&](const CliCommand::Einvoice& c) -> std::optional<EngineError> {
            run_einvoice_command(engine, c.invoice_no, c.buyer_gstin, c.total, system_utc_now, out);
            return std::nullopt;
          },
          [&](const CliCommand::Hsn& c) -> std::optional<EngineError> {
            run_hsn_command(engine.hsn_directory, c.query, out);
            return std::nullopt;
          },
          [&](const CliCommand::PosRoute& c) -> std::optional<EngineError> {
            // The seller is always the gateway's own business.
            run_pos_route_command(engine.supplier.state_code, c.buyer_state, c.taxable_value,
                                  c.gst_rate, out);
            return std::nullopt;
          },
          [&](const CliCommand::Aging&) -> std::optional<EngineError> {
            run_aging_command(out);
            return std::nullopt;
          },
          [&](const CliCommand::Demo&) -> std::optional<EngineError> { return std::nullopt; },
          [&](const CliCommand::Mcp&) -> std::optional<EngineError> {
            run_mcp_command(out);
            return std::nullopt;
          },
      },
      cli.command->alternative);
}

}  // namespace

int run_app(std::span<const std::string_view> args, GatewayEngine& engine, std::ostream& out,
            std::ostream& err) {
  ParseResult parsed = parse_command_line(args);
  if (auto* help = std::get_if<HelpRequest>(&parsed)) {
    out << help->text;
    out.flush();
    return kExitSuccess;
  }
  if (auto* usage = std::get_if<UsageError>(&parsed)) {
    err << usage->text;
    err.flush();
    return kExitUsage;
  }
  std::optional<EngineError> error = dispatch(std::get<Cli>(parsed), engine, out);
  out.flush();
  if (error) {
    err << "Error: " << error->message << '\n';
    err.flush();
    return kExitEngineError;
  }
  return kExitSuccess;
}
