// The floor of bench/einvoice: reads a JSON Lines file whole (not timed),
// then walks every line with simdjson On-Demand, touching each value once and
// checking nothing, on the calling thread. Prints one JSON line per walk and
// kernel with the median documents per second of ROUNDS runs, by wall and by
// processor time.
//
// Usage: einvoice_floor FILE [ROUNDS]
//
// Walks: "floor" unescapes keys and parses numbers to double, as any JSON
// consumer does; "lean" compares keys escaped and keeps numbers as text, as
// a checker may. Kernels: "baseline" is the program as the engine is built
// (simdjson's fallback kernel inlined), "x86-64-v3" the same walk built for
// AVX2 processors, chosen at run time only where the processor has it.
#include <simdjson.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "einvoice_floor.h"

namespace {

// Seconds of processor time this process has used: on a machine shared with
// other work, the time the walk itself took.
double processor_time() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Variant {
  const char* walk;
  const char* kernel;
  einvoice_floor::Walk run;
  bool usable;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: einvoice_floor FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 3;
  simdjson::padded_string text;
  if (simdjson::padded_string::load(argv[1]).get(text)) {
    std::fprintf(stderr, "einvoice_floor: cannot read %s\n", argv[1]);
    return 66;
  }
  einvoice_floor::Lines input{text.data(), text.size() + simdjson::SIMDJSON_PADDING, {}};
  std::string_view rest(text.data(), text.size());
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    if (end > 0) input.lines.push_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  const bool v3 = __builtin_cpu_supports("x86-64-v3");
  const Variant variants[] = {
      {"floor", "baseline", einvoice_floor::floor_baseline, true},
      {"floor", "x86-64-v3", einvoice_floor::floor_v3, v3},
      {"lean", "baseline", einvoice_floor::lean_baseline, true},
      {"lean", "x86-64-v3", einvoice_floor::lean_v3, v3},
  };
  for (const Variant& variant : variants) {
    if (!variant.usable) {
      std::printf("{\"walk\":\"%s\",\"kernel\":\"%s\",\"usable\":false}\n", variant.walk,
                  variant.kernel);
      continue;
    }
    std::vector<double> seconds, processor_seconds;
    long sum = 0;
    for (int round = 0; round < rounds; ++round) {
      const auto start = std::chrono::steady_clock::now();
      const double processor_start = processor_time();
      sum = variant.run(input);
      processor_seconds.push_back(processor_time() - processor_start);
      seconds.push_back(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      if (sum < 0) {
        std::fprintf(stderr, "einvoice_floor: a line is not JSON\n");
        return 65;
      }
    }
    std::sort(seconds.begin(), seconds.end());
    std::sort(processor_seconds.begin(), processor_seconds.end());
    const double median = seconds[seconds.size() / 2];
    const double processor_median = processor_seconds[processor_seconds.size() / 2];
    const double count = static_cast<double>(input.lines.size());
    std::printf(
        "{\"walk\":\"%s\",\"kernel\":\"%s\",\"documents\":%zu,\"seconds\":%.4f,"
        "\"per_second\":%.0f,\"per_processor_second\":%.0f,\"touched\":%ld}\n",
        variant.walk, variant.kernel, input.lines.size(), median, count / median,
        count / processor_median, sum);
  }
  return 0;
}
