#include <pthread.h>
#include <unistd.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "base/console.h"
#include "base/exit_status.h"
#include "base/run_main.h"
#include "mcp/server.h"
#include "mcp/stdio_server.h"
#include "project_version.h"
#include "tool_server/served_programs.h"

using mcp::make_mcp_session;
using mcp::McpSession;
using mcp::serve_stdio;
using mcp::stop_on_signals;
using mcp::unsent_answers;

using base::kExitOutOfMemory;
using base::kExitSuccess;
using base::kExitUsage;
using base::run_main;
using base::TextOut;
using base::write_all;
using tool_server::served_programs;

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

// An answer cut where the memory ran out must never reach the host: the
// whole answers already made go out, and nothing of the one being made.
void write_unsent_answers() { write_all(STDOUT_FILENO, unsent_answers()); }

bool is_help(std::string_view argument) { return argument == "-h" || argument == "--help"; }
bool is_version(std::string_view argument) { return argument == "-V" || argument == "--version"; }

// The server takes no arguments but the two every program answers; anything
// else is a mistake in the host's set-up, said at once rather than left to
// look like a server that hangs.
int answer_arguments(std::span<char*> arguments, TextOut& out, TextOut& err) {
  for (const std::string_view argument : arguments) {
    if (is_help(argument) || is_version(argument)) continue;
    err << "error: unexpected argument '" << argument << "' found\n\nUsage: " << kProgramName
        << " [OPTIONS]\n\nFor more information, try '--help'.\n";
    return kExitUsage;
  }
  if (is_help(arguments.front())) {
    out << kHelp;
  } else {
    out << kProgramName << ' ' << KESTRELLE_VERSION << '\n';
  }
  return kExitSuccess;
}

// The session runs on a thread of its own, with a stack of this size
// whatever stack limit the host started the server under: the command line
// runs under a limit of 16 KiB, where listing the tools or rendering an
// invoice would overflow the main thread's stack. The deepest call needs a
// few tens of KiB (messages nest 64 levels at most); the pages are mapped
// only as they are touched.
constexpr std::size_t kSessionStackBytes = std::size_t{1} << 20;

struct Session {
  TextOut* err = nullptr;
  int status = 0;
};

void* serve_session(void* argument) {
  Session& session = *static_cast<Session*>(argument);
  McpSession mcp_session = make_mcp_session(served_programs());
  session.status = serve_stdio(mcp_session, STDIN_FILENO, STDOUT_FILENO, *session.err);
  return nullptr;
}

int run(int argc, char** argv, TextOut& out, TextOut& err) {
  if (argc > 1) return answer_arguments(std::span(argv + 1, argv + argc), out, err);
  // Before the thread starts, so that it starts with the stop signals held
  // back as serve_stdio expects; this thread keeps them held for good.
  stop_on_signals();
  Session session{.err = &err};
  pthread_attr_t attributes;
  pthread_t thread;
  const bool started = pthread_attr_init(&attributes) == 0 &&
                       pthread_attr_setstacksize(&attributes, kSessionStackBytes) == 0 &&
                       pthread_create(&thread, &attributes, serve_session, &session) == 0;
  pthread_attr_destroy(&attributes);
  if (!started) {
    // What a new thread needs is the mapping of its stack: failing that is
    // the server running out of memory before its first answer.
    err << "Error: out of memory\n";
    return kExitOutOfMemory;
  }
  pthread_join(thread, nullptr);
  return session.status;
}

}  // namespace

int main(int argc, char** argv) {
  return run_main(argc, argv, {.out_of_memory = write_unsent_answers}, run);
}
