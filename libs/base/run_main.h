#pragma once

#include <cstddef>

#include "base/console.h"

namespace base {

// The set-up every program of the project runs under, in one place so that
// the programs cannot drift apart:
//
// - When memory runs out, operator new calls a handler instead of throwing:
//   unwinding would need memory of its own, and a bad_alloc that reaches a
//   noexcept frame ends the run by abort. The handler allocates nothing: it
//   writes a whole report as it stands (a string whose growth failed still
//   holds everything appended before), lets the program write or undo what
//   it owes, writes "Error: out of memory" and exits with 71.
// - SIGPIPE and SIGXFSZ are ignored: a reader that goes away, or a file that
//   reaches its size limit, surfaces as a write error the run reports, not
//   as a silent death by signal.
// - Standard output is written before standard error, so that what a run
//   printed before it failed reaches the terminal before why it failed.
// - When standard output cannot be written, standard error says so in one
//   line and the run ends with 74, whatever it would have ended with; a run
//   that already ended with 74 has said why.
struct MainSetup {
  // 0: the report is collected whole and written once the run is over (every
  // report of kestrelle-invoice is a few kilobytes, and one write is the
  // cheapest). Otherwise it streams: the text is written whenever a unit of
  // work ends with at least this many bytes collected.
  std::size_t stream_threshold = 0;
  // What the program owes when memory runs out, written or undone before the
  // line that says so; it must allocate nothing. Null: nothing.
  void (*out_of_memory)() = nullptr;
};

// The run itself: its report goes to `out`, the lines saying why it failed
// to `err`; it returns the exit status.
using MainBody = int (*)(int argc, char** argv, TextOut& out, TextOut& err);

// Sets the process up, runs `body`, writes its reports and returns the exit
// status for main to return.
int run_main(int argc, char** argv, const MainSetup& setup, MainBody body);

}  // namespace base
