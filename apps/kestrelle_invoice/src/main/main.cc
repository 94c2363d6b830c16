#include <string_view>
#include <vector>

#include "base/run_main.h"
#include "lib/gateway_engine.h"
#include "main/app.h"
#include "ops/console.h"
#include "ops/invoice_program.h"

namespace {

// The reports are collected whole and written once the run is over, standard
// output first.
int run(int argc, char** argv, TextOut& out, TextOut& err) {
  // The longest report (the demonstration) fits without regrowing.
  out.reserve(2048);
  GatewayEngine engine = make_gateway_engine();
  const UtcClock clock = system_utc_now;
  OpContext context{.engine = engine, .clock = clock};
  const std::vector<std::string_view> args(argv, argv + argc);
  return run_app(invoice_program(), args, context, out, err);
}

}  // namespace

int main(int argc, char** argv) { return run_main(argc, argv, {}, run); }
