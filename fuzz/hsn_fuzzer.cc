// Arbitrary queries through the HSN/SAC directory search and its text helpers.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_hsn_lookup;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_hsn_lookup(std::string_view(reinterpret_cast<const char*>(data), size)));
}
