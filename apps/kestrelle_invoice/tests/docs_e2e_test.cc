// The generated manual page and completion scripts, checked with the real
// groff, man, bash, zsh and fish that read them on a user's machine.

#include <gtest/gtest.h>

#include <algorithm>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "docgen/docgen.h"
#include "main/invoice_program.h"
#include "process.h"
#include "tax_invoice/font_sources.h"

namespace test_support {

using gateway_rows::invoice_program;

using tax_invoice::FaceSource;
using tax_invoice::invoice_faces;

using docgen::date_of_epoch;
using docgen::example_command_lines;

using frontend::command_rows;
using frontend::ExitStatusRow;
using frontend::OperationRow;
using frontend::OptionRow;

namespace {

const std::string kDocsDir = KESTRELLE_DOCS_DIR;
const std::string kManPage = kDocsDir + "/kestrelle-invoice.1";
const std::string kBashScript = kDocsDir + "/kestrelle-invoice.bash";
const std::string kFishScript = kDocsDir + "/kestrelle-invoice.fish";

// Runs a program found on the PATH, as a shell would.
ProcessResult run_tool(std::vector<std::string> argv) {
  argv.insert(argv.begin(), "/usr/bin/env");
  return run_process(argv);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string trimmed(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

bool has_line(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines) {
    if (trimmed(line) == wanted) return true;
  }
  return false;
}

// groff warns about nothing, and lexgrog, which man-db's index uses, reads
// the NAME line.
TEST(ManPageTest, GroffAndLexgrogAreSatisfied) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"groff", "-ww", "-man", "-z", kManPage}, ""},
      {{"lexgrog", kManPage},
       kManPage + ": \"kestrelle-invoice - offline command-line tool for Indian GST invoicing\"\n"},
  };
  for (const auto& [argv, expected] : cases) {
    const ProcessResult r = run_tool(argv);
    EXPECT_EQ(expected, r.out) << argv[0];
    EXPECT_EQ("", r.err) << argv[0];
    EXPECT_EQ(0, r.exit_status) << argv[0];
  }
}

std::string man_output(int width) {
  const ProcessResult r = run_tool({"LC_ALL=C.UTF-8", "MANWIDTH=" + std::to_string(width), "man",
                                    "--no-hyphenation", "-l", kManPage});
  EXPECT_EQ(0, r.exit_status) << r.err;
  EXPECT_EQ("", r.err);
  return r.out;
}

// A reader must see "[-t TAXABLE_VALUE]" whole even where a long synopsis
// wraps, as it does at 80 columns.
TEST(ManPageTest, SynopsisNeverBreaksInsideABracketedOption) {
  for (int width : {80, 60}) {
    SCOPED_TRACE(width);
    const std::string out = man_output(width);
    const std::size_t start = out.find("\nSYNOPSIS\n");
    const std::size_t end = out.find("\nDESCRIPTION\n");
    ASSERT_NE(std::string::npos, start);
    ASSERT_NE(std::string::npos, end);
    const std::vector<std::string> lines = lines_of(out.substr(start, end - start));
    for (const std::string& line : lines) {
      int depth = 0;
      for (char c : line) {
        depth += c == '[' ? 1 : c == ']' ? -1 : 0;
        EXPECT_GE(depth, 0) << line;
      }
      EXPECT_EQ(0, depth) << line;
    }
    for (const OperationRow* command : command_rows(invoice_program())) {
      for (const OptionRow& option : command->options) {
        std::string bracketed = "[-";
        bracketed.push_back(option.short_name);
        bracketed.append(" ").append(option.value_name).append("]");
        bool whole = false;
        for (const std::string& line : lines) {
          whole = whole || line.find(bracketed) != std::string::npos;
        }
        EXPECT_TRUE(whole) << bracketed;
      }
    }
  }
}

// The date comes from the time the build recorded (SOURCE_DATE_EPOCH or the
// last commit's), never from the clock, so two builds of a commit agree.
TEST(ManPageTest, FooterCarriesTheRecordedSourceDate) {
  std::ifstream file(KESTRELLE_SOURCE_DATE_FILE);
  long long epoch = -1;
  file >> epoch;
  ASSERT_GE(epoch, 0);
  const std::vector<std::string> lines = lines_of(man_output(80));
  ASSERT_FALSE(lines.empty());
  const std::string& footer =
      lines.back().empty() && lines.size() > 1 ? lines[lines.size() - 2] : lines.back();
  std::string date = " ";
  date.append(date_of_epoch(epoch)).append(" ");
  EXPECT_NE(std::string::npos, footer.find(date)) << footer;
}

// Options and examples must come out of the formatter as plain ASCII
// hyphen-minus, or a reader who copies them gets a command line the program
// refuses.
TEST(ManPageTest, ManRendersEveryCommandOptionAndExample) {
  const std::string out = man_output(120);
  const std::vector<std::string> lines = lines_of(out);
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS",
                              "ENVIRONMENT", "FILES", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
    EXPECT_TRUE(has_line(lines, heading)) << heading << "\n" << out;
  }
  EXPECT_TRUE(has_line(lines,
                       "kestrelle-invoice - offline command-line tool for Indian GST "
                       "invoicing"));
  EXPECT_TRUE(has_line(lines, "-h, --help"));
  EXPECT_TRUE(has_line(lines, "help [command]"));
  for (const OperationRow* command : command_rows(invoice_program())) {
    const std::string about = std::string(command->about) + ".";
    const std::string name(command->command);
    bool listed = false;
    for (const std::string& line : lines) {
      const std::string text = trimmed(line);
      listed = listed || text == name || text.starts_with(name + " ");
    }
    EXPECT_TRUE(listed) << name;
    for (const OptionRow& option : command->options) {
      std::string signature = "-";
      signature.push_back(option.short_name);
      signature.append(", --").append(option.long_name).append(" ").append(option.value_name);
      EXPECT_TRUE(has_line(lines, signature)) << signature << "\n" << out;
    }
  }
  for (const std::string& example : example_command_lines(invoice_program())) {
    EXPECT_TRUE(has_line(lines, example)) << example << "\n" << out;
  }
  for (const ExitStatusRow& status : invoice_program().exit_statuses) {
    const std::string code = std::to_string(status.status->code);
    bool listed = false;
    for (const std::string& line : lines) listed = listed || trimmed(line).starts_with(code);
    EXPECT_TRUE(listed) << "exit status " << code;
  }
}

// Completes the last of `words` (typed after the program's name) the way
// bash does on TAB: the function that `complete -p` names is called with
// COMP_WORDS and COMP_CWORD set, and the replies are printed on one line.
std::string bash_completions(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {"bash",
                                   "--norc",
                                   "--noprofile",
                                   "-c",
                                   R"(source "$1" || exit 1
shift
registration=$(complete -p kestrelle-invoice) || exit 1
function=${registration#*-F }
function=${function%% *}
COMP_WORDS=("$@")
COMP_CWORD=$(($# - 1))
"$function" kestrelle-invoice "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
echo "${COMPREPLY[*]}")",
                                   "bash",
                                   kBashScript,
                                   "kestrelle-invoice"};
  argv.insert(argv.end(), words.begin(), words.end());
  const ProcessResult r = run_tool(argv);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.exit_status);
  return r.out;
}

struct CompletionCase {
  std::string expected;
  std::vector<std::string> words;
};

// The command words a shell offers first: every command of the rows and
// help, in the rows' order (bash) or sorted (fish).
std::string command_words(bool sorted) {
  std::vector<std::string> words;
  for (const OperationRow* command : command_rows(invoice_program())) {
    words.emplace_back(command->command);
  }
  words.emplace_back("help");
  if (sorted) std::sort(words.begin(), words.end());
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// kestrelle-einvoice's FILES section names the path of every font a tax
// invoice may be set in, one to a line as man renders it.
TEST(ManPageTest, TheEinvoicePageNamesEveryFontFile) {
  const std::string page = kDocsDir + "/kestrelle-einvoice.1";
  const ProcessResult groff = run_tool({"groff", "-ww", "-man", "-z", page});
  EXPECT_EQ("", groff.err);
  const ProcessResult r =
      run_tool({"LC_ALL=C.UTF-8", "MANWIDTH=120", "man", "--no-hyphenation", "-l", page});
  ASSERT_EQ(0, r.exit_status) << r.err;
  const std::vector<std::string> lines = lines_of(r.out);
  const auto files = std::find(lines.begin(), lines.end(), "FILES");
  const auto exit_status = std::find(lines.begin(), lines.end(), "EXIT STATUS");
  ASSERT_LT(files, exit_status) << r.out;
  const std::vector<std::string> section(files, exit_status);
  for (const FaceSource& face : invoice_faces()) {
    EXPECT_TRUE(has_line(section, face.path)) << face.path << "\n" << r.out;
  }
}

TEST(BashCompletionTest, OffersCommandsOptionsNotYetGivenAndNothingForValues) {
  const CompletionCase cases[] = {
      {"compile", {"co"}},
      {command_words(false), {""}},
      {"-h --help", {"-"}},
      {"--invoice-no --amount --help", {"compile", "--"}},
      {"-i --invoice-no -a --amount -h --help", {"compile", "-"}},
      {"--invoice-no --amount", {"compile", ""}},
      {"--gst-rate", {"pos-route", "--g"}},
      {"--help", {"status", "--"}},
      // A repeated option is refused by the parser, in whichever form it
      // was given first.
      {"--invoice-no --help", {"compile", "--amount", "5", "--"}},
      {"--invoice-no --help", {"compile", "-a5", "--"}},
      {"--invoice-no --help", {"compile", "--amount", "=", "5", "--"}},
      {"--total --help", {"einvoice", "-i", "X", "-b=Y", "--"}},
      // An option's value: there is nothing sensible to offer.
      {"", {"compile", "--amount", ""}},
      {"", {"compile", "-a", "1"}},
      {"", {"compile", "--amount", "=", ""}},
      // A value that happens to be a command name does not change the command.
      {"--help", {"hsn", "--query", "status", "--"}},
      {"compile", {"help", "c"}},
      {"", {"help", "compile", ""}},
      {"", {"bogus", "--"}},
  };
  for (const CompletionCase& c : cases) {
    std::string line = "kestrelle-invoice";
    for (const std::string& word : c.words) line.append(" [").append(word).append("]");
    EXPECT_EQ(c.expected + "\n", bash_completions(c.words)) << line;
  }
}

// fish prints one candidate a line, then a tab and its description.
std::string fish_completions(const std::string& command_line) {
  const ProcessResult r =
      run_tool({"fish", "--no-config", "-c", "source $argv[1]; and complete -C $argv[2]",
                kFishScript, command_line});
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.exit_status);
  std::string candidates;
  for (const std::string& line : lines_of(r.out)) {
    if (!candidates.empty()) candidates.push_back(' ');
    candidates.append(line.substr(0, line.find('\t')));
  }
  return candidates;
}

TEST(FishCompletionTest, OffersCommandsAndOptionsNotYetGiven) {
  const std::pair<std::string, std::string> cases[] = {
      {"compile", "kestrelle-invoice co"},
      {command_words(true), "kestrelle-invoice "},
      {"--amount --help --invoice-no", "kestrelle-invoice compile --"},
      {"--help --invoice-no", "kestrelle-invoice compile --amount=5 --"},
      {"--help --invoice-no", "kestrelle-invoice compile -a5 --"},
      {"--amount --help", "kestrelle-invoice compile -i X --"},
      {"--help", "kestrelle-invoice hsn --query status --"},
      {"", "kestrelle-invoice compile --amount "},
      {command_words(true), "kestrelle-invoice help "},
      {"", "kestrelle-invoice help compile "},
  };
  for (const auto& [expected, command_line] : cases) {
    EXPECT_EQ(expected, fish_completions(command_line)) << command_line;
  }
}

TEST(ShellScriptsTest, EveryShellParsesEveryProgramsScripts) {
  for (const std::string program : {"kestrelle-invoice", "kestrelle-einvoice"}) {
    for (const std::vector<std::string>& check :
         {std::vector<std::string>{"bash", "-n", kDocsDir + "/" + program + ".bash"},
          std::vector<std::string>{"zsh", "-n", kDocsDir + "/_" + program},
          std::vector<std::string>{"fish", "--no-execute", kDocsDir + "/" + program + ".fish"}}) {
      const ProcessResult r = run_tool(check);
      EXPECT_EQ("", r.out) << check[0] << " " << check[2];
      EXPECT_EQ("", r.err) << check[0] << " " << check[2];
      EXPECT_EQ(0, r.exit_status) << check[0] << " " << check[2];
    }
  }
}

}  // namespace

}  // namespace test_support
