#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Runs programs the way a shell would, for whole-program tests.

// kHeldOpen leaves standard input an open pipe that never delivers anything
// until the program has ended: a program that reads it would hang.
enum class StdinMode { kEmpty, kClosed, kData, kHeldOpen };
// kReaderLeavesEarly reads the first block of standard output and then closes
// the pipe, as `| head -c 1` would: writes after that fail. kFile is a
// regular file, as with `> file`, read back once the program has ended.
enum class StdoutMode { kPipe, kClosed, kDevFull, kBrokenPipe, kReaderLeavesEarly, kFile };

// A standard output that cannot be written, and the one line both programs
// answer it with on standard error.
struct UnwritableOutput {
  StdoutMode mode;
  std::string_view error_line;
};
inline constexpr UnwritableOutput kUnwritableOutputs[] = {
    {StdoutMode::kClosed, "Error: cannot write to standard output: Bad file descriptor\n"},
    {StdoutMode::kDevFull, "Error: cannot write to standard output: No space left on device\n"},
    {StdoutMode::kBrokenPipe, "Error: cannot write to standard output: Broken pipe\n"},
};

struct ProcessOptions {
  StdinMode stdin_mode = StdinMode::kEmpty;
  std::string stdin_data;  // written when stdin_mode is kData
  StdoutMode stdout_mode = StdoutMode::kPipe;
  // The program inherits its standard output pipe in non-blocking mode, and
  // nothing reads it until the pipe is full (or the program has ended), so
  // that a writer which does not wait for room is caught.
  bool stdout_nonblocking = false;
  // Sent to the program `signal_after` after it starts, before anything reads
  // its standard output (so a program with much to say is then blocked in a
  // write); the standard input data is written meanwhile.
  int signal = 0;
  std::chrono::milliseconds signal_after{0};
  // When set, the signal waits (after `signal_after`) until this returns
  // true for the program's process id, asked every few milliseconds: a state
  // of the program's to catch. A program that ends first is signalled then.
  std::function<bool(int pid)> signal_when = nullptr;
};

// What the kernel shows of a running program, for a `signal_when` to wait on
// a state instead of a guess at how long the program takes to get there.
bool catches_signal(int pid, int signal);  // a handler is installed for it
bool writing_to(int pid, int fd);          // a thread of it is in write(fd)

struct ProcessResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // the exit code, or -1 when killed by a signal
  int signal = 0;        // the signal that ended it, if any
};

// Runs `argv` (argv[0] is the path of the executable) and collects its
// standard output and error.
ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The path of the built kestrelle-invoice executable.
std::string kestrelle_binary();

// Runs kestrelle-invoice with `args`.
ProcessResult run_kestrelle(const std::vector<std::string>& args,
                            const ProcessOptions& options = {});

}  // namespace test_support
