#include "base/run_main.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <new>
#include <string_view>

#include "base/exit_status.h"

namespace base {

namespace {

// The whole report of the run, while it is collected, and what the program
// owes, for the out-of-memory path.
const TextOut* whole_report = nullptr;
void (*owed_on_out_of_memory)() = nullptr;

[[noreturn]] void end_out_of_memory() {
  if (whole_report != nullptr) write_all(STDOUT_FILENO, whole_report->str());
  if (owed_on_out_of_memory != nullptr) owed_on_out_of_memory();
  write_all(STDERR_FILENO, "Error: out of memory\n");
  _exit(kExitOutOfMemory);
}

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

}  // namespace

int run_main(int argc, char** argv, const MainSetup& setup, MainBody body) {
  owed_on_out_of_memory = setup.out_of_memory;
  std::set_new_handler(end_out_of_memory);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);

  const bool whole = setup.stream_threshold == 0;
  StandardOutput standard_output;
  TextOut out = whole ? TextOut() : TextOut(standard_output, setup.stream_threshold);
  TextOut err;
  if (whole) whole_report = &out;
  int status = body(argc, argv, out, err);
  int error = 0;
  if (whole) {
    error = write_all(STDOUT_FILENO, out.str());
    whole_report = nullptr;  // written once, whatever happens next
  } else {
    out.flush();
    error = standard_output.error();
  }
  if (error != 0 && status != kExitOutputError) {
    err << "Error: cannot write to standard output: " << std::strerror(error) << '\n';
    status = kExitOutputError;
  }
  write_all(STDERR_FILENO, err.str());
  return status;
}

}  // namespace base
