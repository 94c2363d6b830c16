#include <unistd.h>

#include <csignal>
#include <new>

#include "main/app.h"
#include "main/console.h"
#include "mcp/server.h"
#include "mcp/stdio_server.h"

namespace {

// Installed as the new-handler, so that operator new calls this instead of
// throwing: unwinding would need memory of its own, and an answer cut where
// the memory ran out must never reach the host. Nothing here allocates: the
// whole answers already made go out, then one fixed line.
[[noreturn]] void end_out_of_memory() {
  write_all(STDOUT_FILENO, unsent_answers());
  write_all(STDERR_FILENO, "Error: out of memory\n");
  _exit(kExitOutOfMemory);
}

}  // namespace

int main() {
  std::set_new_handler(end_out_of_memory);
  // A host that goes away, or an output file that reaches its size limit,
  // must surface as a write error we can report, not as a silent death by
  // signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  stop_on_signals();
  McpSession session = make_mcp_session();
  TextOut err;
  const int status = serve_stdio(session, STDIN_FILENO, STDOUT_FILENO, err);
  write_all(STDERR_FILENO, err.str());
  return status;
}
