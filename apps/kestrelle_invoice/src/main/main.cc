#include <unistd.h>

#include <csignal>
#include <cstring>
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

  // The reports are collected whole and written afterwards, standard output
  // first: what a command printed before it failed then always reaches the
  // terminal before the report of why it failed.
  TextOut out;
  TextOut err;
  // The longest report (the demonstration) fits without regrowing.
  out.reserve(2048);
  int status = run_app(args, engine, out, err);
  // A run that already failed has said why; only a run that would have
  // succeeded is turned into an output error.
  if (const int error = write_all(STDOUT_FILENO, out.str()); error != 0 && status == kExitSuccess) {
    err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
    status = kExitOutputError;
  }
  write_all(STDERR_FILENO, err.str());
  return status;
}
