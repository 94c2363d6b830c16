#include "docgen/docgen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/cli.h"
#include "main/invoice_program.h"
#include "tool_server/served_programs.h"

using tool_server::tool_server_exit_statuses;

using gateway_rows::invoice_program;

using docgen::bash_completion_blocks;
using docgen::date_of_epoch;
using docgen::DocBlock;
using docgen::example_command_lines;
using docgen::fill_template;
using docgen::FilledTemplate;
using docgen::fish_completion_blocks;
using docgen::tool_server_page_blocks;
using docgen::zsh_completion_blocks;

using frontend::Cli;
using frontend::command_rows;
using frontend::find_command;
using frontend::manual_gaps;
using frontend::OperationRow;
using frontend::OptionReach;
using frontend::OptionRow;
using frontend::parse_command_line;
using frontend::ParseResult;
using frontend::Program;
using frontend::tool_gaps;
using frontend::ValueKind;
using frontend::ValuePath;

namespace {

std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  while (!line.empty()) {
    const std::size_t space = line.find(' ');
    words.push_back(line.substr(0, space));
    if (space == std::string_view::npos) break;
    line.remove_prefix(space + 1);
  }
  return words;
}

// A reader copies these lines into a shell, so each must be a command line the
// parser accepts, and each command of the table must have one.
TEST(DocgenTest, EveryCommandHasAnExampleThatParses) {
  const Program& program = invoice_program();
  const std::vector<std::string> lines = example_command_lines(program);
  const std::vector<const OperationRow*> commands = command_rows(program);
  ASSERT_EQ(lines.size(), commands.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    const std::vector<std::string_view> words = words_of(lines[k]);
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[0], program.name);
    EXPECT_EQ(words[1], commands[k]->command);
    const ParseResult result = parse_command_line(program, words);
    ASSERT_TRUE(std::holds_alternative<Cli>(result));
    const Cli& cli = std::get<Cli>(result);
    ASSERT_TRUE(cli.command.has_value());
    EXPECT_EQ(&cli.command->row(), commands[k]);
  }
}

struct FillCase {
  std::string expected;
  std::vector<std::string> errors;
  std::string template_text;
};

// Blocks take the indentation of their marker line, so a generated case arm
// or array item sits at the nesting the template gives it.
TEST(DocgenTest, FillTemplateReplacesEachMarkerLineWithItsBlock) {
  const std::vector<DocBlock> blocks = {{"list", "a\n\n  b\n"}, {"title", ".TH X 1"}};
  const FillCase cases[] = {
      {".TH X 1\nkept # @list@\n    a\n\n      b\n",
       {},
       ".\\\" @title@\nkept # @list@\n    # @list@\n"},
      {"# @\n",
       {"no block for the marker @other@", "no marker for the block @list@",
        "no marker for the block @title@"},
       "  # @other@\n# @\n"},
      {"a\n\n  b\n.TH X 1\n", {}, "# @list@\n.\\\" @title@"},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.template_text);
    const FilledTemplate filled = fill_template(c.template_text, blocks);
    EXPECT_EQ(c.expected, filled.text);
    EXPECT_EQ(c.errors, filled.errors);
  }
}

// The build stops on these, so a new command or option cannot ship without
// its meaning, nor a tool without what a model reads about it.
TEST(DocgenTest, GapsNameWhatTheRowsLack) {
  const Program& program = invoice_program();
  EXPECT_EQ(std::vector<std::string>{}, manual_gaps(program));
  EXPECT_EQ(std::vector<std::string>{}, tool_gaps(program));

  // The new option and operation are copies of existing ones with their
  // texts taken away, so that they carry whatever else the rows hold.
  std::vector<OperationRow> rows(program.operations.begin(), program.operations.end());
  std::vector<OptionRow> compile_options;
  for (OperationRow& row : rows) {
    if (row.command != "compile") continue;
    compile_options.assign(row.options.begin(), row.options.end());
    OptionRow currency = compile_options.front();
    currency.id = "currency";
    currency.short_name = 'c';
    currency.long_name = "currency";
    currency.manual = {};
    currency.description = {};
    compile_options.push_back(currency);
    row.options = compile_options;
  }
  OperationRow refund = *find_command(program, "compile");
  refund.command = "refund";
  refund.tool = "refund";
  refund.options = {};
  refund.manual = {};
  refund.example_explanation = {};
  refund.title = {};
  refund.description = {};
  rows.push_back(refund);
  Program changed = program;
  changed.operations = rows;
  changed.default_command = "overview";

  const std::vector<std::string> manual = {
      "no description of compile --currency",
      "no description of refund",
      "no example of refund",
  };
  EXPECT_EQ(manual, manual_gaps(changed));
  const std::vector<std::string> tool = {
      "a default command overview that is not a command",
      "no description of the argument compile_invoice currency",
      "no title of the tool refund",
      "no description of the tool refund",
  };
  EXPECT_EQ(tool, tool_gaps(changed));
}

TEST(DocgenTest, DateOfEpochIsTheUtcDay) {
  const std::pair<std::string, long long> cases[] = {
      {"1970-01-01", 0},         {"1970-01-01", 86399},      {"1970-01-02", 86400},
      {"2000-02-29", 951825599}, {"2026-12-15", 1797321645},
  };
  for (const auto& [expected, epoch] : cases) EXPECT_EQ(expected, date_of_epoch(epoch)) << epoch;
}

}  // namespace

namespace {

// The tool server's page lists every tool of the rows with each argument,
// its type and its default, and is dated and versioned like the other page.
TEST(DocgenTest, ToolServerPageListsTheToolsOfTheRows) {
  const Program* const programs[] = {&invoice_program()};
  const std::vector<DocBlock> blocks =
      tool_server_page_blocks(programs, tool_server_exit_statuses(), "9.8.7", "2026-12-15");
  ASSERT_EQ(3u, blocks.size());
  EXPECT_EQ("title", blocks[0].name);
  EXPECT_EQ(
      ".TH KESTRELLE\\-INVOICE\\-MCP 1 2026-12-15 \"kestrelle\\-invoice 9.8.7\" "
      "\"User Commands\"",
      blocks[0].text);
  const std::string& tools = blocks[1].text;
  for (const OperationRow& row : invoice_program().operations) {
    if (row.tool.empty()) continue;
    EXPECT_NE(std::string::npos, tools.find("\\fB" + std::string(row.tool) + "\\fR\n")) << row.tool;
    for (const OptionRow& option : row.options) {
      if (option.reach == OptionReach::kCommandLine) continue;
      EXPECT_NE(std::string::npos, tools.find("\\fI" + std::string(option.id) + "\\fR ("))
          << row.tool << " " << option.id;
    }
  }
  EXPECT_NE(std::string::npos, tools.find("\\fIamount\\fR (number, default 150000)\n"));
  EXPECT_NE(std::string::npos, tools.find("\\fIpurchase_value\\fR (number, required)\n"));
  // The description built from the engine names its threshold.
  EXPECT_NE(std::string::npos, tools.find("above INR 5000000.00"));
  // The server's statuses, set as the stop signals' line after them is.
  EXPECT_EQ("exit-statuses", blocks[2].name);
  EXPECT_TRUE(blocks[2].text.starts_with(".TP\n.B 0\nStandard input ended, or\n"))
      << blocks[2].text;
  EXPECT_NE(std::string::npos, blocks[2].text.find(".TP\n.B 74\n"));
}

}  // namespace

namespace {

// A program whose commands take every kind of value: files to read and one
// to write, a folder, a flag, a plain text, and operands that are no files.
constexpr OptionRow kFileOptions[] = {
    {.id = "output",
     .short_name = 'o',
     .long_name = "output",
     .value_name = "OUT",
     .path = ValuePath::kFile},
    {.id = "into", .long_name = "into", .value_name = "DIR", .path = ValuePath::kFolder},
    {.id = "fast", .long_name = "fast", .kind = ValueKind::kFlag},
    {.id = "label", .short_name = 'l', .long_name = "label", .value_name = "TEXT"},
    {.id = "files", .value_name = "FILE", .repeated = true, .path = ValuePath::kFile},
};
constexpr OptionRow kNameOptions[] = {{.id = "names", .value_name = "NAME", .repeated = true}};
constexpr OperationRow kPathOperations[] = {
    {.command = "file", .options = kFileOptions},
    {.command = "tag", .options = kNameOptions},
};
constexpr Program kPathProgram = {.name = "paths", .operations = kPathOperations};

std::string block(const std::vector<DocBlock>& blocks, std::string_view name) {
  for (const DocBlock& b : blocks) {
    if (b.name == name) return b.text;
  }
  ADD_FAILURE() << "no block " << name;
  return {};
}

// Each shell completes file names for a file, folders for a folder and
// nothing of the file system for any other value, in the words its own
// completion system takes.
TEST(DocgenTest, CompletionsOfferFilesAndFoldersWhereValuesNameThem) {
  EXPECT_EQ(
      "'file') pairs=('-o --output file' '--into --into folder' '--fast --fast flag' "
      "'-l --label') operands=file ;;\n"
      "'tag') ;;\n",
      block(bash_completion_blocks(kPathProgram), "command-options"));

  const std::string zsh = block(zsh_completion_blocks(kPathProgram), "command-arguments");
  for (const std::string_view argument : {
           R"('(-o --output)'{-o+,--output=}'[OUT]:OUT:_files' \)",
           R"('(--into)'--into='[DIR]:DIR:_files -/' \)",
           R"('(--fast)'--fast'[fast]' \)",
           R"('(-l --label)'{-l+,--label=}'[TEXT]:TEXT: ' \)",
           R"('*:FILE:_files' \)",
           R"('*:NAME: ' \)",
       }) {
    EXPECT_NE(std::string::npos, zsh.find(argument)) << argument << "\n" << zsh;
  }

  const std::string fish = block(fish_completion_blocks(kPathProgram), "command-options");
  for (const std::string_view line : {
           "-s o -l output -r -F -d 'OUT'\n",
           "-l into -x -a '(__fish_complete_directories)' -d 'DIR'\n",
           "__paths_lacks \\'\\' fast flag' -l fast -d 'fast'\n",
           "-s l -l label -x -d 'TEXT'\n",
           // After an option that takes a value, its own completions only.
           "-n '__paths_command_is file; and not __fish_prev_arg_in -o --output --into -l "
           "--label' -F\n",
       }) {
    EXPECT_NE(std::string::npos, fish.find(line)) << line << "\n" << fish;
  }
  // tag's names are no files, and fish offers none (the script turns them
  // off for the whole program).
  EXPECT_EQ(std::string::npos, fish.find("__paths_command_is tag' -F")) << fish;
}

}  // namespace
