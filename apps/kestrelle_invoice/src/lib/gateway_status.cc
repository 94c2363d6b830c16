#include "lib/gateway_status.h"

namespace gateway {

GatewayStatus gateway_status(const GatewayEngine& engine) {
  return GatewayStatus{
      .gateway_id = engine.gateway_id,
      .organization_name = engine.supplier.name,
      .registered_gstin = engine.supplier.gstin,
      // Counted through the search itself: the empty query matches every row
      // the search can see.
      .hsn_entries_loaded = hsn_lookup(engine.hsn_directory, "").size(),
      .invoices_compiled = engine.invoices_compiled,
      .einvoices_acknowledged = engine.einvoices_acknowledged,
      .air_gap_enforced = true,
  };
}

}  // namespace gateway
