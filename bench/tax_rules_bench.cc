#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/aging.h"
#include "lib/pos_router.h"
#include "lib/tds_194q.h"

using gateway::AdjustmentNote;
using gateway::AgingReport;
using gateway::calculate_tds;
using gateway::compute_aging;
using gateway::GstSplit;
using gateway::InvoiceAge;
using gateway::NoteKind;
using gateway::Receivable;
using gateway::route_pos;
using gateway::TdsResult;

namespace {

// Values that change from one call to the next, so that no call is folded
// into the previous one.
double varying_value(std::int64_t i) { return 1000.25 + static_cast<double>(i % 4096); }

void BM_RoutePosInterstate(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    GstSplit split = route_pos("07", "27", varying_value(i++), 18.0);
    benchmark::DoNotOptimize(split);
  }
  state.SetItemsProcessed(state.iterations());
}

// The buyer's code carries blanks on both sides, so trimming has work to do.
void BM_RoutePosIntrastate(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    GstSplit split = route_pos("07", "\u00A007 ", varying_value(i++), 18.0);
    benchmark::DoNotOptimize(split);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CalculateTds(benchmark::State& state) {
  std::int64_t i = 0;
  for (auto _ : state) {
    TdsResult result = calculate_tds(varying_value(i) * 100.0, 4'999'000.0, 5'000'000.0);
    ++i;
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

struct Ledger {
  std::vector<Receivable> receivables;
  std::vector<AdjustmentNote> notes;
  std::vector<InvoiceAge> ages;
};

// `count` invoices with as many notes and ages. Invoice numbers are long
// enough to live on the heap, as real ones with a prefix and a year do;
// every tenth note names no invoice, and ages spread over all four buckets.
Ledger make_ledger(std::int64_t count) {
  Ledger ledger;
  const auto size = static_cast<std::size_t>(count);
  ledger.receivables.reserve(size);
  ledger.notes.reserve(size);
  ledger.ages.reserve(size);
  for (std::int64_t i = 0; i < count; ++i) {
    std::string invoice_no = "INV-2026-27-" + std::to_string(1'000'000 + i);
    ledger.receivables.push_back({.invoice_no = invoice_no,
                                  .buyer_gstin = "27BBBBB1111B1Z2",
                                  .invoice_date = "2026-09-01",
                                  .amount = varying_value(i),
                                  .outstanding = varying_value(i)});
    // Notes and ages arrive in another order than the invoices.
    const std::int64_t other = (i * 7919) % count;
    ledger.notes.push_back({.note_no = "DN-" + std::to_string(i),
                            .invoice_no = i % 10 == 9
                                              ? "UNKNOWN-" + std::to_string(i)
                                              : "INV-2026-27-" + std::to_string(1'000'000 + other),
                            .buyer_gstin = "27BBBBB1111B1Z2",
                            .note_date = "2026-11-01",
                            .reason = "Rate difference",
                            .taxable_amount = 100.0,
                            .gst_amount = 18.0,
                            .kind = i % 3 == 0 ? NoteKind::Credit : NoteKind::Debit});
    ledger.ages.push_back({.invoice_no = "INV-2026-27-" + std::to_string(1'000'000 + other),
                           .days_outstanding = i % 120});
  }
  return ledger;
}

void BM_ComputeAging(benchmark::State& state) {
  const Ledger ledger = make_ledger(state.range(0));
  for (auto _ : state) {
    AgingReport report = compute_aging(ledger.receivables, ledger.notes, ledger.ages);
    benchmark::DoNotOptimize(report.total_outstanding);
  }
  // One item is one invoice with its note and its age.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["per_invoice"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_RoutePosInterstate);
BENCHMARK(BM_RoutePosIntrastate);
BENCHMARK(BM_CalculateTds);
BENCHMARK(BM_ComputeAging)
    ->RangeMultiplier(10)
    ->Range(10, 1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
