#include "main/docgen.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "main/cli.h"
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
    EXPECT_EQ(cli.command->alternative.index(), k);
  }
}

}  // namespace
