#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// The parsed command line: one alternative per command, carrying its option
// values (the given value or the default).
struct CliCommand {
  struct Status {};
  struct Compile {
    std::string invoice_no;
    double amount = 0.0;
  };
  struct Einvoice {
    std::string invoice_no;
    std::string buyer_gstin;
    double total = 0.0;
  };
  struct Hsn {
    std::string query;
  };
  struct PosRoute {
    std::string buyer_state;
    double taxable_value = 0.0;
    double gst_rate = 0.0;
  };
  struct Aging {};
  struct Demo {};
  struct Mcp {};

  std::variant<Status, Compile, Einvoice, Hsn, PosRoute, Aging, Demo, Mcp> alternative;
};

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
