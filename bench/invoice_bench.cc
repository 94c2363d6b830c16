#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "invoice/pdf_writer.h"
#include "lib/gateway_engine.h"
#include "lib/invoicing.h"
#include "lib/samples.h"

using gateway::build_invoice;
using gateway::CompiledInvoice;
using gateway::Expected;
using gateway::GatewayEngine;
using gateway::make_gateway_engine;
using gateway::sample_buyer;

using invoice::Invoice;
using invoice::LineItem;
using invoice::render_pdf;

// Every allocation of the process is counted, so that each benchmark can
// report how many a call makes: a one-line invoice should allocate only what
// it keeps, with the PDF buffer reserved once.
namespace {
std::atomic<std::int64_t> allocations{0};
}  // namespace

// Kept out of line: inlined, GCC sees `free` meet a pointer from `operator
// new` and warns, though the pair is exactly the replacement the standard
// allows.
[[gnu::noinline]] void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Lines that vary a little, as a real invoice's do, so that no number formats
// faster than usual by repeating.
std::vector<LineItem> bench_items(std::int64_t count) {
  std::vector<LineItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    items.push_back({.description = "Enterprise Kestrelle Server License " + std::to_string(i),
                     .hsn = "9983",
                     .quantity = static_cast<double>(1 + i % 7),
                     .rate = 1499.99 + static_cast<double>(i % 1000),
                     .gst_rate = 18.0});
  }
  return items;
}

// Reports time per line as well as per call, so that linear growth shows as
// a flat per-line figure across the sizes.
void count_lines(benchmark::State& state, std::int64_t allocations_before) {
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations.load() - allocations_before),
                         benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_line"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RenderPdf(benchmark::State& state) {
  GatewayEngine engine = make_gateway_engine();
  const Invoice invoice =
      build_invoice(engine, "INV-2026-0001", sample_buyer(), bench_items(state.range(0)))->invoice;
  const std::int64_t before = allocations.load();
  for (auto _ : state) {
    std::vector<std::uint8_t> pdf = render_pdf(invoice);
    benchmark::DoNotOptimize(pdf.data());
  }
  count_lines(state, before);
}

// The items are consumed by each build, so every iteration copies them
// first; the copy is part of what a caller pays and is timed with the build.
void BM_BuildInvoice(benchmark::State& state) {
  GatewayEngine engine = make_gateway_engine();
  const std::vector<LineItem> items = bench_items(state.range(0));
  const std::int64_t before = allocations.load();
  for (auto _ : state) {
    Expected<CompiledInvoice> compiled =
        build_invoice(engine, "INV-2026-0001", sample_buyer(), items);
    benchmark::DoNotOptimize(compiled->pdf.data());
  }
  count_lines(state, before);
}

BENCHMARK(BM_RenderPdf)->RangeMultiplier(10)->Range(1, 100'000);
BENCHMARK(BM_BuildInvoice)->RangeMultiplier(10)->Range(1, 100'000);

}  // namespace

BENCHMARK_MAIN();
