// Feeds arbitrary argument lists through the whole run: parsing, dispatch and
// every command body, all in memory. The input is split at NUL bytes into
// arguments, which is exactly what a process can receive.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "lib/gateway_engine.h"
#include "main/app.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args{"kestrelle-invoice"};
  while (args.size() < 32) {
    const std::size_t nul = input.find('\0');
    args.push_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input.remove_prefix(nul + 1);
  }

  GatewayEngine engine = make_gateway_engine();
  std::ostringstream out, err;
  const int status = run_app(args, engine, out, err);
  // Usage errors must leave standard output untouched, and every run must end
  // in one of the documented statuses.
  if (status == kExitUsage && !out.str().empty()) std::abort();
  if (status != kExitSuccess && status != kExitEngineError && status != kExitUsage) std::abort();
  return 0;
}
