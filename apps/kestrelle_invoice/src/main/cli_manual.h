#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/cli_table.h"

// The manual page's own words about the command line: what each command does
// and what each option means, in which unit. The table in cli_table.cc stays
// the program's help; these sentences are for the installed manual page and
// sit beside it, keyed by command name and long option name. All texts are
// roff: "\-" for a minus a reader may copy, "\fB...\fR" for bold.

struct CommandManual {
  std::string_view command;
  std::string_view text;
};

struct OptionManual {
  std::string_view command;
  std::string_view long_name;
  std::string_view text;
};

// One line of the EXAMPLES section and the sentence under it.
struct ManualExample {
  std::string_view command;
  std::string_view arguments;  // empty: the command alone
  std::string_view explanation;
};

struct ManualExitStatus {
  int code;
  std::string_view meaning;
};

// The exit statuses in the order the manual lists them.
std::span<const ManualExitStatus> manual_exit_statuses();

// The texts for a command and an option, empty when the manual has none.
std::string_view command_manual(std::string_view command);
std::string_view option_manual(std::string_view command, std::string_view long_name);
// The example of a command, or null.
const ManualExample* manual_example(std::string_view command);

// What the manual lacks for `commands`, or says about something they do not
// have: one line each, empty when the two agree. The build stops on any.
std::vector<std::string> manual_gaps(std::span<const CommandSpec> commands);
