#pragma once

#include <string>
#include <string_view>
#include <vector>

// The manual page and the shell completion scripts, rendered from the
// command table at build time so that they always list exactly the commands
// and options the parser accepts.

// The manual page in man(7) roff; `version` goes into its footer.
std::string render_man_page(std::string_view version);

// The completion scripts, in the form each shell loads from its vendor
// completion directory.
std::string render_bash_completion();
std::string render_zsh_completion();
std::string render_fish_completion();

// The command lines of the manual page's EXAMPLES section, one per command
// in table order, each a program name followed by words separated by single
// spaces.
std::vector<std::string> example_command_lines();
