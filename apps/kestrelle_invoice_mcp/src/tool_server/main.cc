#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "base/exit_status.h"
#include "mcp/server.h"
#include "mcp/stdio_server.h"
#include "base/console.h"
#include "tool_server/served_programs.h"

namespace {

constexpr std::string_view kHelp =
    "Model Context Protocol tool server of kestrelle-invoice: GST invoicing tools for assistant "
    "hosts\n"
    "\n"
    "Usage: kestrelle-invoice-mcp [OPTIONS]\n"
    "\n"
    "An assistant host starts the server and talks JSON-RPC 2.0 with it over standard input and\n"
    "output, one message per line. The server ends when its input ends.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Print help\n"
    "  -V, --version  Print version\n";

constexpr std::string_view kProgramName = "kestrelle-invoice-mcp";

// Installed as the new-handler, so that operator new calls this instead of
// throwing: unwinding would need memory of its own, and an answer cut where
// the memory ran out must never reach the host. Nothing here allocates: the
// whole answers already made go out, then one fixed line.
[[noreturn]] void end_out_of_memory() {
  write_all(STDOUT_FILENO, unsent_answers());
  write_all(STDERR_FILENO, "Error: out of memory\n");
  _exit(kExitOutOfMemory);
}

bool is_help(std::string_view argument) { return argument == "-h" || argument == "--help"; }
bool is_version(std::string_view argument) { return argument == "-V" || argument == "--version"; }

int print(std::string_view text) {
  if (const int error = write_all(STDOUT_FILENO, text); error != 0) {
    std::string line = "Error: cannot write to standard output: ";
    line.append(std::strerror(error)).append("\n");
    write_all(STDERR_FILENO, line);
    return kExitOutputError;
  }
  return kExitSuccess;
}

// The server takes no arguments but the two every program answers; anything
// else is a mistake in the host's set-up, said at once rather than left to
// look like a server that hangs.
int answer_arguments(std::span<char*> arguments) {
  for (const std::string_view argument : arguments) {
    if (is_help(argument) || is_version(argument)) continue;
    std::string text = "error: unexpected argument '";
    text.append(argument)
        .append("' found\n\nUsage: ")
        .append(kProgramName)
        .append(" [OPTIONS]\n\nFor more information, try '--help'.\n");
    write_all(STDERR_FILENO, text);
    return kExitUsage;
  }
  if (is_help(arguments.front())) return print(kHelp);
  std::string text(kProgramName);
  text.append(" ").append(kServerVersion).append("\n");
  return print(text);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(end_out_of_memory);
  // A host that goes away, or an output file that reaches its size limit,
  // must surface as a write error we can report, not as a silent death by
  // signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc > 1) return answer_arguments(std::span(argv + 1, argv + argc));

  stop_on_signals();
  McpSession session = make_mcp_session(served_programs());
  TextOut err;
  const int status = serve_stdio(session, STDIN_FILENO, STDOUT_FILENO, err);
  write_all(STDERR_FILENO, err.str());
  return status;
}
