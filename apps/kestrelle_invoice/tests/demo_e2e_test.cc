/*
 * Runs the program's demo command and requires its scripted report byte for byte, an empty error
 * stream and exit status 0.
 */
#include <gtest/gtest.h>

#include "demo_test_support.h"
#include "process.h"
#include "text_test_support.h"

namespace test_support {

namespace {

TEST(DemoE2e, EveryCheckPasses) {
  const ProcessResult result = run_kestrelle({"demo"});
  EXPECT_TRUE(BytesEqual(demo_full_script(), result.out));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

}  // namespace

}  // namespace test_support
