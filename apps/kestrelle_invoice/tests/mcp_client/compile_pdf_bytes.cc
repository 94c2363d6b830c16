// Writes to standard output the PDF that the engine renders for the `compile`
// command's sample invoice, so that the end-to-end test can compare a tool
// server's document with it byte for byte.
//
// usage: compile_pdf_bytes INVOICE_NO AMOUNT

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "lib/gateway_engine.h"
#include "lib/invoicing.h"

using gateway::build_invoice;
using gateway::CompiledInvoice;
using gateway::Expected;
using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using invoice::LineItem;
using invoice::Party;

using base::write_all;

int main(int argc, char** argv) {
  if (argc != 3) {
    write_all(STDERR_FILENO, "usage: compile_pdf_bytes INVOICE_NO AMOUNT\n");
    return 2;
  }
  // The buyer and the single line of the `compile` command, written out here
  // on purpose: the test states what it expects instead of asking the code
  // under test.
  Party buyer{
      .name = "Apex Global Logistics Ltd",
      .gstin = "27BBBBB1111B1Z2",
      .address = "Bandra Kurla Complex, Mumbai 400051",
      .state = "Maharashtra",
      .state_code = "27",
  };
  std::vector<LineItem> items;
  items.push_back(LineItem{
      .description = "Enterprise Kestrelle Server License",
      .hsn = "9983",
      .quantity = 1.0,
      .rate = std::strtod(argv[2], nullptr),
      .gst_rate = 18.0,
  });

  GatewayEngine engine = make_gateway_engine();
  Expected<CompiledInvoice> compiled =
      build_invoice(engine, argv[1], std::move(buyer), std::move(items));
  if (!compiled) {
    write_all(STDERR_FILENO, compiled.error().message);
    write_all(STDERR_FILENO, "\n");
    return 1;
  }
  const std::vector<std::uint8_t>& pdf = compiled->pdf;
  return write_all(STDOUT_FILENO,
                   std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size())) == 0
             ? 0
             : 74;
}
