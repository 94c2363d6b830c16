// Arbitrary texts as the value of a float option.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_float_value;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_float_value(std::string_view(reinterpret_cast<const char*>(data), size)));
}
