#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "frontend/operation.h"

namespace frontend {

// The command line of a program built on operation rows (ops/operation.h):
// the parser, the help listings, the usage lines and the suggestions for
// mistyped names are all read off the program's rows.

// The parser answers `help` itself; it is listed after the rows' commands.
inline constexpr std::string_view kHelpCommandAbout =
    "Print this message or the help of the given subcommand(s)";

// A parsed command: its row and a value for each of the row's options, the
// given one or the default, in the order of the row.
using CliCommand = OpValues;

struct Cli {
  std::optional<CliCommand> command;  // absent when no command was given
};

// Help was asked for: the text goes to standard output and the run ends with 0.
struct HelpRequest {
  std::string text;
};

// The command line is malformed: the text goes to standard error and the run
// ends with 2.
struct UsageError {
  std::string text;
};

using ParseResult = std::variant<Cli, HelpRequest, UsageError>;

// Parses the process arguments of `program`; `args[0]` is the program's path
// and only names the program in usage lines.
ParseResult parse_command_line(const Program& program, std::span<const std::string_view> args);

// The help listing of the program, as `help` prints it.
std::string program_help(const Program& program, std::string_view invocation);

// Whether the option is one of the command line's (a tool's own argument is not).
inline bool on_command_line(const OptionRow& option) { return option.reach != OptionReach::kTool; }

}  // namespace frontend
