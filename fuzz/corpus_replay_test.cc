// Replays every file of the fuzz corpora, the kept crash inputs among them,
// through the fuzz targets' checks, so that the normal build and the
// sanitizer build hold every fault found by fuzzing fixed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_checks.h"

using fuzz_checks::check_command_line;
using fuzz_checks::check_einvoice_document;
using fuzz_checks::check_float_value;
using fuzz_checks::check_hsn_lookup;
using fuzz_checks::check_mcp_session;
using fuzz_checks::check_pdf_render;
using fuzz_checks::check_tax_invoice_render;

namespace {

struct Target {
  const char* name;
  std::string (*check)(std::string_view);
};

TEST(FuzzCorpusReplay, EveryKeptInputPassesItsTargetsChecks) {
  const Target targets[] = {
      {"cli", check_command_line},
      {"einvoice", check_einvoice_document},
      {"float", check_float_value},
      {"hsn", check_hsn_lookup},
      {"mcp", check_mcp_session},
      {"pdf", check_pdf_render},
      {"tax_invoice", check_tax_invoice_render},
  };
  // The targets fuzz/targets lists, each replayed.
  std::string names;
  for (const Target& target : targets) names += std::string(names.empty() ? "" : ",") + target.name;
  EXPECT_EQ(KESTRELLE_FUZZ_TARGETS, names);
  for (const Target& target : targets) {
    const std::filesystem::path folder = std::filesystem::path(KESTRELLE_FUZZ_CORPUS) / target.name;
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    bool any = false;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream file(entry.path(), std::ios::binary);
      const std::string input{std::istreambuf_iterator<char>(file), {}};
      EXPECT_EQ("", target.check(input)) << entry.path();
      any = true;
    }
    EXPECT_TRUE(any) << "no inputs in " << folder;
  }
}

}  // namespace
