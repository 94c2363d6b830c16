#pragma once

#include <cstdint>
#include <string>

#include "lib/gateway_engine.h"

namespace gateway {

// A snapshot of the engine for the status report; later changes to the engine
// do not show in it.
struct GatewayStatus {
  std::string gateway_id;
  std::string organization_name;
  std::string registered_gstin;
  std::size_t hsn_entries_loaded = 0;
  std::uint64_t invoices_compiled = 0;
  std::uint64_t einvoices_acknowledged = 0;
  bool air_gap_enforced = true;
};

GatewayStatus gateway_status(const GatewayEngine& engine);

}  // namespace gateway
