// Both command-line programs' completions as a user meets them: the scripts
// laid out under a prefix by the names the install rules give them, the
// programs on the PATH, and each shell asked through its own completion
// system in a folder of invoices and output folders: bash through
// bash-completion's loader, zsh through compinit in a pseudo-terminal, fish
// through the completions it loads by itself.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace test_support {

namespace {

namespace fs = std::filesystem;

const std::string kDocsDir = KESTRELLE_DOCS_DIR;
const std::string kBuildDir = KESTRELLE_BUILD_DIR;
const std::string kDrivers =
    std::string(KESTRELLE_SOURCE_DIR) + "/apps/kestrelle_invoice/tests/completion";

// The installed programs and their completions under `prefix/`, and a
// working folder beside it with the files a user would complete.
class InstalledCompletions {
 public:
  InstalledCompletions() {
    root_ = fs::temp_directory_path() / ("kestrelle-completion-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const fs::path prefix = root_ / "prefix";
    const fs::path share = prefix / "share";
    for (const fs::path& dir :
         {prefix / "bin", share / "bash-completion/completions", share / "zsh/site-functions",
          share / "fish/vendor_completions.d", root_ / "home", work() / "invoices", work() / "out",
          work() / "outbox"}) {
      fs::create_directories(dir);
    }
    for (const std::string program : {"kestrelle-invoice", "kestrelle-einvoice"}) {
      fs::create_symlink(kBuildDir + "/" + program, prefix / "bin" / program);
      fs::copy_file(kDocsDir + "/" + program + ".bash",
                    share / "bash-completion/completions" / program);
      fs::copy_file(kDocsDir + "/_" + program, share / "zsh/site-functions" / ("_" + program));
      fs::copy_file(kDocsDir + "/" + program + ".fish",
                    share / "fish/vendor_completions.d" / (program + ".fish"));
    }
    for (const char* file : {"invoice1.json", "inv two.json", "outline.txt", "notes.txt"}) {
      std::ofstream(work() / file) << "{}\n";
    }
  }
  ~InstalledCompletions() { fs::remove_all(root_); }
  InstalledCompletions(const InstalledCompletions&) = delete;
  InstalledCompletions& operator=(const InstalledCompletions&) = delete;

  fs::path prefix() const { return root_ / "prefix"; }
  fs::path work() const { return root_ / "work"; }

  // A shell run in the working folder with only this prefix's programs and
  // completions besides the system's.
  ProcessResult run_shell(const std::vector<std::string>& shell) const {
    std::vector<std::string> argv = {
        "/usr/bin/env",
        "-C",
        work(),
        "HOME=" + (root_ / "home").string(),
        "XDG_CONFIG_HOME=" + (root_ / "home/.config").string(),
        "XDG_DATA_HOME=" + (root_ / "home/.local/share").string(),
        "XDG_DATA_DIRS=" + (prefix() / "share").string() + ":/usr/local/share:/usr/share",
        "PATH=" + (prefix() / "bin").string() + ":/usr/bin:/bin",
        "TERM=dumb",
        "timeout",
        "60"};
    argv.insert(argv.end(), shell.begin(), shell.end());
    return run_process(argv);
  }

 private:
  fs::path root_;
};

const InstalledCompletions& installed() {
  static const InstalledCompletions* const completions = new InstalledCompletions;
  return *completions;
}

// The candidates as one sorted line: each once, a folder without the '/'
// fish and readline add, a space without zsh's quoting, and without the
// "--option=" fish repeats before a value typed after '='.
std::string candidates(const std::string& output) {
  std::set<std::string> found;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    line = line.substr(0, line.find('\t'));  // fish: a tab, then the description
    if (line.starts_with("--") && line.find('=') != std::string::npos) {
      line.erase(0, line.find('=') + 1);
    }
    for (std::size_t at; (at = line.find("\\ ")) != std::string::npos;) line.erase(at, 1);
    if (line.ends_with('/')) line.pop_back();
    if (!line.empty()) found.insert(line);
  }
  std::string joined;
  for (const std::string& word : found) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

std::string bash_candidates(const std::string& line) {
  const ProcessResult r = installed().run_shell(
      {"bash", "--norc", "--noprofile", kDrivers + "/complete.bash", installed().prefix(), line});
  EXPECT_EQ("", r.err) << line;
  EXPECT_EQ(0, r.exit_status) << line;
  return candidates(r.out);
}

std::string zsh_candidates(const std::string& line) {
  const fs::path hits = installed().work().parent_path() / "zsh-hits";
  fs::remove(hits);
  const ProcessResult r = installed().run_shell(
      {"zsh", "-f", kDrivers + "/complete.zsh", installed().prefix(), hits, line});
  EXPECT_EQ(0, r.exit_status) << line << "\n" << r.out << r.err;
  std::ifstream in(hits);
  std::stringstream text;
  text << in.rdbuf();
  return candidates(text.str());
}

std::string fish_candidates(const std::string& line) {
  const ProcessResult r = installed().run_shell({"fish", "-c", "complete -C $argv[1]", line});
  EXPECT_EQ("", r.err) << line;
  EXPECT_EQ(0, r.exit_status) << line;
  return candidates(r.out);
}

struct CompletionCase {
  std::string expected;
  std::string line;  // typed before TAB; a final space starts a new word
};

const std::string kInvoiceCommands = "aging compile demo einvoice help hsn mcp pos-route status";
const std::string kInvFiles = "inv two.json invoice1.json invoices";

const CompletionCase kCases[] = {
    {"check draft gstin help irn pdf prepare", "kestrelle-einvoice "},
    // Every command that reads documents completes their files, and its
    // flags take no value that would stop it.
    {kInvFiles, "kestrelle-einvoice check inv"},
    {kInvFiles, "kestrelle-einvoice irn inv"},
    {kInvFiles, "kestrelle-einvoice draft inv"},
    {kInvFiles, "kestrelle-einvoice check --sandbox inv"},
    {kInvFiles, "kestrelle-einvoice pdf --today 2026-12-15 inv"},
    // An output file, in each form the parser takes.
    {kInvFiles, "kestrelle-einvoice prepare -o inv"},
    {kInvFiles, "kestrelle-einvoice prepare --output=inv"},
    {kInvFiles, "kestrelle-einvoice pdf -o inv"},
    {kInvFiles, "kestrelle-einvoice draft -o inv"},
    // An output folder: folders only.
    {"out outbox", "kestrelle-einvoice pdf --out-dir ou"},
    {"out outbox", "kestrelle-einvoice pdf --out-dir=ou"},
    {"out outbox", "kestrelle-einvoice pdf -o x.pdf --out-dir ou"},
    // Options still to give, after others in every form.
    {"--out-dir --output", "kestrelle-einvoice pdf --out"},
    {"--copies --copy-files --help --sandbox --today",
     "kestrelle-einvoice pdf --out-dir out -o x.pdf --"},
    {"--help --json --today", "kestrelle-einvoice check --sandbox --"},
    // A GSTIN is no file.
    {"", "kestrelle-einvoice gstin 27"},
    {"check", "kestrelle-einvoice help ch"},
    // kestrelle-invoice works on built-in data: no file to offer anywhere.
    {kInvoiceCommands, "kestrelle-invoice "},
    {"--amount --help --invoice-no", "kestrelle-invoice compile --"},
    {"", "kestrelle-invoice compile --amount "},
    {"compile", "kestrelle-invoice help c"},
};

TEST(InstalledCompletionTest, BashThroughBashCompletionsLoader) {
  for (const CompletionCase& c : kCases) EXPECT_EQ(c.expected, bash_candidates(c.line)) << c.line;
}

TEST(InstalledCompletionTest, ZshThroughCompinit) {
  for (const CompletionCase& c : kCases) EXPECT_EQ(c.expected, zsh_candidates(c.line)) << c.line;
}

TEST(InstalledCompletionTest, FishThroughItsOwnLoading) {
  for (const CompletionCase& c : kCases) EXPECT_EQ(c.expected, fish_candidates(c.line)) << c.line;
}

// Where the bash script has nothing to offer, bash offers its own file
// names, as it would without the script; kestrelle-invoice takes no file,
// and leaves a value to be typed.
TEST(InstalledCompletionTest, BashFallsBackToFileNamesOnlyForTheProgramThatReadsFiles) {
  EXPECT_EQ("notes.txt", bash_candidates("kestrelle-einvoice check --today no"));
  EXPECT_EQ("", bash_candidates("kestrelle-invoice hsn --query no"));
}

}  // namespace

}  // namespace test_support
