/*
 * Renders a program's operation rows into named blocks of text for its manual page, its tool
 * server's page and its bash, zsh and fish completion scripts, and splices such blocks into
 * templates at marker lines. Every renderer walks command_rows(program) in order and splits each
 * command's options with named_options and positionals. Each renderer escapes text for its target:
 * roff_literal, roff_text, bold and italic for roff, and shell_quote, fish_quote and zsh_escape
 * for the shells. path_completion gives all three scripts their words for file and folder values
 * from one table. fill_template then swaps each marker line for the block of that name and reports
 * unmatched markers or blocks.
 */
#include "docgen/docgen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "frontend/cli.h"

namespace docgen {

using frontend::command_rows;
using frontend::ExitStatusRow;
using frontend::json_type;
using frontend::kHelpCommandAbout;
using frontend::on_command_line;
using frontend::OperationRow;
using frontend::OptionReach;
using frontend::OptionRow;
using frontend::Program;
using frontend::tool_description;
using frontend::ValueKind;
using frontend::ValuePath;

namespace {

// ---------------------------------------------------------------------------
// roff

// Text that roff must print as it stands: names, options and values, whose
// hyphens are ASCII minus signs a reader may copy into a shell.
std::string roff_literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    // A backslash becomes \e, roff's printable backslash, so no text from the rows can start an
    // escape sequence.
    if (c == '\\') {
      out.append("\\e");
    } else if (c == '-') {
      // \- asks roff for a minus sign rather than a hyphen, so "--json" is written as "\-\-json".
      out.append("\\-");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// A line of running text. A leading dot or quote would make it a request.
std::string roff_text(std::string_view text) {
  std::string out;
  // \& is a zero-width character, so a line like ".profile" prints instead of being read as a
  // request. Hyphens are left alone here, so running text keeps ordinary hyphens.
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out.append("\\&");
  for (char c : text) {
    if (c == '\\') {
      out.append("\\e");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The text is escaped inside, so callers pass raw text. \fR returns to roman, not to the font that
// was in effect before.
std::string bold(std::string_view text) {
  std::string out = "\\fB";
  out.append(roff_literal(text)).append("\\fR");
  return out;
}

std::string italic(std::string_view text) {
  std::string out = "\\fI";
  out.append(roff_literal(text)).append("\\fR");
  return out;
}

// A zero short_name would be pushed as a character, so every caller first checks short_name != 0.
std::string short_flag(const OptionRow& option) {
  std::string flag = "-";
  flag.push_back(option.short_name);
  return flag;
}

std::string long_flag(const OptionRow& option) {
  std::string flag = "--";
  flag.append(option.long_name);
  return flag;
}

// ---------------------------------------------------------------------------
// Shell quoting

// Single-quoted for bash, zsh and fish alike: a quote inside ends the quoted
// text, adds an escaped quote and opens a new one.
std::string shell_quote(std::string_view text) {
  // For example, it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out.append("'\\''");
    } else {
      out.push_back(c);
    }
  }
  out.push_back('\'');
  return out;
}

// Fish reads backslashes inside single quotes as escapes, so they are
// doubled there; the other shells never see one in the table's texts.
std::string fish_quote(std::string_view text) {
  // For example, a\b becomes 'a\\b' and it's becomes 'it\'s'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

// The options of a command that the command line takes, named ones first
// in the row's order, as the synopsis and the completions list them.
std::vector<const OptionRow*> named_options(const OperationRow& command) {
  // An empty long_name marks an operand, which positionals takes instead, so the two lists share
  // no option. The pointers point into command.options and are valid only while the row is.
  std::vector<const OptionRow*> options;
  for (const OptionRow& option : command.options) {
    if (on_command_line(option) && !option.long_name.empty()) options.push_back(&option);
  }
  return options;
}

std::vector<const OptionRow*> positionals(const OperationRow& command) {
  std::vector<const OptionRow*> options;
  for (const OptionRow& option : command.options) {
    if (on_command_line(option) && option.long_name.empty()) options.push_back(&option);
  }
  return options;
}

// Every kind except kFlag takes a value, so flags get no value name, completion action or default
// line.
bool takes_value(const OptionRow& option) { return option.kind != ValueKind::kFlag; }

// The operand of a command that names files or folders, if any: what the
// shells complete where no option is being typed.
const OptionRow* path_operand(const OperationRow& command) {
  // Only the first operand with a path kind counts; any later one is ignored by every shell
  // script.
  for (const OptionRow* option : positionals(command)) {
    if (option->path != ValuePath::kNone) return option;
  }
  return nullptr;
}

// What each shell's script says of a value that names something on disk, or
// nothing: the word the bash script reads ("file", "folder" or none), zsh's
// action (" " shows the value's name only) and fish's arguments for an
// option's value and for a command's operands.
struct PathCompletion {
  std::string_view bash;
  std::string_view zsh;
  std::string_view fish_value;
  std::string_view fish_operands;
};

const PathCompletion& path_completion(ValuePath path) {
  // Static, so the returned references outlive the call. kNone is also the result for any value
  // outside the three cases.
  static constexpr PathCompletion kNone{"", " ", "-x", ""};
  static constexpr PathCompletion kFile{"file", "_files", "-r -F", "-F"};
  static constexpr PathCompletion kFolder{"folder", "_files -/",
                                          "-x -a '(__fish_complete_directories)'",
                                          "-a '(__fish_complete_directories)'"};
  switch (path) {
    case ValuePath::kFile:
      return kFile;
    case ValuePath::kFolder:
      return kFolder;
    case ValuePath::kNone:
      break;
  }
  return kNone;
}

// The bash script's word for an option: "flag" for one without a value.
std::string_view bash_value_kind(const OptionRow& option) {
  // A value option that names nothing on disk gets "", and bash_completion_blocks then writes only
  // two words for it.
  return takes_value(option) ? path_completion(option.path).bash : "flag";
}

std::string all_command_names(const Program& program) {
  // Space-separated, with "help" always last: for two rows "create list", the result is "create
  // list help".
  std::string names;
  for (const OperationRow* command : command_rows(program)) {
    names.append(command->command).append(" ");
  }
  names.append("help");
  return names;
}

// The program's name as shell function names spell it: kestrelle_invoice.
std::string function_name(const Program& program) {
  // Hyphens become underscores, so "a-b" becomes "a_b".
  std::string name(program.name);
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

std::string upper(std::string_view text) {
  std::string out(text);
  // Only ASCII letters change, so other bytes, including UTF-8 sequences, pass through unchanged.
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// zsh's _arguments ends an option's explanation at the first "]" and its
// message, like a _describe name, at the first ":"; a backslash quotes either.
std::string zsh_escape(std::string_view text, char special) {
  std::string out;
  for (char c : text) {
    // For example, zsh_escape("a]b", ']') gives "a\]b". A backslash is always doubled, so it
    // cannot escape the character after it.
    if (c == special || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string default_description(const OptionRow& option) {
  // Gives "AMOUNT, default 0" when a default exists and just "AMOUNT" when it does not.
  std::string text(option.value_name);
  if (!option.default_text.empty()) text.append(", default ").append(option.default_text);
  return text;
}

}  // namespace

std::vector<std::string> example_command_lines(const Program& program) {
  // One line per row, in command_rows order. man_page_blocks relies on this to pair lines[k] with
  // rows[k]. An empty example_arguments adds no trailing space.
  std::vector<std::string> lines;
  for (const OperationRow* command : command_rows(program)) {
    std::string line(program.name);
    line.append(" ").append(command->command);
    if (!command->example_arguments.empty()) line.append(" ").append(command->example_arguments);
    lines.push_back(std::move(line));
  }
  return lines;
}

namespace {

std::string title_line(std::string_view page, std::string_view package, std::string_view version,
                       std::string_view date) {
  // The page name is upper-cased and set as section 1. The date goes in unescaped. Package and
  // version share one quoted argument.
  std::string title = ".TH ";
  title.append(roff_literal(upper(page))).append(" 1 ");
  title.append(date).append(" \"").append(roff_literal(package)).append(" ");
  title.append(roff_literal(version)).append("\" \"User Commands\"");
  return title;
}

// A manual's EXIT STATUS list: each status with the program's words for it,
// or the status's own meaning. The tool server's page sets the numbers with
// the .B request, as the line of the stop signals after them does.
enum class StatusHeading { inline_bold, bold_request };

std::string exit_status_list(std::span<const ExitStatusRow> rows, StatusHeading heading) {
  std::string list;
  for (const ExitStatusRow& row : rows) {
    // row.status is dereferenced without a check, so every row must point to a status.
    const std::string code = std::to_string(row.status->code);
    list.append(".TP\n")
        .append(heading == StatusHeading::bold_request ? ".B " + code : bold(code))
        .append("\n");
    // The row's own meaning wins, and the status's meaning is used only when the row's is empty.
    // Either text is written as roff unescaped.
    list.append(row.meaning.empty() ? row.status->meaning : row.meaning).append("\n");
  }
  return list;
}

// How an option shows in the synopsis and the list of options: "-a, --amount
// AMOUNT", "--json", "FILE...".
std::string option_heading(const OptionRow& option) {
  // An operand shows its value name in italics, with "..." when repeated, as in FILE....
  if (option.long_name.empty()) {
    std::string heading = italic(option.value_name);
    if (option.repeated) heading.append("...");
    return heading;
  }
  std::string heading;
  // "-a, --amount AMOUNT" comes out as \fB\-a\fR, \fB\-\-amount\fR \fIAMOUNT\fR. Without a short
  // name, only the long form is shown.
  if (option.short_name != 0) heading.append(bold(short_flag(option))).append(", ");
  heading.append(bold(long_flag(option)));
  if (takes_value(option)) heading.append(" ").append(italic(option.value_name));
  return heading;
}

}  // namespace

std::vector<DocBlock> man_page_blocks(const Program& program, std::string_view version,
                                      std::string_view date) {
  const std::string title = title_line(program.name, program.name, version, date);

  // .SY and .OP keep each bracketed option on one line when a synopsis wraps.
  std::string synopsis;
  // One .SY/.YS group per command: the program, the command in bold, then each named option as .OP
  // with its short spelling when it has one.
  for (const OperationRow* command : command_rows(program)) {
    synopsis.append(".SY ").append(roff_literal(program.name)).append("\n");
    synopsis.append(".B ").append(roff_literal(command->command)).append("\n");
    for (const OptionRow* option : named_options(*command)) {
      const std::string flag = option->short_name != 0 ? short_flag(*option) : long_flag(*option);
      synopsis.append(".OP ").append(roff_literal(flag));
      if (takes_value(*option)) synopsis.append(" ").append(roff_literal(option->value_name));
      synopsis.append("\n");
    }
    for (const OptionRow* option : positionals(*command)) {
      // A required operand is set in italics. An optional one becomes ".RI [ FILE ]". A repeated
      // one adds " ...".
      synopsis.append(option->required ? ".I " : ".RI [ ");
      synopsis.append(roff_literal(option->value_name));
      if (!option->required) synopsis.append(" ]");
      if (option->repeated) synopsis.append(" ...");
      synopsis.append("\n");
    }
    synopsis.append(".YS\n");
  }

  std::string commands;
  for (const OperationRow* command : command_rows(program)) {
    commands.append(".TP\n").append(bold(command->command)).append("\n");
    // The about text gets a closing period, while the manual text is inserted as raw roff,
    // unescaped.
    commands.append(roff_text(command->about)).append(".\n");
    commands.append(".IP\n").append(command->manual).append("\n");
    // Operands come before named options in the option list, unlike in the synopsis.
    std::vector<const OptionRow*> options = positionals(*command);
    const std::vector<const OptionRow*> named = named_options(*command);
    options.insert(options.end(), named.begin(), named.end());
    // A command with no options gets a sentence instead, and continue skips the .RS/.RE pair so no
    // empty indented list is written.
    if (options.empty()) {
      commands.append("It takes no options besides ").append(bold("-h")).append(", ");
      commands.append(bold("--help")).append(".\n");
      continue;
    }
    commands.append(".RS\n");
    for (const OptionRow* option : options) {
      commands.append(".TP\n").append(option_heading(*option)).append("\n");
      commands.append(option->manual).append("\n");
      // Flags get no Default line even when their default_text is set.
      if (!option->default_text.empty() && takes_value(*option)) {
        commands.append("Default: ").append(bold(option->default_text)).append(".\n");
      }
    }
    commands.append(".RE\n");
  }

  std::string examples;
  const std::vector<std::string> lines = example_command_lines(program);
  const std::vector<const OperationRow*> rows = command_rows(program);
  // lines and rows come from the same command_rows walk, so they have the same length and order.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    examples.append(".PP\n.EX\n").append(roff_literal(lines[k])).append("\n.EE\n");
    examples.append(".RS 4\n").append(rows[k]->example_explanation).append("\n.RE\n");
  }

  // These names must match the template's markers; fill_template reports any that do not.
  return {
      {"title", title},
      {"synopsis", synopsis},
      {"program-about", roff_text(program.about)},
      {"commands", commands},
      {"help-about", roff_text(kHelpCommandAbout) + "."},
      {"exit-statuses", exit_status_list(program.exit_statuses, StatusHeading::inline_bold)},
      {"examples", examples},
  };
}

std::vector<DocBlock> tool_server_page_blocks(std::span<const Program* const> programs,
                                              std::span<const ExitStatusRow> exit_statuses,
                                              std::string_view version, std::string_view date) {
  std::string tools;
  // Only rows with a non-empty tool are listed, and options reachable only on the command line are
  // skipped.
  for (const Program* program : programs) {
    for (const OperationRow& row : program->operations) {
      if (row.tool.empty()) continue;
      tools.append(".TP\n").append(bold(row.tool)).append("\n");
      tools.append(roff_text(row.title)).append(".\n");
      tools.append(roff_text(tool_description(row))).append("\n");
      // .RS is opened lazily before the first listed argument, so a tool without arguments gets no
      // empty indented list.
      bool any = false;
      for (const OptionRow& option : row.options) {
        if (option.reach == OptionReach::kCommandLine) continue;
        if (!any) tools.append(".RS\n");
        any = true;
        tools.append(".TP\n").append(italic(option.id)).append(" (");
        tools.append(json_type(option.kind));
        if (option.json_array_max > 0) tools.append(", an array of them");
        if (option.json_text) tools.append(" or its JSON text");
        // "required" wins over a default. An optional argument without default_text shows only its
        // type.
        if (option.required) {
          tools.append(", required");
        } else if (!option.default_text.empty()) {
          tools.append(", default ").append(roff_literal(option.default_text));
        }
        tools.append(")\n").append(roff_text(option.description)).append(".\n");
      }
      if (any) tools.append(".RE\n");
    }
  }
  // front() needs at least one program. The page is named after the first program's name plus
  // "-mcp".
  return {
      {"title", title_line(std::string(programs.front()->name) + "-mcp", programs.front()->name,
                           version, date)},
      {"tools", tools},
      {"exit-statuses", exit_status_list(exit_statuses, StatusHeading::bold_request)},
  };
}

namespace {

// A marker is a comment line of its own, "# @name@" in a shell script or
// ".\" @name@" in roff, so that a template still reads, and checks, as a
// script or a manual page of that language.
std::optional<std::string_view> marker_name(std::string_view line) {
  // An all-space line makes find_first_not_of return npos; min clamps it to the size, so the line
  // becomes empty.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  for (std::string_view leader : {std::string_view("# @"), std::string_view(".\\\" @")}) {
    // The size test needs at least one character between the leader and the closing @: "# @x@" is
    // a marker, but "# @@" is not.
    if (line.starts_with(leader) && line.size() > leader.size() + 1 && line.ends_with('@')) {
      return line.substr(leader.size(), line.size() - leader.size() - 1);
    }
  }
  return std::nullopt;
}

}  // namespace

FilledTemplate fill_template(std::string_view text, const std::vector<DocBlock>& blocks) {
  FilledTemplate filled;
  // used records which blocks were placed; a block may fill several markers with the same name.
  std::vector<bool> used(blocks.size(), false);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without a newline is still written with one, so the output always ends in a
    // newline.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::optional<std::string_view> name = marker_name(line);
    if (!name) {
      filled.text.append(line).append("\n");
      continue;
    }
    std::size_t k = 0;
    while (k < blocks.size() && blocks[k].name != *name) ++k;
    if (k == blocks.size()) {
      // An unknown marker line is dropped from the output and recorded, and the scan goes on so
      // that all mismatches are reported in one pass.
      filled.errors.push_back("no block for the marker @" + std::string(*name) + "@");
      continue;
    }
    used[k] = true;
    // Each generated line takes the marker's indentation, so the block sits
    // in the template's nesting.
    const std::string_view indent = line.substr(0, line.find_first_not_of(' '));
    std::string_view block = blocks[k].text;
    while (!block.empty()) {
      const std::size_t block_end = block.find('\n');
      const std::string_view block_line = block.substr(0, block_end);
      block.remove_prefix(block_end == std::string_view::npos ? block.size() : block_end + 1);
      // Empty block lines get no indentation, so no line is left with trailing spaces.
      if (!block_line.empty()) filled.text.append(indent);
      filled.text.append(block_line).append("\n");
    }
  }
  // Blocks never used are reported only after the whole template is read, since a marker may come
  // anywhere.
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    if (!used[k]) filled.errors.push_back("no marker for the block @" + blocks[k].name + "@");
  }
  return filled;
}

std::vector<DocBlock> bash_completion_blocks(const Program& program) {
  std::string option_arms;
  for (const OperationRow* command : command_rows(program)) {
    // Each command becomes one case arm, such as 'add') pairs=('-a --amount' '--json --json flag')
    // operands=file ;;.
    option_arms.append(shell_quote(command->command)).append(")");
    const std::vector<const OptionRow*> options = named_options(*command);
    if (!options.empty()) {
      option_arms.append(" pairs=(");
      for (std::size_t k = 0; k < options.size(); ++k) {
        const OptionRow& option = *options[k];
        if (k > 0) option_arms.append(" ");
        // Each pair is its first spelling (short if it has one), the long spelling, then the kind
        // word if any. So a value option without a path is just '-n --name'.
        std::string pair = option.short_name != 0 ? short_flag(option) : long_flag(option);
        pair.append(" ").append(long_flag(option));
        const std::string_view kind = bash_value_kind(option);
        if (!kind.empty()) pair.append(" ").append(kind);
        option_arms.append(shell_quote(pair));
      }
      option_arms.append(")");
    }
    // operands= is written only when an operand names a file or folder.
    if (const OptionRow* operand = path_operand(*command)) {
      option_arms.append(" operands=").append(bash_value_kind(*operand));
    }
    option_arms.append(" ;;\n");
  }
  return {
      {"command-names", "local commands=" + shell_quote(all_command_names(program))},
      {"command-options", option_arms},
  };
}

std::vector<DocBlock> zsh_completion_blocks(const Program& program) {
  std::string list;
  for (const OperationRow* command : command_rows(program)) {
    // Only the name is escaped, because _describe splits at the first unescaped colon; colons in
    // the about text can stay.
    std::string item = zsh_escape(command->command, ':');
    item.append(":").append(command->about);
    list.append(shell_quote(item)).append("\n");
  }
  list.append(shell_quote("help:" + std::string(kHelpCommandAbout))).append("\n");

  std::string arms;
  for (const OperationRow* command : command_rows(program)) {
    arms.append(shell_quote(command->command)).append(")\n");
    arms.append("  _arguments \\\n");
    for (const OptionRow* option : named_options(*command)) {
      // "-i+" takes the value attached or as the next word, "--name=" after
      // "=" or as the next word, as the parser does.
      const bool value = takes_value(*option);
      // Listing both spellings, as in "(-a --amount)", keeps zsh from offering the option again
      // once either spelling is on the line.
      std::string exclusions = "(";
      if (option->short_name != 0) exclusions.append(short_flag(*option)).append(" ");
      exclusions.append(long_flag(*option)).append(")");
      std::string tail = "[";
      // A value option is explained by its value name and default; a flag is explained by its id.
      tail.append(zsh_escape(value ? default_description(*option) : std::string(option->id), ']'))
          .append("]");
      if (value) {
        // A value adds ":NAME:action"; for kNone the action is " ", which shows only the name.
        tail.append(":").append(zsh_escape(option->value_name, ':')).append(":");
        tail.append(path_completion(option->path).zsh);
      }
      arms.append("    ").append(shell_quote(exclusions));
      if (option->short_name != 0) {
        // Brace expansion gives both spellings the same spec: {-a+,--amount=}'(...)[...]'.
        arms.append("{").append(short_flag(*option)).append(value ? "+," : ",");
        arms.append(long_flag(*option)).append(value ? "=}" : "}");
      } else {
        arms.append(long_flag(*option)).append(value ? "=" : "");
      }
      arms.append(shell_quote(tail)).append(" \\\n");
    }
    for (const OptionRow* option : positionals(*command)) {
      // A repeated operand becomes '*:FILE:_files', and any other becomes ':FILE:_files'.
      arms.append("    ").append(shell_quote(std::string(option->repeated ? "*" : "") + ":" +
                                             zsh_escape(option->value_name, ':') + ":" +
                                             std::string(path_completion(option->path).zsh)));
      arms.append(" \\\n");
    }
    // '(- *)' drops every other option and operand once -h or --help is given.
    arms.append("    '(- *)'{-h,--help}'[Print help]' && ret=0\n");
    arms.append("  ;;\n");
  }
  return {{"command-list", list}, {"command-arguments", arms}};
}

std::vector<DocBlock> fish_completion_blocks(const Program& program) {
  const std::string complete = "complete -c " + std::string(program.name);
  // The helper functions are named after the program, with a double-underscore prefix.
  const std::string function = "__" + function_name(program);
  std::string list;
  for (const OperationRow* command : command_rows(program)) {
    list.append(complete).append(" -n '").append(function).append("_command_is' -a ");
    list.append(fish_quote(command->command)).append(" -d ").append(fish_quote(command->about));
    list.append("\n");
  }
  list.append(complete).append(" -n '").append(function).append("_command_is' -a help -d ");
  list.append(fish_quote(kHelpCommandAbout)).append("\n");

  std::string options;
  for (const OperationRow* command : command_rows(program)) {
    options.append("\n");
    std::string condition = function + "_command_is ";
    condition.append(command->command);
    for (const OptionRow* option : named_options(*command)) {
      std::string full_condition = condition;
      // The condition passes the short letter, or '' when there is none, then the long name, then
      // "flag" for an option without a value, as in "...; and __prog_lacks a amount".
      full_condition.append("; and ").append(function).append("_lacks ");
      if (option->short_name != 0) {
        full_condition.push_back(option->short_name);
      } else {
        full_condition.append("''");
      }
      full_condition.append(" ").append(option->long_name);
      if (!takes_value(*option)) full_condition.append(" flag");
      options.append(complete).append(" -n ").append(fish_quote(full_condition));
      if (option->short_name != 0) options.append(" -s ").push_back(option->short_name);
      options.append(" -l ").append(option->long_name);
      if (takes_value(*option)) {
        // A value option gets its path arguments, for example -r -F for a file, and a description
        // of its name and default. A flag gets its id instead.
        options.append(" ").append(path_completion(option->path).fish_value);
        options.append(" -d ").append(fish_quote(default_description(*option)));
      } else {
        options.append(" -d ").append(fish_quote(option->id));
      }
      options.append("\n");
    }
    if (const OptionRow* operand = path_operand(*command)) {
      // fish would offer the operands' names after an option that takes a
      // value as well, beside the option's own.
      std::string operand_condition = condition;
      std::string value_options;
      // Collects both spellings of each value-taking option, so the operand completion is turned
      // off right after any of them.
      for (const OptionRow* option : named_options(*command)) {
        if (!takes_value(*option)) continue;
        if (option->short_name != 0) value_options.append(" ").append(short_flag(*option));
        value_options.append(" ").append(long_flag(*option));
      }
      if (!value_options.empty()) {
        operand_condition.append("; and not __fish_prev_arg_in").append(value_options);
      }
      options.append(complete).append(" -n ").append(fish_quote(operand_condition)).append(" ");
      options.append(path_completion(operand->path).fish_operands).append("\n");
    }
    options.append(complete).append(" -n ").append(fish_quote(condition));
    options.append(" -s h -l help -d 'Print help'\n");
  }

  std::string help_arguments(complete);
  // Command names are offered only for the word just after "help", when the command line holds
  // exactly two words.
  help_arguments.append(" -n '").append(function).append(
      "_command_is help; and test (count (commandline -opc)) -eq 2' -a ");
  help_arguments.append(fish_quote(all_command_names(program)));
  return {{"command-list", list}, {"command-options", options}, {"help-arguments", help_arguments}};
}

DocBlock file_list_block(std::string name, const std::vector<FileRow>& files) {
  std::string text;
  for (const FileRow& file : files) {
    // Path and about are escaped separately, the path as a literal in italics and the about as
    // running text.
    text.append(".TP\n").append(italic(file.path)).append("\n");
    text.append(roff_text(file.about)).append("\n");
  }
  return {std::move(name), std::move(text)};
}

std::string date_of_epoch(long long epoch) {
  // floor rounds negative epochs down to the earlier day, not toward zero. For example, 86399
  // gives 1970-01-01 and 86400 gives 1970-01-02.
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{epoch}})};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}

}  // namespace docgen
