#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/operation.h"

namespace docgen {

// The manual pages and the shell completion scripts of a program built on
// operation rows. Their fixed text lives in templates under docs/; what
// depends on the rows is rendered here into named blocks, so that the files
// always list exactly the commands and options the parser accepts and the
// tools the server offers.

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

// The blocks of a program's manual page template (docs/<program>.1.in), in
// man(7) roff. `version` goes into the footer and `date` (YYYY-MM-DD) into
// the title line.
std::vector<DocBlock> man_page_blocks(const frontend::Program& program, std::string_view version,
                                      std::string_view date);

// The blocks of the tool server's manual page template
// (docs/kestrelle-invoice-mcp.1.in): its title line and the TOOLS list of
// the tools of `programs`.
std::vector<DocBlock> tool_server_page_blocks(
    std::span<const frontend::Program* const> programs,
    std::span<const frontend::ExitStatusRow> exit_statuses, std::string_view version,
    std::string_view date);

// The blocks of the completion scripts' templates,
// docs/<program>.{bash,zsh,fish}.in.
std::vector<DocBlock> bash_completion_blocks(const frontend::Program& program);
std::vector<DocBlock> zsh_completion_blocks(const frontend::Program& program);
std::vector<DocBlock> fish_completion_blocks(const frontend::Program& program);

// The command lines of the manual page's EXAMPLES section, one per command
// in the rows' order, each the program's name followed by words separated by
// single spaces.
std::vector<std::string> example_command_lines(const frontend::Program& program);

// A file a program reads, for its manual's FILES section.
struct FileRow {
  std::string path;
  std::string about;  // a sentence of running text
};

// The block `name` listing `files`, each as a tagged paragraph headed by its
// path in italics.
DocBlock file_list_block(std::string name, const std::vector<FileRow>& files);

// The day of a SOURCE_DATE_EPOCH (seconds since 1970 in UTC) as YYYY-MM-DD.
std::string date_of_epoch(long long seconds);

}  // namespace docgen
