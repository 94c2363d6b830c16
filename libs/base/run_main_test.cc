#include "base/run_main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "base/exit_status.h"

namespace base {

namespace {

// What the run below ends with; set before the child that runs it is forked.
int body_status = 0;

int report_then_end(int, char**, TextOut& out, TextOut& err) {
  out << "report\n";
  out.end_of_unit();
  if (body_status != kExitSuccess) err << "why it failed\n";
  return body_status;
}

struct Ended {
  int status = -1;
  std::string err;
};

// Runs run_main in a child, as a program's main would, with standard output
// /dev/full and standard error a pipe read back here.
Ended run_to_full_disk(const MainSetup& setup) {
  int ends[2];
  if (::pipe(ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    ::close(ends[0]);
    char name[] = "program";
    char* argv[] = {name, nullptr};
    _exit(run_main(1, argv, setup, report_then_end));
  }
  ::close(ends[1]);
  Ended ended;
  char block[256];
  for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;) ended.err.append(block, got);
  ::close(ends[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  if (WIFEXITED(wait_status)) ended.status = WEXITSTATUS(wait_status);
  return ended;
}

// Whatever a run would have ended with, and whether its report is written
// whole or streamed, a standard output that cannot be written ends it with 74
// and one line saying so after its own; a run that ended with 74 has said why.
TEST(RunMain, AnUnwritableStandardOutputEndsTheRunWith74) {
  constexpr std::string_view kLine =
      "Error: cannot write to standard output: No space left on device\n";
  struct Case {
    int status;
    std::string expected_err;
  };
  const Case cases[] = {
      {kExitSuccess, std::string(kLine)},
      {kExitEngineError, "why it failed\n" + std::string(kLine)},
      {kExitDataError, "why it failed\n" + std::string(kLine)},
      {kExitSelfCheckFailed, "why it failed\n" + std::string(kLine)},
      {kExitOutputError, "why it failed\n"},
  };
  for (const std::size_t threshold : {std::size_t{0}, std::size_t{1}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.status) + (threshold == 0 ? " whole" : " streamed"));
      body_status = c.status;
      const Ended ended = run_to_full_disk({.stream_threshold = threshold});
      EXPECT_EQ(kExitOutputError, ended.status);
      EXPECT_EQ(c.expected_err, ended.err);
    }
  }
}

}  // namespace

}  // namespace base
