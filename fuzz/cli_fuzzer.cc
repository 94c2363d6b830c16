// Arbitrary argument lists through the parser and the whole run, in memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_command_line;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_command_line(std::string_view(reinterpret_cast<const char*>(data), size)));
}
