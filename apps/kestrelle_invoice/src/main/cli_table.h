#pragma once

#include <span>
#include <string_view>

// The command line as data: every command, its options, value names and
// defaults. The parser, the help listings, the manual page and the shell
// completions are all read off this one table, so none of them can list an
// option the others do not know.

inline constexpr std::string_view kProgramName = "kestrelle-invoice";
inline constexpr std::string_view kProgramAbout =
    "Kestrelle Sub-Millisecond Invoicing & NIC E-Way Gateway (10-in-1, Zoho Books & ClearTax "
    "Killer) - Harrowin Master Weapon 2";
// The parser answers `help` itself; it is listed after the table's commands.
inline constexpr std::string_view kHelpCommandAbout =
    "Print this message or the help of the given subcommand(s)";

enum class ValueType { kText, kFloat };

struct OptionSpec {
  char short_name;
  std::string_view long_name;
  std::string_view value_name;
  ValueType type;
  std::string_view default_text;  // parsed like a typed value when the option is absent
};

struct CommandSpec {
  std::string_view name;
  std::string_view about;
  std::span<const OptionSpec> options;
};

// The commands in the order of the help listing, which is also the order of
// the alternatives of CliCommand.
std::span<const CommandSpec> cli_commands();

// The command of that name, or null; `help` is not in the table.
const CommandSpec* find_command(std::string_view name);
