/*
 * Runs the built executable with `compile`, once with its defaults and once with `--amount=0`, and
 * checks that standard output matches the shared report byte for byte, with nothing on standard
 * error and status 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile_test_support.h"
#include "process.h"
#include "text_test_support.h"

namespace test_support {

namespace {

TEST(CompileE2e, PrintsTheReport) {
  struct Case {
    std::string expected_out;
    std::vector<std::string> args;
  };
  // Each case gives its own document size: 1532 bytes at the default amount, 1514 at zero.
  const Case cases[] = {
      {compile_report("INV-2026-0001", "INR 150000.00", "INR 177000.00", 1532), {"compile"}},
      {compile_report("INV-2026-0001", "INR 0.00", "INR 0.00", 1514), {"compile", "--amount=0"}},
  };
  for (const Case& c : cases) {
    // The last word tells the cases apart: "compile" or "--amount=0".
    SCOPED_TRACE(c.args.back());
    const ProcessResult result = run_kestrelle(c.args);
    EXPECT_TRUE(BytesEqual(c.expected_out, result.out));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_status, 0);
  }
}

}  // namespace

}  // namespace test_support
