/*
 * Creates the per-run GatewayState, recovers its engine from an operation context, and builds the
 * failed result that an engine error turns into.
 */
#include "main/gateway_state.h"

#include <cstdlib>

#include "base/exit_status.h"

namespace gateway_rows {

using frontend::OpContext;
using frontend::OpResult;
using frontend::ProgramState;

using gateway::EngineError;
using gateway::GatewayEngine;

using base::kExitEngineError;

std::unique_ptr<ProgramState> make_gateway_state() { return std::make_unique<GatewayState>(); }

GatewayEngine& gateway_engine(const OpContext& context) {
  auto* state = dynamic_cast<GatewayState*>(context.state);
  // A state of any other type aborts the process instead of returning.
  if (state == nullptr) std::abort();
  return state->engine;
}

OpResult engine_failure(const EngineError& error) {
  OpResult result;
  result.status = kExitEngineError;
  result.error = "Error: " + error.message + "\n";
  return result;
}

}  // namespace gateway_rows
