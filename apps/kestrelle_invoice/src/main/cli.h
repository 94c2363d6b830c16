#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "main/cli_table.h"

// One option's value: text or a float, as the option's type says.
using OptionValue = std::variant<std::string, double>;

// A parsed command: which row of the table, and a value for each of its
// options, the given one or the default, in the order of the row.
struct CliCommand {
  const CommandSpec* command_row = nullptr;  // the chosen row of the table
  std::vector<OptionValue> values;

  const CommandSpec& row() const { return *command_row; }
  // The value of the option with that id. Asking for an id the command does
  // not have, or with the wrong type, is a fault in the program and ends it.
  const std::string& text(std::string_view id) const;
  double number(std::string_view id) const;
};

// The command with every option at its default.
CliCommand command_with_defaults(const CommandSpec& row);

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

// Parses the process arguments; `args[0]` is the program's path and only
// names the program in usage lines.
ParseResult parse_command_line(std::span<const std::string_view> args);
