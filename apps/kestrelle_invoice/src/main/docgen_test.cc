#include "main/docgen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "main/cli.h"
#include "main/cli_manual.h"
#include "main/cli_table.h"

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
  const std::vector<std::string> lines = example_command_lines();
  const auto commands = cli_commands();
  ASSERT_EQ(lines.size(), commands.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    const std::vector<std::string_view> words = words_of(lines[k]);
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(words[0], kProgramName);
    EXPECT_EQ(words[1], commands[k].name);
    const ParseResult result = parse_command_line(words);
    ASSERT_TRUE(std::holds_alternative<Cli>(result));
    const Cli& cli = std::get<Cli>(result);
    ASSERT_TRUE(cli.command.has_value());
    EXPECT_EQ(&cli.command->row(), &commands[k]);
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

// The build stops on these, so a new option cannot ship without its meaning,
// nor a removed one leave its description behind.
TEST(DocgenTest, ManualGapsNameWhatTheManualLacksOrHasLeftOver) {
  EXPECT_EQ(std::vector<std::string>{}, manual_gaps(cli_commands()));

  // The new option and command are copies of existing ones renamed, so that
  // they carry whatever else the table's rows hold.
  std::vector<CommandSpec> commands(cli_commands().begin(), cli_commands().end());
  std::vector<OptionSpec> compile_options;
  for (CommandSpec& command : commands) {
    if (command.name != "compile") continue;
    compile_options.assign(command.options.begin(), command.options.end());
    OptionSpec currency = compile_options.front();
    currency.short_name = 'c';
    currency.long_name = "currency";
    compile_options.push_back(currency);
    command.options = compile_options;
  }
  CommandSpec refund = *find_command("status");
  refund.name = "refund";
  commands.push_back(refund);
  std::erase_if(commands, [](const CommandSpec& command) { return command.name == "hsn"; });

  const std::vector<std::string> expected = {
      "no description of compile --currency",
      "no description of refund",
      "no example of refund",
      "a description of hsn, not in the table",
      "an example of hsn, not in the table",
      "a description of hsn --query, not in the table",
  };
  EXPECT_EQ(expected, manual_gaps(commands));
}

TEST(DocgenTest, DateOfEpochIsTheUtcDay) {
  const std::pair<std::string, long long> cases[] = {
      {"1970-01-01", 0},         {"1970-01-01", 86399},      {"1970-01-02", 86400},
      {"2000-02-29", 951825599}, {"2026-12-15", 1797321645},
  };
  for (const auto& [expected, epoch] : cases) EXPECT_EQ(expected, date_of_epoch(epoch)) << epoch;
}

}  // namespace
