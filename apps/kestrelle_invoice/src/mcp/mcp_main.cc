#include <unistd.h>

#include <csignal>

#include "mcp/server.h"
#include "mcp/stdio_server.h"
#include "ops/console.h"

int main() {
  // A host that goes away, or an output file that reaches its size limit,
  // must surface as a write error we can report, not as a silent death by
  // signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  McpSession session = make_mcp_session();
  TextOut err;
  const int status = serve_stdio(session, STDIN_FILENO, STDOUT_FILENO, err);
  write_all(STDERR_FILENO, err.str());
  return status;
}
