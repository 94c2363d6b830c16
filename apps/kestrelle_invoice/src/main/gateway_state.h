#pragma once

#include <memory>

#include "frontend/operation.h"
#include "lib/engine_result.h"
#include "lib/gateway_engine.h"

namespace gateway_rows {

// kestrelle-invoice's state for one run (the tool server's: for one
// session): the one engine, whose counters compile and einvoice raise and
// status reports.
struct GatewayState : frontend::ProgramState {
  gateway::GatewayEngine engine = gateway::make_gateway_engine();
};

std::unique_ptr<frontend::ProgramState> make_gateway_state();

// The engine the gateway's operations run on. The front ends hand each row
// the state its own program made, so anything else is a fault in the program
// and ends it.
gateway::GatewayEngine& gateway_engine(const frontend::OpContext& context);

// The result of an engine operation that failed: status 1, and the engine's
// message after "Error: ".
frontend::OpResult engine_failure(const gateway::EngineError& error);

}  // namespace gateway_rows
