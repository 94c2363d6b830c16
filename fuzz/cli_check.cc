#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/console.h"
#include "frontend/app.h"
#include "frontend/cli.h"
#include "fuzz_checks.h"
#include "main/invoice_program.h"

namespace fuzz_checks {

using gateway_rows::invoice_program;

using frontend::HelpRequest;
using frontend::make_program_state;
using frontend::OpContext;
using frontend::parse_command_line;
using frontend::ParseResult;
using frontend::run_app;
using frontend::UsageError;

using base::kExitEngineError;
using base::kExitSuccess;
using base::kExitUsage;
using base::system_utc_now;
using base::TextOut;
using base::UtcClock;

namespace {

// Every command line ends in a parse, help, or a usage error that opens with
// "error: " and closes with the pointer to the help.
std::string parse_problem(const ParseResult& parsed) {
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    if (!usage->text.starts_with("error: ")) {
      return "usage error without \"error: \": " + usage->text;
    }
    if (!usage->text.ends_with("\n\nFor more information, try '--help'.\n")) {
      return "usage error without the closing line: " + usage->text;
    }
  }
  const auto* help = std::get_if<HelpRequest>(&parsed);
  if (help != nullptr && (help->text.empty() || !help->text.ends_with('\n'))) {
    return "help text not ended by a line feed: " + help->text;
  }
  return "";
}

}  // namespace

std::string check_command_line(std::string_view input) {
  // NUL cannot occur inside a process argument, so each argument is ended by
  // one (the last may go without): the empty input is the empty command line
  // and a lone NUL one empty argument. The cap keeps runs short without
  // losing any shape of command line the parser distinguishes.
  std::vector<std::string_view> args{"kestrelle-invoice"};
  while (!input.empty() && args.size() < 32) {
    const std::size_t nul = input.find('\0');
    args.push_back(input.substr(0, nul));
    if (nul == std::string_view::npos) break;
    input.remove_prefix(nul + 1);
  }

  // The same words once more with the first as the program's path, which
  // only names the program in usage lines.
  if (args.size() > 1) {
    const std::vector<std::string_view> started_as(args.begin() + 1, args.end());
    if (std::string problem = parse_problem(parse_command_line(invoice_program(), started_as));
        !problem.empty()) {
      return problem;
    }
  }

  const ParseResult parsed = parse_command_line(invoice_program(), args);
  if (std::string problem = parse_problem(parsed); !problem.empty()) return problem;
  const auto* usage = std::get_if<UsageError>(&parsed);
  const auto* help = std::get_if<HelpRequest>(&parsed);

  const auto state = make_program_state(invoice_program());
  const UtcClock clock = system_utc_now;
  OpContext context{.state = state.get(), .clock = clock};
  TextOut out, err;
  const int status = run_app(invoice_program(), args, context, out, err);
  if (usage != nullptr) {
    // A usage error leaves standard output untouched.
    if (status != kExitUsage || !out.str().empty() || err.str() != usage->text) {
      return "usage error not reported alone on standard error with status 2";
    }
  } else if (help != nullptr) {
    if (status != kExitSuccess || out.str() != help->text || !err.str().empty()) {
      return "help not printed alone on standard output with status 0";
    }
  } else if (status != kExitSuccess && status != kExitEngineError) {
    return "a parsed command line ended with status " + std::to_string(status);
  } else if (status == kExitEngineError && !err.str().starts_with("Error: ")) {
    return "engine error without \"Error: \": " + err.str();
  } else if (status == kExitSuccess && !err.str().empty()) {
    return "a successful run wrote to standard error: " + err.str();
  }
  return "";
}

}  // namespace fuzz_checks
