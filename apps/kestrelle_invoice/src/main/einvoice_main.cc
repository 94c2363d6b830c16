#include <string_view>
#include <vector>

#include "base/run_main.h"
#include "einvoice/temporary_file.h"
#include "lib/gateway_engine.h"
#include "main/app.h"
#include "ops/console.h"
#include "ops/einvoice_program.h"

// kestrelle-einvoice: the same front end as kestrelle-invoice over the rows
// of real documents. Its reports stream: a batch of a million documents
// hands its lines to standard output as it goes, never holding them all.

namespace {

int run(int argc, char** argv, TextOut& out, TextOut& err) {
  GatewayEngine engine = make_gateway_engine();
  const UtcClock clock = system_utc_now;
  OpContext context{.engine = engine, .clock = clock};
  const std::vector<std::string_view> args(argv, argv + argc);
  return run_app(einvoice_program(), args, context, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  // A temporary file prepare was writing goes with the run.
  return run_main(argc, argv,
                  {.stream_threshold = 64 * 1024, .out_of_memory = einvoice::remove_temporary_file},
                  run);
}
