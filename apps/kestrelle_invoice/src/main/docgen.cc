#include "main/docgen.h"

#include <span>
#include <string>

#include "main/app.h"
#include "main/cli_table.h"

namespace {

// What the package and the NAME line call the program; the about text of the
// help listing is the program's own motto and too long for either.
constexpr std::string_view kSummary = "offline command-line tool for Indian GST invoicing";

struct Example {
  std::string_view command;
  std::string_view arguments;
};

// Sample arguments for the EXAMPLES section. A command missing here is shown
// bare, which is always a valid line because every option has a default.
constexpr Example kExamples[] = {
    {"compile", "--invoice-no INV-7 --amount 295000"},
    {"einvoice", "-i INV-7 -b 27BBBBB1111B1Z2 -t 348100"},
    {"hsn", "--query computer"},
    {"pos-route", "--buyer-state 07 --taxable-value 50000 --gst-rate 12"},
};

struct ExitStatus {
  int code;
  std::string_view meaning;  // roff
};

constexpr ExitStatus kExitStatuses[] = {
    {kExitSuccess, "Success, or help was printed."},
    {kExitEngineError,
     "An engine operation failed; \\(lqError: \\(rq and the message are written to standard "
     "error."},
    {kExitUsage,
     "Usage error: the command line is malformed; the error is written to standard "
     "error and no command runs."},
    {kExitSelfCheckFailed, "A self-check of \\fBdemo\\fR failed; the report is on standard error."},
    {kExitOutputError, "Standard output could not be written (a closed pipe, a full disk)."},
};

// ---------------------------------------------------------------------------
// roff

// Text that roff must print as it stands: names, options and values, whose
// hyphens are ASCII minus signs a reader may copy into a shell.
std::string roff_literal(std::string_view text) {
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

std::string_view example_arguments(std::string_view command) {
  for (const Example& example : kExamples) {
    if (example.command == command) return example.arguments;
  }
  return {};
}

void append_synopsis(std::string& out) {
  out.append(".SH SYNOPSIS\n");
  out.append(bold(kProgramName)).append(" [").append(bold("-h")).append("|");
  out.append(bold("--help")).append("]\n.br\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append(bold(kProgramName)).append(" ").append(bold(command.name));
    for (const OptionSpec& option : command.options) {
      out.append(" [").append(bold(short_flag(option))).append(" ");
      out.append(italic(option.value_name)).append("]");
    }
    out.append("\n.br\n");
  }
  out.append(bold(kProgramName)).append(" ").append(bold("help")).append(" [");
  out.append(italic("command")).append("]\n");
}

void append_description(std::string& out) {
  out.append(".SH DESCRIPTION\n");
  out.append(bold(kProgramName))
      .append(" prices tax invoices and renders them as PDF in memory,\n");
  out.append(
      "acknowledges e\\-invoices, searches the HSN/SAC directory, routes GST by place of supply\n"
      "and ages receivables, all fully offline. Every identity, table and sample record it works\n"
      "on is built in; it reads and writes no files and keeps nothing between runs.\n"
      "Each run performs one command and ends; with no command it prints the status report.\n"
      "Reports go to standard output as UTF\\-8 text, usage errors and errors to standard "
      "error.\n");
  out.append(".PP\nThe program describes itself as:\n.RS\n");
  out.append(roff_text(kProgramAbout)).append("\n.RE\n");
  out.append(".PP\nOptions follow the command they belong to; only ").append(bold("-h"));
  out.append(" and ").append(bold("--help")).append(" may also come before it.\n");
  out.append(
      "Each option may be given at most once, takes exactly one value and has a default that\n"
      "applies when it is left out. A value is written\n");
  out.append(bold("--name")).append(" ").append(italic("value")).append(", ");
  out.append(bold("--name=")).append(italic("value")).append(", ");
  out.append(bold("-x")).append(" ").append(italic("value")).append(", ");
  out.append(bold("-x")).append(italic("value")).append(" or ");
  out.append(bold("-x=")).append(italic("value")).append(".\n");
  out.append("A separate value that begins with \\(lq\\-\\(rq is read as an option, so a\n");
  out.append("negative number needs an attached form, as in ").append(bold("--amount=-5"));
  out.append(".\n");
  out.append(
      "Numbers are decimal with an optional sign, fraction and exponent (no spaces or digit\n"
      "separators), or one of inf, infinity and nan in any case.\n"
      "Text values are taken unchanged and may be empty.\n");
}

void append_commands(std::string& out) {
  out.append(".SH COMMANDS\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append(".TP\n").append(bold(command.name)).append("\n");
    out.append(roff_text(command.about)).append(".\n");
    if (command.options.empty()) {
      out.append("It takes no options besides ").append(bold("-h")).append(", ");
      out.append(bold("--help")).append(".\n");
      continue;
    }
    out.append(".RS\n");
    for (const OptionSpec& option : command.options) {
      out.append(".TP\n").append(bold(short_flag(option))).append(", ");
      out.append(bold(long_flag(option))).append(" ").append(italic(option.value_name));
      out.append("\n");
      out.append(option.type == ValueType::kFloat ? "A number" : "Text");
      out.append("; default: ").append(bold(option.default_text)).append(".\n");
    }
    out.append(".RE\n");
  }
  out.append(".TP\n").append(bold("help")).append(" [").append(italic("command")).append("]\n");
  out.append(roff_text(kHelpCommandAbout))
      .append(
          ".\nWithout a command it lists the commands; with one, that command's options and "
          "defaults.\n");
}

void append_options(std::string& out) {
  out.append(".SH OPTIONS\n.TP\n").append(bold("-h")).append(", ").append(bold("--help"));
  out.append(
      "\nPrint help to standard output and exit: before a command, the list of commands;\n"
      "after one, that command's options and defaults.\n");
}

void append_exit_statuses(std::string& out) {
  out.append(".SH \"EXIT STATUS\"\n");
  for (const ExitStatus& status : kExitStatuses) {
    out.append(".TP\n").append(bold(std::to_string(status.code))).append("\n");
    out.append(status.meaning).append("\n");
  }
}

void append_examples(std::string& out) {
  out.append(".SH EXAMPLES\n.nf\n.RS 4\n");
  for (const std::string& line : example_command_lines()) {
    out.append(roff_literal(line)).append("\n");
  }
  out.append(".RE\n.fi\n");
}

// ---------------------------------------------------------------------------
// Shell quoting

// Single-quoted for bash, zsh and fish alike: a quote inside ends the quoted
// text, adds an escaped quote and opens a new one.
std::string shell_quote(std::string_view text) {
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
  for (const CommandSpec& command : cli_commands()) names.append(command.name).append(" ");
  names.append("help");
  return names;
}

// zsh's _arguments ends an option's explanation at the first "]" and its
// message, like a _describe name, at the first ":"; a backslash quotes either.
std::string zsh_escape(std::string_view text, char special) {
  std::string out;
  for (char c : text) {
    if (c == special || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string default_description(const OptionSpec& option) {
  std::string text(option.value_name);
  text.append(", default ").append(option.default_text);
  return text;
}

}  // namespace

std::vector<std::string> example_command_lines() {
  std::vector<std::string> lines;
  for (const CommandSpec& command : cli_commands()) {
    std::string line(kProgramName);
    line.append(" ").append(command.name);
    if (std::string_view arguments = example_arguments(command.name); !arguments.empty()) {
      line.append(" ").append(arguments);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string render_man_page(std::string_view version) {
  std::string out;
  out.append(".\\\" Generated from the program's command table; edits here are overwritten.\n");
  out.append(".TH KESTRELLE\\-INVOICE 1 \"\" \"").append(roff_literal(kProgramName)).append(" ");
  out.append(roff_literal(version)).append("\" \"User Commands\"\n");
  out.append(".SH NAME\n").append(roff_literal(kProgramName)).append(" \\- ");
  out.append(roff_literal(kSummary)).append("\n");
  append_synopsis(out);
  append_description(out);
  append_commands(out);
  append_options(out);
  append_exit_statuses(out);
  append_examples(out);
  return out;
}

std::string render_bash_completion() {
  std::string out;
  out.append(
      "# bash completion for kestrelle-invoice                    -*- shell-script -*-\n"
      "# Generated from the program's command table; edits here are overwritten.\n"
      "\n"
      "_kestrelle_invoice()\n"
      "{\n"
      "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      "    local commands=");
  out.append(shell_quote(all_command_names())).append("\n");
  out.append(
      "\n"
      "    # The command is the first word that is not an option: only -h and\n"
      "    # --help may come before it, and they take no value.\n"
      "    local i command=\n"
      "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
      "        if [[ ${COMP_WORDS[i]} != -* ]]; then\n"
      "            command=${COMP_WORDS[i]}\n"
      "            break\n"
      "        fi\n"
      "    done\n"
      "\n"
      "    # Each entry is an option's short and long form; every option takes a value.\n"
      "    local -a pairs=()\n"
      "    case $command in\n"
      "        '')\n"
      "            if [[ $cur == -* ]]; then\n"
      "                COMPREPLY=($(compgen -W '-h --help' -- \"$cur\"))\n"
      "            else\n"
      "                COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
      "            fi\n"
      "            return\n"
      "            ;;\n"
      "        help)\n"
      "            # help takes the name of one command.\n"
      "            if [[ $cur == -* ]]; then\n"
      "                COMPREPLY=($(compgen -W '-h --help' -- \"$cur\"))\n"
      "            elif ((COMP_CWORD == i + 1)); then\n"
      "                COMPREPLY=($(compgen -W \"$commands\" -- \"$cur\"))\n"
      "            fi\n"
      "            return\n"
      "            ;;\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append("        ").append(shell_quote(command.name)).append(")");
    if (!command.options.empty()) {
      out.append(" pairs=(");
      for (std::size_t k = 0; k < command.options.size(); ++k) {
        const OptionSpec& option = command.options[k];
        if (k > 0) out.append(" ");
        std::string pair = short_flag(option);
        pair.append(" ").append(long_flag(option));
        out.append(shell_quote(pair));
      }
      out.append(")");
    }
    out.append(" ;;\n");
  }
  out.append(
      "        *) return ;;\n"
      "    esac\n"
      "\n"
      "    # A value is being typed, separately or after '=' (which bash splits\n"
      "    # off as a word of its own): there is nothing to offer for it.\n"
      "    [[ $prev == = ]] && ((COMP_CWORD - 1 > i)) && return\n"
      "\n"
      "    # An option may be given once, so those already on the line are left out.\n"
      "    local pair short long word j given offer= long_offer=\n"
      "    for pair in \"${pairs[@]}\"; do\n"
      "        short=${pair% *} long=${pair#* }\n"
      "        if ((COMP_CWORD - 1 > i)) && [[ $prev == \"$short\" || $prev == \"$long\" ]]; then\n"
      "            return\n"
      "        fi\n"
      "        given=\n"
      "        for ((j = i + 1; j < COMP_CWORD; j++)); do\n"
      "            word=${COMP_WORDS[j]}\n"
      "            case $word in\n"
      "                \"$long\" | \"$long\"=* | \"$short\"*) given=1 ;;\n"
      "            esac\n"
      "            # bash may have split '--name=value' into '--name', '=', 'value'.\n"
      "            [[ $word == \"$long\" && ${COMP_WORDS[j+1]} == = ]] && given=1\n"
      "        done\n"
      "        if [[ -z $given ]]; then\n"
      "            offer+=\" $short $long\"\n"
      "            long_offer+=\" $long\"\n"
      "        fi\n"
      "    done\n"
      "\n"
      "    if [[ $cur == -* ]]; then\n"
      "        COMPREPLY=($(compgen -W \"$offer -h --help\" -- \"$cur\"))\n"
      "    elif [[ -z $cur ]]; then\n"
      "        COMPREPLY=($(compgen -W \"$long_offer\" -- \"$cur\"))\n"
      "    fi\n"
      "} &&\n"
      "    complete -F _kestrelle_invoice kestrelle-invoice\n");
  return out;
}

std::string render_zsh_completion() {
  std::string out;
  out.append(
      "#compdef kestrelle-invoice\n"
      "# zsh completion for kestrelle-invoice.\n"
      "# Generated from the program's command table; edits here are overwritten.\n"
      "\n"
      "_kestrelle-invoice() {\n"
      "  local curcontext=$curcontext state line ret=1\n"
      "  typeset -A opt_args\n"
      "  local -a commands\n"
      "  commands=(\n");
  for (const CommandSpec& command : cli_commands()) {
    std::string item = zsh_escape(command.name, ':');
    item.append(":").append(command.about);
    out.append("    ").append(shell_quote(item)).append("\n");
  }
  {
    std::string item = "help:";
    item.append(kHelpCommandAbout);
    out.append("    ").append(shell_quote(item)).append("\n");
  }
  out.append(
      "  )\n"
      "\n"
      "  _arguments -C \\\n"
      "    '(- :)'{-h,--help}'[Print help]' \\\n"
      "    '1: :->command' \\\n"
      "    '*:: :->arguments' && ret=0\n"
      "\n"
      "  case $state in\n"
      "    command)\n"
      "      _describe -t commands 'kestrelle-invoice command' commands && ret=0\n"
      "      ;;\n"
      "    arguments)\n"
      "      curcontext=${curcontext%:*:*}:kestrelle-invoice-$words[1]:\n"
      "      case $words[1] in\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append("        ").append(shell_quote(command.name)).append(")\n");
    out.append("          _arguments \\\n");
    for (const OptionSpec& option : command.options) {
      // "-i+" takes the value attached or as the next word, "--name=" after
      // "=" or as the next word, as the parser does.
      std::string exclusions = "(";
      exclusions.append(short_flag(option)).append(" ").append(long_flag(option)).append(")");
      std::string tail = "[";
      tail.append(zsh_escape(default_description(option), ']')).append("]:");
      tail.append(zsh_escape(option.value_name, ':')).append(": ");
      out.append("            ").append(shell_quote(exclusions)).append("{");
      out.append(short_flag(option)).append("+,").append(long_flag(option)).append("=}");
      out.append(shell_quote(tail)).append(" \\\n");
    }
    out.append("            '(- *)'{-h,--help}'[Print help]' && ret=0\n");
    out.append("          ;;\n");
  }
  out.append(
      "        help)\n"
      "          _arguments \\\n"
      "            '(- *)'{-h,--help}'[Print help]' \\\n"
      "            '1: :{_describe -t commands \"kestrelle-invoice command\" commands}' && ret=0\n"
      "          ;;\n"
      "      esac\n"
      "      ;;\n"
      "  esac\n"
      "  return ret\n"
      "}\n"
      "\n"
      "# Loaded through fpath the file is the completion function's body; sourced\n"
      "# by hand it registers the function instead.\n"
      "if [[ $funcstack[1] == _kestrelle-invoice ]]; then\n"
      "  _kestrelle-invoice \"$@\"\n"
      "else\n"
      "  compdef _kestrelle-invoice kestrelle-invoice\n"
      "fi\n");
  return out;
}

std::string render_fish_completion() {
  std::string out;
  out.append(
      "# fish completion for kestrelle-invoice.\n"
      "# Generated from the program's command table; edits here are overwritten.\n"
      "\n"
      "# Succeeds when the command word typed so far is $argv[1], or with no\n"
      "# argument when there is none yet. The command is the first word that is\n"
      "# not an option: only -h and --help may come before it.\n"
      "function __kestrelle_invoice_command_is\n"
      "    set -l words (commandline -opc)\n"
      "    set -e words[1]\n"
      "    for word in $words\n"
      "        if not string match -q -- '-*' $word\n"
      "            test \"$word\" = \"$argv[1]\"\n"
      "            return\n"
      "        end\n"
      "    end\n"
      "    test -z \"$argv[1]\"\n"
      "end\n"
      "\n"
      "# Succeeds while the option -$argv[1], --$argv[2] is not on the line yet in\n"
      "# any of its forms: the program refuses an option given twice.\n"
      "function __kestrelle_invoice_lacks\n"
      "    set -l words (commandline -opc)\n"
      "    not string match -q -r -- \"^(-$argv[1].*|--$argv[2](=.*)?)\\$\" $words\n"
      "end\n"
      "\n"
      "# No command takes a file.\n"
      "complete -c kestrelle-invoice -f\n"
      "\n"
      "complete -c kestrelle-invoice -n '__kestrelle_invoice_command_is' -s h -l help"
      " -d 'Print help'\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append("complete -c kestrelle-invoice -n '__kestrelle_invoice_command_is' -a ");
    out.append(fish_quote(command.name)).append(" -d ").append(fish_quote(command.about));
    out.append("\n");
  }
  out.append("complete -c kestrelle-invoice -n '__kestrelle_invoice_command_is' -a help -d ");
  out.append(fish_quote(kHelpCommandAbout)).append("\n");
  for (const CommandSpec& command : cli_commands()) {
    out.append("\n");
    std::string condition = "__kestrelle_invoice_command_is ";
    condition.append(command.name);
    for (const OptionSpec& option : command.options) {
      std::string full_condition = condition;
      full_condition.append("; and __kestrelle_invoice_lacks ");
      full_condition.push_back(option.short_name);
      full_condition.append(" ").append(option.long_name);
      out.append("complete -c kestrelle-invoice -n ").append(fish_quote(full_condition));
      out.append(" -s ").push_back(option.short_name);
      out.append(" -l ").append(option.long_name).append(" -x -d ");
      out.append(fish_quote(default_description(option))).append("\n");
    }
    out.append("complete -c kestrelle-invoice -n ").append(fish_quote(condition));
    out.append(" -s h -l help -d 'Print help'\n");
  }
  out.append(
      "\n"
      "# help takes the name of one command.\n"
      "complete -c kestrelle-invoice"
      " -n '__kestrelle_invoice_command_is help; and test (count (commandline -opc)) -eq 2'"
      " -a ");
  out.append(fish_quote(all_command_names())).append("\n");
  out.append(
      "complete -c kestrelle-invoice -n '__kestrelle_invoice_command_is help' -s h -l help"
      " -d 'Print help'\n");
  return out;
}
