// Arbitrary tax invoice texts and amounts through the tax invoice renderer.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_checks.h"

using fuzz_checks::check_tax_invoice_render;
using fuzz_checks::crash_on_problem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return crash_on_problem(
      check_tax_invoice_render(std::string_view(reinterpret_cast<const char*>(data), size)));
}
