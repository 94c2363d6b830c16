// Check throughput per document over generated JSON Lines files of 5-line
// documents, read through the whole batch path (file, stream, reader,
// checks, duplicate keys), with the report thrown away.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "einvoice/batch.h"
#include "einvoice/document_generator.h"

namespace {

constexpr einvoice::CivilDate kToday{2026, 12, 15};

struct NullSink : einvoice::ReportSink {
  bool write(std::string_view) override { return true; }
};

std::string generated_file(int documents) {
  const std::string path = "/tmp/einvoice_bench_" + std::to_string(::getpid()) + "_" +
                           std::to_string(documents) + ".jsonl";
  std::ofstream file(path, std::ios::binary);
  einvoice::DocumentGenerator generator(42, kToday);
  for (int i = 0; i < documents; ++i) file << generator.priced(i + 1, 5) << '\n';
  return path;
}

void BM_CheckDocuments(benchmark::State& state) {
  const int documents = static_cast<int>(state.range(0));
  const std::string path = generated_file(documents);
  NullSink sink;
  for (auto _ : state) {
    const einvoice::BatchSummary summary =
        einvoice::check_inputs({path}, einvoice::CheckOptions{kToday}, false, sink);
    if (summary.with_errors != 0) state.SkipWithError("a generated document has an error");
    benchmark::DoNotOptimize(summary);
  }
  state.SetItemsProcessed(state.iterations() * documents);
  std::remove(path.c_str());
}
BENCHMARK(BM_CheckDocuments)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CheckDocumentsJson(benchmark::State& state) {
  const int documents = static_cast<int>(state.range(0));
  const std::string path = generated_file(documents);
  NullSink sink;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        einvoice::check_inputs({path}, einvoice::CheckOptions{kToday}, true, sink));
  }
  state.SetItemsProcessed(state.iterations() * documents);
  std::remove(path.c_str());
}
BENCHMARK(BM_CheckDocumentsJson)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
