/*
 * Times four parts of the invoice gateway with Google Benchmark: generating an e-invoice
 * acknowledgement with a fixed clock and with no clock argument, looking HSN entries up by a code
 * prefix, a keyword and a padded mixed-case non-ASCII keyword, and parsing one command line
 * against the invoice program. Each benchmark builds its engine or arguments once, outside the
 * timed loop, and reports one item per iteration.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string_view>
#include <vector>

#include "frontend/cli.h"
#include "lib/einvoicing.h"
#include "lib/gateway_engine.h"
#include "lib/hsn_directory.h"
#include "main/invoice_program.h"

using gateway_rows::invoice_program;

using frontend::parse_command_line;
using frontend::ParseResult;

using gateway::GatewayEngine;
using gateway::generate_einvoice;
using gateway::hsn_lookup;
using gateway::HsnEntry;
using gateway::make_gateway_engine;

using invoice::EInvoiceAck;

using base::UtcTime;

namespace {

// A fixed clock, so the benchmark times the acknowledgement and not the
// system call behind the clock.
UtcTime fixed_time() {
  using namespace std::chrono;
  // Midnight of a fixed day, plus eight hours and 123456700 nanoseconds, so the acknowledgement's
  // time carries a sub-second part down to 100 ns.
  return UtcTime(sys_days(year(2026) / 12 / 14)) + hours(8) + nanoseconds(123456700);
}

// The engine is made once; every iteration generates the same invoice against the fixed clock, so
// only generation is timed.
void BM_GenerateEinvoice(benchmark::State& state) {
  GatewayEngine engine = make_gateway_engine();
  for (auto _ : state) {
    EInvoiceAck ack =
        generate_einvoice(engine, "INV-2026-0001", "27BBBBB1111B1Z2", 295000.0, fixed_time);
    benchmark::DoNotOptimize(ack.irn.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The same call without the clock argument; set against BM_GenerateEinvoice, the difference is
// what the default clock costs.
void BM_GenerateEinvoiceSystemClock(benchmark::State& state) {
  GatewayEngine engine = make_gateway_engine();
  for (auto _ : state) {
    EInvoiceAck ack = generate_einvoice(engine, "INV-2026-0001", "27BBBBB1111B1Z2", 295000.0);
    benchmark::DoNotOptimize(ack.irn.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The query comes from BENCHMARK_CAPTURE below; the directory is built once and only the lookup is
// timed.
void BM_HsnLookup(benchmark::State& state, std::string_view query) {
  const GatewayEngine engine = make_gateway_engine();
  for (auto _ : state) {
    std::vector<HsnEntry> hits = hsn_lookup(engine.hsn_directory, query);
    benchmark::DoNotOptimize(hits.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_HsnLookup, code_prefix, "84");
BENCHMARK_CAPTURE(BM_HsnLookup, keyword, "Computer");
// Blanks on both sides and mixed-case letters outside ASCII, to time a query unlike the plain ones
// above.
BENCHMARK_CAPTURE(BM_HsnLookup, keyword_non_ascii, "  ÇOMPUTER SERVİCES ");

// The arguments use a long option with a separate value, a short option and the --name=value form.
void BM_ParseCommandLine(benchmark::State& state) {
  const std::vector<std::string_view> args = {"kestrelle-invoice", "einvoice", "--invoice-no",
                                              "INV-2026-0001",     "-b",       "27BBBBB1111B1Z2",
                                              "--total=295000.50"};
  for (auto _ : state) {
    ParseResult parsed = parse_command_line(invoice_program(), args);
    // The address is passed because ParseResult is a whole object, not a buffer.
    benchmark::DoNotOptimize(&parsed);
  }
  state.SetItemsProcessed(state.iterations());
}

// BM_HsnLookup is registered by its three captures above, not here.
BENCHMARK(BM_GenerateEinvoice);
BENCHMARK(BM_GenerateEinvoiceSystemClock);
BENCHMARK(BM_ParseCommandLine);

}  // namespace

BENCHMARK_MAIN();
