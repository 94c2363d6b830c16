#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "invoice/invoice.h"
#include "lib/engine_result.h"
#include "lib/gateway_engine.h"

namespace gateway {

// A priced invoice together with its rendered PDF document.
struct CompiledInvoice {
  invoice::Invoice invoice;
  std::vector<std::uint8_t> pdf;
};

// Prices every item to paise, totals the invoice, renders its PDF and counts
// it in `engine`. Fails, leaving `engine` unchanged, when `items` is empty.
Expected<CompiledInvoice> build_invoice(GatewayEngine& engine, std::string_view invoice_no,
                                        invoice::Party buyer, std::vector<invoice::LineItem> items);

}  // namespace gateway
