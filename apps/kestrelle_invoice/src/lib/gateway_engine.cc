/*
 * Builds the run's engine record from fixed constants: gateway id, supplier party, the built-in
 * HSN directory and the TDS threshold in rupees. Both counters keep their zero defaults.
 */
#include "lib/gateway_engine.h"

namespace gateway {

using invoice::Party;

GatewayEngine make_gateway_engine() {
  GatewayEngine engine;
  engine.gateway_id = "GW-DELHI-HQ";
  engine.supplier = Party{
      .name = "Veldmoran Kestrelle Enterprise Ltd",
      .gstin = "07AAAAA0000A1Z5",
      .address = "Plot 42, Kestrelle Tech Park, New Delhi 110001",
      .state = "Delhi",
      .state_code = "07",
  };
  engine.hsn_directory = builtin_hsn_directory();
  engine.tds_194q_threshold = 5'000'000.0;
  return engine;
}

}  // namespace gateway
