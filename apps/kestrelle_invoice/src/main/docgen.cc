/*
 * Renders every part of the manual page and the completion scripts that depends on the command
 * table into named blocks, and splices blocks into templates. Each *_blocks function walks
 * cli_commands() in table order and escapes text for its target: roff_literal and roff_text for
 * man(7), shell_quote for bash and zsh, fish_quote for fish. fill_template then replaces each
 * marker line with the block of that name, indented to match. It reports markers and blocks that
 * have no partner instead of failing, so the caller decides whether a mismatch stops the build.
 */
#include "main/docgen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "main/cli_manual.h"
#include "main/cli_table.h"

namespace {

// ---------------------------------------------------------------------------
// roff

// Text that roff must print as it stands: names, options and values, whose
// hyphens are ASCII minus signs a reader may copy into a shell.
std::string roff_literal(std::string_view text) {
  // In roff "\e" prints a backslash and "\-" prints a minus sign rather than a hyphen, so "--help"
  // becomes "\-\-help".
  std::string out;
  for (char c : text) {
    if (c == '\\') {
      out.append("\\e");
    } else if (c == '-') {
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
  // "\&" is a zero-width character, so a line beginning ".x" is printed as text instead of being
  // read as a request. Hyphens stay as typed in running text.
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

std::string bold(std::string_view text) {
  // "\fR" switches back to roman rather than to the font in use before, so these must not be
  // nested inside other font changes.
  std::string out = "\\fB";
  out.append(roff_literal(text)).append("\\fR");
  return out;
}

std::string italic(std::string_view text) {
  std::string out = "\\fI";
  out.append(roff_literal(text)).append("\\fR");
  return out;
}

std::string short_flag(const OptionSpec& option) {
  std::string flag = "-";
  flag.push_back(option.short_name);
  return flag;
}

std::string long_flag(const OptionSpec& option) {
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
  // For example, it's becomes 'it\'s' and a\b becomes 'a\\b'.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string all_command_names() {
  std::string names;
  // Every name is followed by one space and "help" comes last, so the result is space-separated
  // with no trailing blank, for example "compile status help".
  for (const CommandSpec& command : cli_commands()) names.append(command.name).append(" ");
  names.append("help");
  return names;
}

// zsh's _arguments ends an option's explanation at the first "]" and its
// message, like a _describe name, at the first ":"; a backslash quotes either.
std::string zsh_escape(std::string_view text, char special) {
  std::string out;
  for (char c : text) {
    // For example, with ']' as the special character, "a]b" becomes "a\]b".
    if (c == special || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string default_description(const OptionSpec& option) {
  std::string text(option.value_name);
  // For example, a value name FILE with default out.pdf gives "FILE, default out.pdf".
  text.append(", default ").append(option.default_text);
  return text;
}

}  // namespace

std::vector<std::string> example_command_lines() {
  std::vector<std::string> lines;
  for (const CommandSpec& command : cli_commands()) {
    std::string line(kProgramName);
    line.append(" ").append(command.name);
    const ManualExample* example = manual_example(command.name);
    // A command with no example, or with empty example arguments, still gets a line with just the
    // program and command names, so there is exactly one line per command.
    if (example != nullptr && !example->arguments.empty()) {
      line.append(" ").append(example->arguments);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<DocBlock> man_page_blocks(std::string_view version, std::string_view date) {
  // The date goes in unescaped, so it must be a plain YYYY-MM-DD. The program name and the version
  // are quoted together as the footer's third field.
  std::string title = ".TH KESTRELLE\\-INVOICE 1 ";
  title.append(date).append(" \"").append(roff_literal(kProgramName)).append(" ");
  title.append(roff_literal(version)).append("\" \"User Commands\"");

  // .SY and .OP keep each bracketed option on one line when a synopsis wraps.
  std::string synopsis;
  for (const CommandSpec& command : cli_commands()) {
    synopsis.append(".SY ").append(roff_literal(kProgramName)).append("\n");
    synopsis.append(".B ").append(roff_literal(command.name)).append("\n");
    for (const OptionSpec& option : command.options) {
      synopsis.append(".OP ").append(roff_literal(short_flag(option))).append(" ");
      synopsis.append(roff_literal(option.value_name)).append("\n");
    }
    synopsis.append(".YS\n");
  }

  std::string commands;
  for (const CommandSpec& command : cli_commands()) {
    commands.append(".TP\n").append(bold(command.name)).append("\n");
    commands.append(roff_text(command.about)).append(".\n");
    // The manual text is appended as given, unescaped.
    commands.append(".IP\n").append(command_manual(command.name)).append("\n");
    if (command.options.empty()) {
      commands.append("It takes no options besides ").append(bold("-h")).append(", ");
      commands.append(bold("--help")).append(".\n");
      // Commands without options skip the .RS/.RE block, so no empty indented list is emitted.
      continue;
    }
    commands.append(".RS\n");
    for (const OptionSpec& option : command.options) {
      commands.append(".TP\n").append(bold(short_flag(option))).append(", ");
      commands.append(bold(long_flag(option))).append(" ").append(italic(option.value_name));
      commands.append("\n").append(option_manual(command.name, option.long_name)).append("\n");
      commands.append("Default: ").append(bold(option.default_text)).append(".\n");
    }
    commands.append(".RE\n");
  }

  std::string exit_statuses;
  for (const ManualExitStatus& status : manual_exit_statuses()) {
    exit_statuses.append(".TP\n").append(bold(std::to_string(status.code))).append("\n");
    // The meaning is appended unescaped, as roff source.
    exit_statuses.append(status.meaning).append("\n");
  }

  std::string examples;
  const std::vector<std::string> lines = example_command_lines();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // This pairing relies on example_command_lines returning one line per command in table order,
    // so lines[k] belongs to cli_commands()[k].
    const ManualExample* example = manual_example(cli_commands()[k].name);
    examples.append(".PP\n.EX\n").append(roff_literal(lines[k])).append("\n.EE\n");
    if (example != nullptr) {
      examples.append(".RS 4\n").append(example->explanation).append("\n.RE\n");
    }
  }

  // These names must match the markers in the template. A renamed block shows up as two errors
  // from fill_template.
  return {
      {"title", title},
      {"synopsis", synopsis},
      {"program-about", roff_text(kProgramAbout)},
      {"commands", commands},
      {"help-about", roff_text(kHelpCommandAbout) + "."},
      {"exit-statuses", exit_statuses},
      {"examples", examples},
  };
}

namespace {

// A marker is a comment line of its own, "# @name@" in a shell script or
// ".\" @name@" in roff, so that a template still reads, and checks, as a
// script or a manual page of that language.
std::optional<std::string_view> marker_name(std::string_view line) {
  // An all-blank line has no non-space character, so find_first_not_of gives npos and min clamps
  // it to the whole line.
  line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
  for (std::string_view leader : {std::string_view("# @"), std::string_view(".\\\" @")}) {
    // There must be at least one character between the leader and the closing '@'. So "# @" and "#
    // @@" are copied as ordinary text, and so is a marker followed by trailing blanks.
    if (line.starts_with(leader) && line.size() > leader.size() + 1 && line.ends_with('@')) {
      return line.substr(leader.size(), line.size() - leader.size() - 1);
    }
  }
  return std::nullopt;
}

}  // namespace

FilledTemplate fill_template(std::string_view text, const std::vector<DocBlock>& blocks) {
  FilledTemplate filled;
  std::vector<bool> used(blocks.size(), false);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    // A last line without '\n' is still emitted with one, so the output always ends in a newline.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    const std::optional<std::string_view> name = marker_name(line);
    if (!name) {
      filled.text.append(line).append("\n");
      continue;
    }
    std::size_t k = 0;
    while (k < blocks.size() && blocks[k].name != *name) ++k;
    if (k == blocks.size()) {
      // The unknown marker line is dropped from the output, not copied.
      filled.errors.push_back("no block for the marker @" + std::string(*name) + "@");
      continue;
    }
    // A marker that appears twice inserts its block twice. A block with empty text makes its
    // marker line vanish.
    used[k] = true;
    // Each generated line takes the marker's indentation, so the block sits
    // in the template's nesting.
    const std::string_view indent = line.substr(0, line.find_first_not_of(' '));
    std::string_view block = blocks[k].text;
    while (!block.empty()) {
      const std::size_t block_end = block.find('\n');
      const std::string_view block_line = block.substr(0, block_end);
      block.remove_prefix(block_end == std::string_view::npos ? block.size() : block_end + 1);
      // Empty block lines get no indent, so the output carries no trailing blanks. For example,
      // "a\n\n  b" under a four-space marker becomes "    a", "", "      b".
      if (!block_line.empty()) filled.text.append(indent);
      filled.text.append(block_line).append("\n");
    }
  }
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // These errors follow the unknown-marker errors and are listed in block order.
    if (!used[k]) filled.errors.push_back("no marker for the block @" + blocks[k].name + "@");
  }
  return filled;
}

std::vector<DocBlock> bash_completion_blocks() {
  std::string option_arms;
  for (const CommandSpec& command : cli_commands()) {
    // Each arm reads 'name') pairs=('-x --xx' '-y --yy') ;; with each short and long flag quoted
    // together as one word. A command without options gets only 'name') ;;.
    option_arms.append(shell_quote(command.name)).append(")");
    if (!command.options.empty()) {
      option_arms.append(" pairs=(");
      for (std::size_t k = 0; k < command.options.size(); ++k) {
        const OptionSpec& option = command.options[k];
        if (k > 0) option_arms.append(" ");
        std::string pair = short_flag(option);
        pair.append(" ").append(long_flag(option));
        option_arms.append(shell_quote(pair));
      }
      option_arms.append(")");
    }
    option_arms.append(" ;;\n");
  }
  return {
      {"command-names", "local commands=" + shell_quote(all_command_names())},
      {"command-options", option_arms},
  };
}

std::vector<DocBlock> zsh_completion_blocks() {
  std::string list;
  for (const CommandSpec& command : cli_commands()) {
    std::string item = zsh_escape(command.name, ':');
    // Only the name is escaped, because _describe splits at the first ':' and later colons in the
    // explanation are kept as text.
    item.append(":").append(command.about);
    list.append(shell_quote(item)).append("\n");
  }
  list.append(shell_quote("help:" + std::string(kHelpCommandAbout))).append("\n");

  std::string arms;
  for (const CommandSpec& command : cli_commands()) {
    arms.append(shell_quote(command.name)).append(")\n");
    arms.append("  _arguments \\\n");
    for (const OptionSpec& option : command.options) {
      // "-i+" takes the value attached or as the next word, "--name=" after
      // "=" or as the next word, as the parser does.
      std::string exclusions = "(";
      exclusions.append(short_flag(option)).append(" ").append(long_flag(option)).append(")");
      std::string tail = "[";
      tail.append(zsh_escape(default_description(option), ']')).append("]:");
      tail.append(zsh_escape(option.value_name, ':')).append(": ");
      // zsh brace expansion turns '(..)'{-x+,--xx=}'[..]..' into two specs that share the
      // exclusion list and the tail. After either form is given, neither is offered again.
      arms.append("    ").append(shell_quote(exclusions)).append("{");
      arms.append(short_flag(option)).append("+,").append(long_flag(option)).append("=}");
      arms.append(shell_quote(tail)).append(" \\\n");
    }
    // "(- *)" means --help excludes every other option and argument once it is given.
    arms.append("    '(- *)'{-h,--help}'[Print help]' && ret=0\n");
    arms.append("  ;;\n");
  }
  return {{"command-list", list}, {"command-arguments", arms}};
}

std::vector<DocBlock> fish_completion_blocks() {
  constexpr std::string_view kComplete = "complete -c kestrelle-invoice";
  std::string list;
  for (const CommandSpec& command : cli_commands()) {
    list.append(kComplete).append(" -n '__kestrelle_invoice_command_is' -a ");
    list.append(fish_quote(command.name)).append(" -d ").append(fish_quote(command.about));
    list.append("\n");
  }
  list.append(kComplete).append(" -n '__kestrelle_invoice_command_is' -a help -d ");
  list.append(fish_quote(kHelpCommandAbout)).append("\n");

  std::string options;
  for (const CommandSpec& command : cli_commands()) {
    options.append("\n");
    std::string condition = "__kestrelle_invoice_command_is ";
    condition.append(command.name);
    for (const OptionSpec& option : command.options) {
      // The lacks test hides an option after its short or long form has been used. -x makes fish
      // require a value and not offer file names for it.
      std::string full_condition = condition;
      full_condition.append("; and __kestrelle_invoice_lacks ");
      full_condition.push_back(option.short_name);
      full_condition.append(" ").append(option.long_name);
      options.append(kComplete).append(" -n ").append(fish_quote(full_condition));
      options.append(" -s ").push_back(option.short_name);
      options.append(" -l ").append(option.long_name).append(" -x -d ");
      options.append(fish_quote(default_description(option))).append("\n");
    }
    options.append(kComplete).append(" -n ").append(fish_quote(condition));
    // Every command gets -h/--help completion, including commands that have no options.
    options.append(" -s h -l help -d 'Print help'\n");
  }

  std::string help_arguments(kComplete);
  help_arguments.append(
      " -n '__kestrelle_invoice_command_is help; and test (count (commandline -opc)) -eq 2' -a ");
  help_arguments.append(fish_quote(all_command_names()));
  return {{"command-list", list}, {"command-options", options}, {"help-arguments", help_arguments}};
}

std::string date_of_epoch(long long epoch) {
  const std::chrono::year_month_day day{
      std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{epoch}})};
  // Sixteen bytes hold even a five-digit negative year such as "-32767-12-31" plus the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return text;
}
