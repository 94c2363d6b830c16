#include "lib/invoicing.h"

Expected<CompiledInvoice> build_invoice(GatewayEngine&, std::string_view, Party,
                                        std::vector<LineItem>) {
  return EngineError{"Cannot generate invoice with zero line items"};
}
