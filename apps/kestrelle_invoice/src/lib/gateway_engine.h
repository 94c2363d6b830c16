#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "invoice/invoice.h"
#include "lib/hsn_directory.h"

namespace gateway {

// The engine-wide record: one per run, built from constants at start-up.
struct GatewayEngine {
  std::string gateway_id;
  invoice::Party supplier;
  std::vector<HsnEntry> hsn_directory;
  double tds_194q_threshold = 0.0;  // rupees
  std::uint64_t invoices_compiled = 0;
  std::uint64_t einvoices_acknowledged = 0;
};

// The engine with the gateway's built-in identity, directory and threshold,
// and both counters at zero.
GatewayEngine make_gateway_engine();

}  // namespace gateway
