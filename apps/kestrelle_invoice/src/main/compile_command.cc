/*
 * A compile command body that returns no error and never touches its arguments.
 */
#include "main/commands.h"

std::optional<EngineError> run_compile_command(GatewayEngine&, std::string_view, double,
                                               std::ostream&) {
  return std::nullopt;
}
