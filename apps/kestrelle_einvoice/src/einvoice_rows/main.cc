#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "einvoice/temporary_file.h"
#include "frontend/app.h"
#include "base/console.h"
#include "einvoice_rows/einvoice_program.h"

// kestrelle-einvoice: the same front end as kestrelle-invoice over the rows
// of real documents. Its reports stream: a batch of a million documents
// hands its lines to standard output as it goes, never holding them all.

namespace {

// Standard output, written as the report grows; the first failed write is
// kept, and nothing more is attempted after it.
class StandardOutput : public TextSink {
 public:
  void take(std::string_view text) override {
    if (error_ == 0) error_ = write_all(STDOUT_FILENO, text);
  }
  int error() const { return error_; }

 private:
  int error_ = 0;
};

// Installed as the new-handler: nothing here allocates. A temporary file
// prepare was writing goes with the run.
[[noreturn]] void end_out_of_memory() {
  einvoice::remove_temporary_file();
  write_all(STDERR_FILENO, "Error: out of memory\n");
  _exit(kExitOutOfMemory);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_new_handler(end_out_of_memory);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  const auto state = make_program_state(einvoice_program());
  const UtcClock clock = system_utc_now;
  OpContext context{.state = state.get(), .clock = clock};
  std::vector<std::string_view> args(argv, argv + argc);

  StandardOutput standard_output;
  TextOut out(standard_output, 64 * 1024);
  TextOut err;
  int status = run_app(einvoice_program(), args, context, out, err);
  out.flush();
  const int error = standard_output.error();
  if (error != 0 && status != kExitOutputError) {
    err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
    status = kExitOutputError;
  }
  write_all(STDERR_FILENO, err.str());
  return status;
}
