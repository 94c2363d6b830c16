#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "lib/engine_result.h"
#include "main/self_check.h"

// The command line as data: every command, its options, value names,
// defaults and the handler that runs it. The parser, the dispatch, the help
// listings, the manual page and the shell completions are all read off this
// one table, so none of them can list a command or an option the others do
// not know. A new command is one row here and one *_command.cc.

struct CliCommand;
struct GatewayEngine;
class TextOut;

inline constexpr std::string_view kProgramName = "kestrelle-invoice";
inline constexpr std::string_view kProgramAbout =
    "Kestrelle Sub-Millisecond Invoicing & NIC E-Way Gateway (10-in-1, Zoho Books & ClearTax "
    "Killer) - Harrowin Master Weapon 2";
// The parser answers `help` itself; it is listed after the table's commands.
inline constexpr std::string_view kHelpCommandAbout =
    "Print this message or the help of the given subcommand(s)";
// What runs when the command line names no command.
inline constexpr std::string_view kDefaultCommand = "status";

enum class ValueType { kText, kFloat };

struct OptionSpec {
  std::string_view id;  // how a handler asks for the value: `invoice_no`
  char short_name;
  std::string_view long_name;
  std::string_view value_name;
  ValueType type;
  std::string_view default_text;  // parsed like a typed value when the option is absent
};

// Why a command stopped early: an engine operation failed, or a self-check
// of the demonstration did not hold.
using CommandFailure = std::variant<EngineError, SelfCheckFailure>;

// Runs one command with its option values (given or default), printing its
// report to `out`.
using CommandHandler = std::optional<CommandFailure>(GatewayEngine& engine,
                                                     const CliCommand& command, TextOut& out);

struct CommandSpec {
  std::string_view name;
  std::string_view about;
  std::span<const OptionSpec> options;
  CommandHandler* run;
};

// The commands in the order of the help listing.
std::span<const CommandSpec> cli_commands();

// The command of that name, or null; `help` is not in the table.
const CommandSpec* find_command(std::string_view name);
