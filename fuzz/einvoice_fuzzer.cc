// Arbitrary text as an e-invoice document: read, priced, checked, written
// and read back.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_einvoice_document;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_einvoice_document(std::string_view(reinterpret_cast<const char*>(data), size)));
}
