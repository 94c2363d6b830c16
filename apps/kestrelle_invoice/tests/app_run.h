#pragma once

// A command line run inside the test process: parse, dispatch and report as
// the program does, with a fresh engine, but without a process or streams.
// Report texts are checked this way; whole-program tests keep what only a
// real process shows.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "frontend/app.h"
#include "main/invoice_program.h"
#include "text_test_support.h"

namespace test_support {

struct AppRun {
  std::string out;
  std::string err;
  int exit_status = -1;
};

// `args` are the words after the program's name; `clock` stamps
// acknowledgements.
inline AppRun run_in_process(const std::vector<std::string>& args,
                             const base::UtcClock& clock = base::system_utc_now) {
  std::vector<std::string_view> argv{"kestrelle-invoice"};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto state = frontend::make_program_state(gateway_rows::invoice_program());
  frontend::OpContext context{.state = state.get(), .clock = clock};
  base::TextOut out, err;
  const int status = frontend::run_app(gateway_rows::invoice_program(), argv, context, out, err);
  return {out.str(), err.str(), status};
}

// Runs `args` in-process and checks that the run succeeded quietly: status
// 0, nothing on standard error, and `expected_out` on standard output, after
// `mask` (which hides what changes from run to run, such as a timestamp).
inline ::testing::AssertionResult RunsQuietlyTo(const std::vector<std::string>& args,
                                                std::string_view expected_out,
                                                std::string (*mask)(const std::string&) = nullptr) {
  const AppRun run = run_in_process(args);
  if (run.exit_status != 0 || !run.err.empty()) {
    return ::testing::AssertionFailure() << "status " << run.exit_status << ", standard error:\n"
                                         << run.err;
  }
  return BytesEqual(expected_out, mask != nullptr ? mask(run.out) : run.out);
}

// The words of a command line, for failure messages: "[compile] [-a] [5]".
inline std::string describe_args(const std::vector<std::string>& args) {
  std::string text = "args:";
  for (const std::string& arg : args) text.append(" [").append(arg).append("]");
  return text;
}

}  // namespace test_support
