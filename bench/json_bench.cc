// What the tool server spends writing JSON: its own writer next to the JSON
// library building and printing the same texts, side by side in one run. The
// server writes with whichever is faster; these keep the choice measured.
//
//   build/ci/json_bench
//
// Each pair writes the same document (checked before timing; the library
// writes a whole number as 150000.0 where the server writes 150000): the
// result record of compile_invoice and the whole tools/list result.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "base/record.h"
#include "lib/gateway_engine.h"
#include "lib/samples.h"
#include "main/records.h"
#include "mcp/tools.h"
#include "tool_server/served_programs.h"

using tool_server::served_programs;

using mcp::list_tools;
using mcp::make_tools;
using mcp::Tool;

using gateway::compile_sample_invoice;
using gateway::CompiledInvoice;
using gateway::GatewayEngine;
using gateway::make_gateway_engine;

using invoice::Invoice;
using invoice::InvoiceLine;

using base::record_json;

namespace {

using OrderedJson = nlohmann::ordered_json;

const CompiledInvoice& sample() {
  static const CompiledInvoice compiled = [] {
    GatewayEngine engine = make_gateway_engine();
    return *compile_sample_invoice(engine, "INV-2026-0001", 150000.0);
  }();
  return compiled;
}

std::string record_with_library(const CompiledInvoice& compiled) {
  const Invoice& invoice = compiled.invoice;
  OrderedJson lines = OrderedJson::array();
  for (const InvoiceLine& line : invoice.lines) {
    lines.push_back({{"description", line.description},
                     {"hsn", line.hsn},
                     {"quantity", line.quantity},
                     {"rate", line.rate},
                     {"gst_rate", line.gst_rate},
                     {"taxable_value", line.taxable_value},
                     {"cgst", line.cgst},
                     {"sgst", line.sgst},
                     {"igst", line.igst},
                     {"total", line.total}});
  }
  const OrderedJson record = {{"invoice_no", invoice.invoice_no},
                              {"invoice_date", invoice.invoice_date},
                              {"taxable_subtotal", invoice.taxable_subtotal},
                              {"total_cgst", invoice.total_cgst},
                              {"total_sgst", invoice.total_sgst},
                              {"total_igst", invoice.total_igst},
                              {"grand_total", invoice.grand_total},
                              {"pdf_size", compiled.pdf.size()},
                              {"lines", std::move(lines)}};
  return record.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Only the writing is timed: the record of one compile, written again and
// again, by its describe() as the tool writes it.
void BM_RecordWithWriter(benchmark::State& state) {
  const CompiledInvoice& compiled = sample();
  for (auto _ : state) {
    std::string out = record_json(compiled);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RecordWithWriter);

void BM_RecordWithLibrary(benchmark::State& state) {
  const CompiledInvoice& compiled = sample();
  for (auto _ : state) {
    std::string out = record_with_library(compiled);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RecordWithLibrary);

// tools/list, written once a session: the descriptions and both schemas of
// every tool.
void BM_ToolsListWithWriter(benchmark::State& state) {
  const std::vector<Tool> tools = make_tools(served_programs());
  for (auto _ : state) {
    std::string out = list_tools(tools);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ToolsListWithWriter);

// The same listing through the library: the writer's text parsed into an
// ordered document once, then printed, which is the least the library needs
// to hold and write it.
void BM_ToolsListWithLibrary(benchmark::State& state) {
  const OrderedJson listed = OrderedJson::parse(list_tools(make_tools(served_programs())));
  for (auto _ : state) {
    const OrderedJson copy = listed;
    std::string out = copy.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ToolsListWithLibrary);

}  // namespace

int main(int argc, char** argv) {
  // The pairs must write the same document, or the comparison means nothing.
  const std::string listed = list_tools(make_tools(served_programs()));
  if (OrderedJson::parse(record_json(sample())) !=
          OrderedJson::parse(record_with_library(sample())) ||
      OrderedJson::parse(listed).dump(-1, ' ', false, OrderedJson::error_handler_t::replace) !=
          listed) {
    std::cerr << "json_bench: the writer and the library write different texts\n"
              << record_json(sample()) << '\n'
              << record_with_library(sample()) << '\n';
    return EXIT_FAILURE;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return EXIT_SUCCESS;
}
