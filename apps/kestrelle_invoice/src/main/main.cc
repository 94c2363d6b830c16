#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "frontend/app.h"
#include "main/console.h"
#include "main/invoice_program.h"

namespace {

// The report of the run, once it exists, for the out-of-memory path.
const TextOut* report = nullptr;

// Installed as the new-handler, so that operator new calls this instead of
// throwing std::bad_alloc. Unwinding would need memory of its own (libstdc++
// then falls back on a small emergency pool, which an address-space limit can
// leave empty), and a bad_alloc that reaches a noexcept frame ends the run by
// abort. Nothing here allocates: the report is written as it stands (a string
// whose growth failed still holds everything appended before), then one fixed
// line.
[[noreturn]] void end_out_of_memory() {
  if (report != nullptr) write_all(STDOUT_FILENO, report->str());
  write_all(STDERR_FILENO, "Error: out of memory\n");
  _exit(kExitOutOfMemory);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(end_out_of_memory);
  // A reader that goes away, or a file that reaches its size limit, must
  // surface as a write error we can report, not as a silent death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  const auto state = make_program_state(invoice_program());
  const UtcClock clock = system_utc_now;
  OpContext context{.state = state.get(), .clock = clock};
  std::vector<std::string_view> args(argv, argv + argc);

  // The reports are collected whole and written afterwards, standard output
  // first: what a command printed before it failed then always reaches the
  // terminal before the report of why it failed.
  TextOut out;
  TextOut err;
  report = &out;
  // The longest report (the demonstration) fits without regrowing.
  out.reserve(2048);
  int status = run_app(invoice_program(), args, context, out, err);
  // A run that already failed has said why; only a run that would have
  // succeeded is turned into an output error.
  const int error = write_all(STDOUT_FILENO, out.str());
  report = nullptr;  // written once, whatever happens next
  if (error != 0 && status == kExitSuccess) {
    err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
    status = kExitOutputError;
  }
  write_all(STDERR_FILENO, err.str());
  return status;
}
