#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ostream>
#include <string_view>
#include <vector>

#include "lib/gateway_engine.h"
#include "main/app.h"
#include "main/console.h"

int main(int argc, char** argv) {
  // A reader that goes away must surface as a write error we can report, not
  // as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);

  GatewayEngine engine = make_gateway_engine();
  std::vector<std::string_view> args(argv, argv + argc);

  // The buffers live outside main's frame: on the stack their 16 KiB would
  // push every frame below them onto fresh pages, each one more page fault in
  // a run this short. Only the part a report fills is ever touched.
  static FdStreamBuf out_buf(STDOUT_FILENO);
  static FdStreamBuf err_buf(STDERR_FILENO);
  std::ostream out(&out_buf);
  std::ostream err(&err_buf);
  int status = run_app(args, engine, out, err);
  out.flush();
  // A run that already failed has said why; only a run that would have
  // succeeded is turned into an output error.
  if (out_buf.error() != 0 && status == kExitSuccess) {
    err << "Error: cannot write to standard output: " << std::strerror(out_buf.error()) << '\n';
    status = kExitOutputError;
  }
  err.flush();
  return status;
}
