#pragma once

#include <string>
#include <string_view>
#include <vector>

// The manual page and the shell completion scripts. Their fixed text lives in
// templates under docs/; what depends on the command table is rendered here
// into named blocks, so that the files always list exactly the commands and
// options the parser accepts.

// The lines that replace the marker line "# @name@" (shell) or ".\" @name@"
// (roff) of a template.
struct DocBlock {
  std::string name;
  std::string text;
};

struct FilledTemplate {
  std::string text;
  // A marker without a block or a block without a marker: either means the
  // template and this generator no longer agree.
  std::vector<std::string> errors;
};

FilledTemplate fill_template(std::string_view text, const std::vector<DocBlock>& blocks);

// The blocks of the manual page's template docs/kestrelle-invoice.1.in, in
// man(7) roff. `version` goes into the footer and `date` (YYYY-MM-DD) into
// the title line.
std::vector<DocBlock> man_page_blocks(std::string_view version, std::string_view date);

// The blocks of the completion scripts' templates,
// docs/kestrelle-invoice.{bash,zsh,fish}.in.
std::vector<DocBlock> bash_completion_blocks();
std::vector<DocBlock> zsh_completion_blocks();
std::vector<DocBlock> fish_completion_blocks();

// The command lines of the manual page's EXAMPLES section, one per command
// in table order, each a program name followed by words separated by single
// spaces.
std::vector<std::string> example_command_lines();

// The day of a SOURCE_DATE_EPOCH (seconds since 1970 in UTC) as YYYY-MM-DD.
std::string date_of_epoch(long long seconds);
