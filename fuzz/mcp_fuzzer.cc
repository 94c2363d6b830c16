// Arbitrary bytes as a host's side of a session with the MCP tool server:
// lines of requests, notifications and anything else.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_mcp_session;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_mcp_session(std::string_view(reinterpret_cast<const char*>(data), size)));
}
