// Facts about the built executable itself, read with binutils: the hardening
// a packaged program is expected to carry, and no trace of the folders it was
// built in.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace test_support {

namespace {

// Standard output of a binutils program run on `args`.
std::string binutils(const std::vector<std::string>& args) {
  const ProcessResult r = run_process(args);
  EXPECT_EQ(0, r.exit_status) << args.front() << ": " << r.err;
  return r.out;
}

// Lines of `text` that contain `word`.
std::vector<std::string> lines_with(const std::string& text, const std::string& word) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(word) != std::string::npos) found.push_back(line);
  }
  return found;
}

// The checks hardening-check (devscripts) makes on a packaged executable: it
// is position-independent (a DYN file with a program header table, so the
// kernel loads it at a random address), its relocated data are made
// read-only after start (GNU_RELRO) and every relocation is done at start
// (BIND_NOW). readelf is enough for these.
TEST(ShippedBinary, IsPositionIndependentWithReadOnlyRelocations) {
  const std::string headers = binutils({"/usr/bin/readelf", "-hlW", kestrelle_binary()});
  EXPECT_EQ(1u, lines_with(headers, "DYN (Position-Independent Executable file)").size())
      << headers;
  EXPECT_EQ(1u, lines_with(headers, " PHDR ").size()) << headers;
  EXPECT_EQ(1u, lines_with(headers, " GNU_RELRO ").size()) << headers;

  const std::string dynamic = binutils({"/usr/bin/readelf", "-dW", kestrelle_binary()});
  const std::vector<std::string> flags = lines_with(dynamic, "(FLAGS)");
  ASSERT_EQ(1u, flags.size()) << dynamic;
  EXPECT_NE(std::string::npos, flags[0].find("BIND_NOW")) << flags[0];
}

// hardening-check looks for an imported __stack_chk_fail, which a static
// executable never has (the C library inside calls it too, protector or not),
// so the facts are taken from the code: functions compiled from this project's
// sources call it when their canary is overwritten.
TEST(ShippedBinary, ItsOwnFunctionsAreStackProtected) {
  // Every function the project's libraries define.
  std::set<std::string> own;
  for (const char* library :
       {"libkestrelle_base.a", "libkestrelle_pdf.a", "libkestrelle_frontend.a",
        "libkestrelle_invoice_rows.a", "libkestrelle_engine.a", "libpos_invoicing_engine.a"}) {
    const std::string symbols =
        binutils({"/usr/bin/nm", "--defined-only", std::string(KESTRELLE_BUILD_DIR "/") + library});
    std::istringstream lines(symbols);
    for (std::string address, type, name; lines >> address;) {
      if (address.ends_with(':')) continue;  // an archive member's heading
      lines >> type >> name;
      if (type == "T" || type == "t") own.insert(name);
    }
  }
  ASSERT_GT(own.size(), 100u);

  // The functions of the executable whose code calls __stack_chk_fail.
  const std::string code =
      binutils({"/usr/bin/objdump", "-d", "--no-show-raw-insn", kestrelle_binary()});
  std::set<std::string> protected_own;
  std::istringstream lines(code);
  std::string function;
  for (std::string line; std::getline(lines, line);) {
    if (line.ends_with(">:")) {
      const auto open = line.find('<');
      function = line.substr(open + 1, line.size() - open - 3);
    } else if (line.find("call") != std::string::npos &&
               line.find("<__stack_chk_fail") != std::string::npos && own.contains(function)) {
      protected_own.insert(function);
    }
  }
  // Only functions with arrays or addressed locals on their stack carry a
  // canary; a few dozen of them is what the report code has.
  EXPECT_GE(protected_own.size(), 10u);
}

// The same commit built in two folders gives the same executable only if no
// absolute path of the source or build folder is carried into it (the
// demonstration's self-checks name their source file, for one).
TEST(ShippedBinary, CarriesNoPathOfTheFoldersItWasBuiltIn) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' reports name source files by the paths the compiler was
  // given, which the prefix maps do not reach; that build is never shipped.
  GTEST_SKIP() << "a sanitizer build keeps its source paths";
#endif
  std::ifstream file(kestrelle_binary(), std::ios::binary);
  ASSERT_TRUE(file);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 100'000u);
  for (const std::string folder : {KESTRELLE_SOURCE_DIR, KESTRELLE_BUILD_DIR}) {
    EXPECT_EQ(std::string::npos, bytes.find(folder)) << folder;
  }
}

}  // namespace

}  // namespace test_support
